#include "alloc_probe.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *ptr, size_t size);
void __libc_free(void *ptr);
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

} // namespace

bool available()
{
    return true;
}

AllocScope::AllocScope(size_t fail_at)
{
    log_size_ = 0;
    requests_ = 0;
    fail_at_ = fail_at;
    overflowed_ = false;
    armed_ = true;
    armed_here = true;
}

AllocScope::~AllocScope()
{
    stop();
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

extern "C" void *malloc(size_t size)
{
    if (!probe::armed_here)
        return __libc_malloc(size);
    if (probe::should_fail()) {
        probe::record(Call{Op::Malloc, nullptr, size, nullptr, true});
        errno = ENOMEM;
        return nullptr;
    }
    void *out = __libc_malloc(size);
    probe::record(Call{Op::Malloc, nullptr, size, out, false});
    return out;
}

extern "C" void *calloc(size_t count, size_t size)
{
    if (!probe::armed_here)
        return __libc_calloc(count, size);
    size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total))
        total = SIZE_MAX;
    if (probe::should_fail()) {
        probe::record(Call{Op::Calloc, nullptr, total, nullptr, true});
        errno = ENOMEM;
        return nullptr;
    }
    void *out = __libc_calloc(count, size);
    probe::record(Call{Op::Calloc, nullptr, total, out, false});
    return out;
}

extern "C" void *realloc(void *ptr, size_t size)
{
    if (!probe::armed_here)
        return __libc_realloc(ptr, size);
    if (probe::should_fail()) {
        probe::record(Call{Op::Realloc, ptr, size, nullptr, true});
        errno = ENOMEM;
        return nullptr;
    }
    void *out = __libc_realloc(ptr, size);
    probe::record(Call{Op::Realloc, ptr, size, out, false});
    return out;
}

extern "C" void free(void *ptr)
{
    if (probe::armed_here)
        probe::record(Call{Op::Free, ptr, 0, nullptr, false});
    __libc_free(ptr);
}
