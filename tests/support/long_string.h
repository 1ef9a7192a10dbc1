/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
// A read-only string longer than the allocator hands out, for the tests
// of sizes that do not fit size_t: on a 32-bit target, a string of more
// than 2^31 bytes, so that two lengths added overflow.
//
// The string is mapped, not written: one chunk of the pattern, in a memfd,
// is mapped again and again over a reservation made with MAP_NORESERVE,
// and the last part chunk and the terminator lie in the reservation's own
// anonymous pages. A string of gigabytes then takes a megabyte of memory,
// and every byte of it can be read (strlen reads them all).
//
// Where the process cannot map that much (any 64-bit target, where no two
// strings in memory can overflow size_t, or an emulator that reserves less
// address space for its guest), the string is not made and why_not() says
// why.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

class LongString
{
  public:
    // `length` bytes of `pattern` repeated, then the terminator.
    LongString(size_t length, const std::string &pattern) : length_(length)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        // A chunk fills whole pages and holds the pattern a whole number of
        // times, so that the next chunk goes on with the pattern.
        const size_t chunk = page *
                             std::max<size_t>(1, (size_t(1) << 20) / page) *
                             pattern.size();
        span_ = (length / page + 1) * page;
        void *base = mmap(nullptr, span_, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) {
            fail("mmap of " + std::to_string(span_) + " bytes");
            return;
        }
        base_ = static_cast<char *>(base);

        int fd = memfd_create("tobri-long-string", MFD_CLOEXEC);
        if (fd < 0) {
            fail("memfd_create");
            return;
        }
        bool mapped = ftruncate(fd, off_t(chunk)) == 0;
        const size_t chunks = length / chunk;
        for (size_t i = 0; mapped && i < chunks; ++i)
            mapped = mmap(at(i * chunk), chunk, PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_FIXED, fd, 0) != MAP_FAILED;
        if (!mapped) {
            fail("sizing or mapping the memfd's chunk");
            close(fd);
            return;
        }
        close(fd);
        // The first chunk is every chunk; the rest comes after the last.
        fill(base_, chunks > 0 ? chunk : length, pattern);
        fill(at(chunks * chunk), length - chunks * chunk, pattern);
        // The byte at `length` is still the reservation's zero. Read-only,
        // so that a call that writes into its argument faults instead.
        if (mprotect(base_, span_, PROT_READ) != 0)
            fail("mprotect");
    }

    ~LongString()
    {
        if (base_)
            munmap(base_, span_);
    }
    LongString(const LongString &) = delete;
    LongString &operator=(const LongString &) = delete;

    explicit operator bool() const
    {
        return why_not_.empty();
    }

    // The string, or nullptr when it could not be made.
    const char *get() const
    {
        return *this ? base_ : nullptr;
    }

    size_t length() const
    {
        return length_;
    }

    // Why the string could not be made, or "".
    const std::string &why_not() const
    {
        return why_not_;
    }

  private:
    // The byte `offset` into the mapping, which may lie more than
    // PTRDIFF_MAX bytes on: pointer arithmetic may not go that far.
    char *at(size_t offset) const
    {
        return reinterpret_cast<char *>(reinterpret_cast<uintptr_t>(base_) +
                                        offset);
    }

    void fail(const std::string &what)
    {
        why_not_ = what + " failed (" + std::strerror(errno) +
                   "): this process cannot hold a string of " +
                   std::to_string(length_) + " bytes";
    }

    static void fill(char *at, size_t bytes, const std::string &pattern)
    {
        for (size_t i = 0; i < bytes; ++i)
            at[i] = pattern[i % pattern.size()];
    }

    char *base_ = nullptr;
    size_t span_ = 0;
    size_t length_;
    std::string why_not_;
};
