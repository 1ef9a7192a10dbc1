/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
// Allocator observation for tests.
//
// The test executable that links alloc_probe.cpp defines malloc, calloc,
// realloc and free itself, forwarding to glibc's __libc_* entry points (or
// to a sanitizer's allocator in a sanitizer build). The
// library's calls bind to these definitions, so a test can see every block
// that a call obtains or releases, in order, and can make the N-th request
// fail.
//
// Only the thread that armed a scope is recorded, and only while the scope
// is armed: arm it around the single call under test, then look.
#pragma once

#include <cstddef>
#include <vector>

namespace probe
{

enum class Op { Malloc, Calloc, Realloc, Free };

struct Call {
    Op op;
    void *in;    // the block handed to realloc or free, else nullptr
    size_t size; // bytes requested (calloc: count * size), 0 for free
    void *out;   // the block returned, nullptr for free or a failure
    bool failed; // this request was made to fail
};

// False where the allocator cannot be observed (valgrind owns it). Tests
// check results regardless and look at the calls only where it is true;
// a test about nothing but the calls skips (REQUIRE_PROBE below).
// Under AddressSanitizer or ThreadSanitizer the probe forwards to the
// sanitizer's allocator and stays available.
bool available();

// Why available() is false, or nullptr when it is true.
const char *unavailable_reason();

class AllocScope
{
  public:
    // fail_at: 1-based number of the request (malloc, calloc or realloc)
    // to fail; 0 fails none.
    explicit AllocScope(size_t fail_at = 0);
    ~AllocScope();
    AllocScope(const AllocScope &) = delete;
    AllocScope &operator=(const AllocScope &) = delete;

    // Makes every realloc in the scope that succeeds move the block, as
    // realloc may: the new block is filled with poison_byte, and so are
    // `slack` more bytes behind its end that are obtained with it, before
    // the old contents are copied in; the old block is filled with
    // poison_byte before it is freed. A read of the old block, or of the
    // new one (or of the slack) where nothing was written, then finds
    // poison. The calls are recorded with the sizes that were asked for.
    void move_reallocs(size_t slack = 0);

    // Disarms the scope; calls made afterwards are not recorded.
    void stop();

    // The calls recorded so far, in order. Call after stop().
    std::vector<Call> calls() const;

    // Number of requests (not frees) recorded.
    size_t requests() const;

  private:
    bool armed_ = false;
};

// What move_reallocs() fills blocks with.
constexpr unsigned char poison_byte = 0xa5;

// Runs `call` with the allocator observed where it can be, making the
// fail_at-th request fail (0: none), and returns the calls it made; where
// the allocator cannot be observed it just runs `call` and returns none.
template <class F>
std::vector<Call> watch(F &&call, size_t fail_at = 0)
{
    if (!available()) {
        call();
        return {};
    }
    AllocScope scope(fail_at);
    call();
    scope.stop();
    return scope.calls();
}

// As watch(), with every successful realloc moving the block (see
// AllocScope::move_reallocs); where the allocator cannot be observed it just
// runs `call`.
template <class F>
std::vector<Call> watch_moving(F &&call, size_t slack = 0)
{
    if (!available()) {
        call();
        return {};
    }
    AllocScope scope;
    scope.move_reallocs(slack);
    call();
    scope.stop();
    return scope.calls();
}

// The blocks handed to free by `calls`, in order; a call that is not a free
// stands as nullptr, so that comparing with the blocks expected to be freed
// also shows any other call.
inline std::vector<void *> freed(const std::vector<Call> &calls)
{
    std::vector<void *> out;
    for (const Call &c : calls)
        out.push_back(c.op == Op::Free ? c.in : nullptr);
    return out;
}

} // namespace probe

// In a GoogleTest test about nothing but the allocator's calls: skips it,
// saying why, where the allocator cannot be observed.
#define REQUIRE_PROBE()                                                        \
    do {                                                                       \
        if (!probe::available())                                               \
            GTEST_SKIP() << probe::unavailable_reason();                       \
    } while (0)
