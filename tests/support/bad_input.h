/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
// Inputs at the edge of a function's contract (NULL where it is accepted,
// an empty delimiter, a node that is not in the list), as rows of a table
// in each family's test file. Each row states the result it must give and
// the blocks it may release; where the allocator can be observed, nothing
// else may be obtained or released. Leaks of blocks the call did obtain
// show under ASan and valgrind, which run the same rows.
//
// A family's file declares its table with BAD_INPUT_TABLE (below).
#pragma once

#include "alloc_probe.h"
#include "test_name.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// What a row reports: whether the result is the defined one, the calls it
// saw, and the blocks it was entitled to release.
struct BadInputReport {
    bool ok = false;
    std::vector<probe::Call> calls;
    std::vector<const void *> released;
};

struct BadInput {
    const char *label;
    std::function<void(BadInputReport &)> run;
};

inline void PrintTo(const BadInput &c, std::ostream *os)
{
    *os << c.label;
}

class BadInputTest : public testing::TestWithParam<BadInput>
{
  protected:
    static void check_bad_input(const BadInput &c)
    {
        BadInputReport r;
        c.run(r);
        EXPECT_TRUE(r.ok);
        std::vector<const void *> released;
        for (const probe::Call &call : r.calls) {
            EXPECT_EQ(call.op, probe::Op::Free) << "obtained a block";
            if (call.op == probe::Op::Free)
                released.push_back(call.in);
        }
        if (probe::available()) {
            EXPECT_EQ(released, r.released);
        }
    }
};

// The most common row: `call` must give NULL and, where the allocator can
// be observed, obtain and release nothing.
template <typename Call>
BadInput null_result(const char *label, Call call)
{
    return {label, [call](BadInputReport &r) {
                static char unset; // stands for a result not yet stored
                const void *result = &unset;
                r.calls = probe::watch([&] { result = call(); });
                r.ok = result == nullptr;
            }};
}

inline std::string bad_input_name(const testing::TestParamInfo<BadInput> &info)
{
    return test_name(info.param.label);
}

// The table of a family's rows: a test suite `suite` of one test per row,
// named after its label.
#define BAD_INPUT_TABLE(suite, rows)                                           \
    class suite : public BadInputTest                                          \
    {                                                                          \
    };                                                                         \
    TEST_P(suite, DefinedResultAndNothingElseAllocated)                        \
    {                                                                          \
        check_bad_input(GetParam());                                           \
    }                                                                          \
    INSTANTIATE_TEST_SUITE_P(Cases, suite, testing::ValuesIn(rows),            \
                             bad_input_name)
