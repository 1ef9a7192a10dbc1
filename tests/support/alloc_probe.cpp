// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
#include "alloc_probe.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <malloc.h>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define PROBE_VALGRIND_CHECK 1
#endif

// The allocator that the probe forwards to. A sanitizer brings its own
// allocator and intercepts malloc and friends under their plain names; the
// definitions below take those names over, so they forward to the
// sanitizer's interceptors by their internal names instead. Without a
// sanitizer they forward to glibc's entry points.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PROBE_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PROBE_SANITIZER_ALLOCATOR 1
#endif

#ifdef PROBE_SANITIZER_ALLOCATOR
#define PROBE_REAL(fn) __interceptor_##fn
// The dynamic loader and the sanitizer's own start-up allocate before the
// sanitizer has set up its shadow memory: the entry points themselves must
// not be instrumented. Clang's no_sanitize("thread") still records entry
// and exit, which reaches the runtime before its start; only
// disable_sanitizer_instrumentation leaves the function alone.
#if defined(__has_attribute)
#if __has_attribute(disable_sanitizer_instrumentation)
#define PROBE_UNINSTRUMENTED __attribute__((disable_sanitizer_instrumentation))
#endif
#endif
#ifndef PROBE_UNINSTRUMENTED
#define PROBE_UNINSTRUMENTED __attribute__((no_sanitize("address", "thread")))
#endif
#define PROBE_ENTRY extern "C" PROBE_UNINSTRUMENTED
#else
#define PROBE_ENTRY extern "C"
#define PROBE_REAL(fn) __libc_##fn
#endif

extern "C" {
void *PROBE_REAL(malloc)(size_t size);
void *PROBE_REAL(calloc)(size_t count, size_t size);
void *PROBE_REAL(realloc)(void *ptr, size_t size);
void PROBE_REAL(free)(void *ptr);
}

namespace probe
{
namespace
{

constexpr size_t capacity = 1 << 16;

// Fixed storage: recording must never allocate.
Call log_[capacity];
size_t log_size_ = 0;
size_t requests_ = 0;
size_t fail_at_ = 0;
bool moving_ = false;
size_t slack_ = 0;
bool overflowed_ = false;
thread_local bool armed_here = false;

void record(const Call &call)
{
    if (log_size_ < capacity)
        log_[log_size_++] = call;
    else
        overflowed_ = true;
}

// Counts one request and says whether it is the one to fail.
bool should_fail()
{
    return ++requests_ == fail_at_;
}

// realloc as move_reallocs() makes it: always to a new block, both
// blocks poisoned where they hold nothing of the caller's.
void *moved(void *old, size_t size)
{
    size_t span = size + slack_;
    auto *block = static_cast<unsigned char *>(PROBE_REAL(malloc)(span));
    if (!block)
        return nullptr;
    std::memset(block, poison_byte, span);
    if (old) {
        size_t old_size = malloc_usable_size(old);
        std::memcpy(block, old, old_size < size ? old_size : size);
        std::memset(old, poison_byte, old_size);
        PROBE_REAL(free)(old);
    }
    return block;
}

} // namespace

const char *unavailable_reason()
{
#ifdef PROBE_VALGRIND_CHECK
    // valgrind replaces the allocator and checks every block itself; the
    // probe stays out of its way.
    if (RUNNING_ON_VALGRIND)
        return "allocator observation is off under valgrind, which owns "
               "the allocator";
#endif
    return nullptr;
}

bool available()
{
    return unavailable_reason() == nullptr;
}

AllocScope::AllocScope(size_t fail_at)
{
    log_size_ = 0;
    requests_ = 0;
    fail_at_ = fail_at;
    moving_ = false;
    overflowed_ = false;
    armed_ = true;
    armed_here = true;
}

AllocScope::~AllocScope()
{
    stop();
}

void AllocScope::move_reallocs(size_t slack)
{
    moving_ = true;
    slack_ = slack;
}

void AllocScope::stop()
{
    if (armed_)
        armed_here = false;
    armed_ = false;
}

std::vector<Call> AllocScope::calls() const
{
    if (overflowed_)
        std::abort();
    return std::vector<Call>(log_, log_ + log_size_);
}

size_t AllocScope::requests() const
{
    return requests_;
}

} // namespace probe

using probe::Call;
using probe::Op;

PROBE_ENTRY void *malloc(size_t size)
{
    if (!probe::armed_here)
        return PROBE_REAL(malloc)(size);
    if (probe::should_fail()) {
        probe::record(Call{Op::Malloc, nullptr, size, nullptr, true});
        errno = ENOMEM;
        return nullptr;
    }
    void *out = PROBE_REAL(malloc)(size);
    probe::record(Call{Op::Malloc, nullptr, size, out, false});
    return out;
}

PROBE_ENTRY void *calloc(size_t count, size_t size)
{
    if (!probe::armed_here)
        return PROBE_REAL(calloc)(count, size);
    size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total))
        total = SIZE_MAX;
    if (probe::should_fail()) {
        probe::record(Call{Op::Calloc, nullptr, total, nullptr, true});
        errno = ENOMEM;
        return nullptr;
    }
    void *out = PROBE_REAL(calloc)(count, size);
    probe::record(Call{Op::Calloc, nullptr, total, out, false});
    return out;
}

PROBE_ENTRY void *realloc(void *ptr, size_t size)
{
    if (!probe::armed_here)
        return PROBE_REAL(realloc)(ptr, size);
    if (probe::should_fail()) {
        probe::record(Call{Op::Realloc, ptr, size, nullptr, true});
        errno = ENOMEM;
        return nullptr;
    }
    void *out = probe::moving_ && size > 0 ? probe::moved(ptr, size)
                                           : PROBE_REAL(realloc)(ptr, size);
    probe::record(Call{Op::Realloc, ptr, size, out, false});
    return out;
}

PROBE_ENTRY void free(void *ptr)
{
    if (probe::armed_here)
        probe::record(Call{Op::Free, ptr, 0, nullptr, false});
    PROBE_REAL(free)(ptr);
}
