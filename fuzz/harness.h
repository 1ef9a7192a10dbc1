/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
// Shared pieces of the fuzz targets: a check that stops the run, an
// allocation log fed by the sanitizer's allocator hooks, and the plain
// models that the library's results are compared with.
#pragma once

#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Any mismatch with the model is a finding: report it and abort, which
// libFuzzer records as a crash with the input that caused it.
#define FUZZ_CHECK(cond)                                                       \
    do {                                                                       \
        if (!(cond)) {                                                         \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__,        \
                         __LINE__, #cond);                                     \
            std::abort();                                                      \
        }                                                                      \
    } while (0)

namespace fuzz
{

// One allocator event seen by the hooks: a block obtained (size > 0 or a
// zero-byte malloc) or a block released.
struct Event {
    bool release;
    const volatile void *block;
    size_t size;
};

// Records every allocation and release that the arming thread makes between
// arm() and disarm(); libFuzzer's own threads are left out. The hooks must
// not allocate, so the log is a fixed array; an overflowing log is itself a
// finding.
class AllocLog
{
  public:
    static constexpr size_t capacity = 1 << 16;

    AllocLog()
    {
        install();
    }

    void arm()
    {
        count_ = 0;
        overflow_ = false;
        current_ = this;
    }

    void disarm()
    {
        current_ = nullptr;
        FUZZ_CHECK(!overflow_);
    }

    size_t size() const
    {
        return count_;
    }
    const Event &operator[](size_t i) const
    {
        return events_[i];
    }

  private:
    static void on_malloc(const volatile void *block, size_t size)
    {
        if (current_)
            current_->add({false, block, size});
    }

    static void on_free(const volatile void *block)
    {
        if (current_)
            current_->add({true, block, 0});
    }

    static void install()
    {
        static bool installed = false;
        if (!installed)
            installed =
                __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
        FUZZ_CHECK(installed);
    }

    void add(const Event &e)
    {
        if (count_ == capacity)
            overflow_ = true;
        else
            events_[count_++] = e;
    }

    static inline thread_local AllocLog *current_ = nullptr;
    Event events_[capacity];
    size_t count_ = 0;
    bool overflow_ = false;
};

// The block behind p as the allocator sees it: p must be the start of a
// live heap block, and the block must hold exactly size bytes.
inline void check_block(const void *p, size_t size)
{
    FUZZ_CHECK(p != nullptr);
    FUZZ_CHECK(__sanitizer_get_ownership(p));
    FUZZ_CHECK(__sanitizer_get_allocated_size(p) == size);
}

// Whitespace of the POSIX locale, spelled out rather than asked of the C
// library: space, \t, \n, \v, \f and \r.
inline bool posix_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The pieces that splitting s at delim should give, found another way than
// the library's walk: cut at every leftmost, non-overlapping occurrence
// (as Python's str.split does), then drop the empty pieces between two
// occurrences, which is what back-to-back copies leave behind. The first
// and the last piece always stay.
inline std::vector<std::string> model_split(const std::string &s,
                                            const std::string &delim)
{
    std::vector<std::string> cut;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(delim, start);
        if (at == std::string::npos)
            break;
        cut.push_back(s.substr(start, at - start));
        start = at + delim.size();
    }
    cut.push_back(s.substr(start));

    std::vector<std::string> pieces;
    for (size_t i = 0; i < cut.size(); ++i) {
        if (cut[i].empty() && i != 0 && i + 1 != cut.size())
            continue;
        pieces.push_back(cut[i]);
    }
    return pieces;
}

// Checks a string vector against the expected pieces, and the allocations
// that built it: the array first, at exactly one slot more than pieces,
// then one block per piece in slot order, at exactly its length plus one,
// and nothing released.
inline void check_vector(char **v, const std::vector<std::string> &want,
                         const AllocLog &log)
{
    FUZZ_CHECK(v != nullptr);
    size_t n = 0;
    while (v[n])
        ++n;
    FUZZ_CHECK(n == want.size());
    check_block(v, (n + 1) * sizeof(char *));
    FUZZ_CHECK(log.size() == n + 1);
    FUZZ_CHECK(!log[0].release && log[0].block == v &&
               log[0].size == (n + 1) * sizeof(char *));
    for (size_t i = 0; i < n; ++i) {
        FUZZ_CHECK(std::string(v[i]) == want[i]);
        check_block(v[i], want[i].size() + 1);
        FUZZ_CHECK(!log[i + 1].release && log[i + 1].block == v[i] &&
                   log[i + 1].size == want[i].size() + 1);
    }
}

// A string drawn from the fuzzer's bytes, as C sees it: up to the first
// NUL.
inline std::string c_string(const std::string &bytes)
{
    return std::string(bytes.c_str());
}

} // namespace fuzz
