/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
// Checks shared by the tests of the functions that build string vectors
// (strsplit, create_cmdline_args): what a vector holds, and what the
// allocator saw while it was built or torn down after a failure.
#pragma once

#include "alloc_probe.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace strvec
{

// The strings of a NULL-terminated vector, in slot order.
inline std::vector<std::string> strings(const char *const *v)
{
    std::vector<std::string> out;
    for (; v && *v; ++v)
        out.emplace_back(*v);
    return out;
}

// A successful build of `pieces`: one malloc of pieces.size() + 1 pointer
// slots for the array, then one malloc per piece at its length + 1, in
// slot order, and nothing else. The blocks must be the ones in `v`.
inline testing::AssertionResult
built_exactly(const std::vector<probe::Call> &calls, char **v,
              const std::vector<std::string> &pieces)
{
    if (calls.size() != pieces.size() + 1)
        return testing::AssertionFailure()
               << calls.size() << " allocator calls, expected "
               << pieces.size() + 1;
    const probe::Call &array = calls[0];
    if (array.op != probe::Op::Malloc || array.out != v ||
        array.size != (pieces.size() + 1) * sizeof(char *))
        return testing::AssertionFailure()
               << "first call is not malloc of the array at "
               << pieces.size() + 1 << " slots (size " << array.size << ")";
    for (size_t i = 0; i < pieces.size(); ++i) {
        const probe::Call &c = calls[i + 1];
        if (c.op != probe::Op::Malloc || c.out != v[i] ||
            c.size != pieces[i].size() + 1)
            return testing::AssertionFailure()
                   << "call " << i + 1 << " is not malloc of piece " << i
                   << " at " << pieces[i].size() + 1 << " bytes (size "
                   << c.size << ")";
    }
    return testing::AssertionSuccess();
}

// A build of `pieces` whose fail_at-th request failed: the requests before
// it are the array and then pieces 0, 1, ... at their exact sizes; the
// failed one is the next of those; then every block obtained is freed,
// the pieces in slot order and the array last; and nothing else happens.
inline testing::AssertionResult
unwound_exactly(const std::vector<probe::Call> &calls, size_t fail_at,
                const std::vector<std::string> &pieces)
{
    auto requested = [&](size_t n) { // size of the n-th request, 1-based
        return n == 1 ? (pieces.size() + 1) * sizeof(char *)
                      : pieces[n - 2].size() + 1;
    };
    size_t obtained = fail_at - 1;
    size_t expected = fail_at + obtained;
    if (calls.size() != expected)
        return testing::AssertionFailure()
               << calls.size() << " allocator calls, expected " << expected;
    for (size_t n = 1; n <= fail_at; ++n) {
        const probe::Call &c = calls[n - 1];
        if (c.op != probe::Op::Malloc || c.size != requested(n) ||
            c.failed != (n == fail_at))
            return testing::AssertionFailure()
                   << "request " << n << " is not malloc of " << requested(n)
                   << " bytes (size " << c.size << ")";
    }
    // Frees: pieces 0 .. obtained-2 (requests 2 .. obtained), then the
    // array (request 1).
    for (size_t k = 0; k < obtained; ++k) {
        const probe::Call &c = calls[fail_at + k];
        size_t request = k + 1 < obtained ? k + 2 : 1;
        if (c.op != probe::Op::Free || c.in != calls[request - 1].out)
            return testing::AssertionFailure()
                   << "release " << k << " is not free of the block of request "
                   << request;
    }
    return testing::AssertionSuccess();
}

} // namespace strvec
