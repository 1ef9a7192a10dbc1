// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// create_cmdline_args.
#include "cases.h"
#include "support/alloc_probe.h"
#include "support/bad_input.h"
#include "support/heap_string.h"
#include "support/string_vector.h"
#include "tobri.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace
{

struct LineCase {
    std::string name;
    std::string line;
    std::vector<std::string> args;
};

std::vector<LineCase> line_cases()
{
    std::vector<LineCase> out;
    for (const cmdline_case &c : cmdline_cases)
        out.push_back({c.name, c.line, strvec::strings(c.words)});
    return out;
}

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each case passes a copy of its line in a block of its exact size, so
// that a write through it, or a read past its terminator, shows.
class Cmdline : public testing::TestWithParam<LineCase>
{
  protected:
    // create_cmdline_args of the copy, with the allocator observed where it
    // can be; the count lands in argc_ and the calls it made in calls_.
    char **args(size_t fail_at = 0)
    {
        const std::string &text = GetParam().line;
        HeapString line = heap_string(text);
        argc_ = -1;
        char **argv = nullptr;
        calls_ = probe::watch(
            [&] { argv = create_cmdline_args(line.get(), &argc_); }, fail_at);
        EXPECT_EQ(std::string(line.get()), text);
        return argv;
    }

    int argc_ = -1;
    std::vector<probe::Call> calls_;
};

TEST_P(Cmdline, WordsAndCount)
{
    const LineCase &c = GetParam();
    char **argv = args();
    ASSERT_NE(argv, nullptr);
    EXPECT_EQ(strvec::strings(argv), c.args);
    ASSERT_EQ(argc_, static_cast<int>(c.args.size()));
    EXPECT_EQ(argv[argc_], nullptr);
    if (probe::available()) {
        EXPECT_TRUE(strvec::built_exactly(calls_, argv, c.args));
    }
    strfreev(argv);
}

TEST_P(Cmdline, FailureAtEveryAllocationUnwinds)
{
    REQUIRE_PROBE();
    const LineCase &c = GetParam();
    for (size_t fail_at = 1; fail_at <= c.args.size() + 1; ++fail_at) {
        SCOPED_TRACE("failing request " + std::to_string(fail_at));
        char **argv = args(fail_at);
        EXPECT_EQ(argv, nullptr);
        EXPECT_EQ(argc_, 0);
        EXPECT_TRUE(strvec::unwound_exactly(calls_, fail_at, c.args));
        if (argv)
            strfreev(argv);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Cmdline, testing::ValuesIn(line_cases()),
                         [](const auto &c) { return c.param.name; });

std::vector<BadInput> bad_inputs()
{
    return {
        {"NULL line stores 0",
         [](BadInputReport &r) {
             int argc = 7;
             char **v = nullptr;
             r.calls =
                 probe::watch([&] { v = create_cmdline_args(nullptr, &argc); });
             r.ok = v == nullptr && argc == 0;
         }},
        {"NULL count pointer does nothing",
         [](BadInputReport &r) {
             HeapString line = heap_string("prog -v");
             char **v = nullptr;
             r.calls = probe::watch(
                 [&] { v = create_cmdline_args(line.get(), nullptr); });
             r.ok = v == nullptr && std::strcmp(line.get(), "prog -v") == 0;
         }},
        {"both NULL",
         [](BadInputReport &r) {
             char **v = nullptr;
             r.calls = probe::watch(
                 [&] { v = create_cmdline_args(nullptr, nullptr); });
             r.ok = v == nullptr;
         }},
    };
}

BAD_INPUT_TABLE(CmdlineBadInput, bad_inputs());

} // namespace
