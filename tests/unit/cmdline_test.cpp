// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// create_cmdline_args.
#include "support/alloc_probe.h"
#include "support/heap_string.h"
#include "support/string_vector.h"
#include "tobri.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

struct LineCase {
    const char *name;
    const char *line;
    std::vector<std::string> args;
};

const LineCase line_cases[] = {
    {"Words", "prog -v file", {"prog", "-v", "file"}},
    {"LeadingAndInnerSpaceRuns", "  prog   -v", {"prog", "-v"}},
    {"LeadingTab", "\tprog", {"prog"}},
    {"LeadingNewline", "\nprog", {"prog"}},
    {"LeadingVerticalTab", "\vprog", {"prog"}},
    {"LeadingFormFeed", "\fprog", {"prog"}},
    {"LeadingCarriageReturn", "\rprog", {"prog"}},
    {"LeadingMix", " \t\n\v\f\r prog -v", {"prog", "-v"}},
    {"Empty", "", {""}},
    {"OnlyWhitespace", " \t\r\n ", {""}},
    {"OneWord", "prog", {"prog"}},
    {"TrailingSpace", "prog -v ", {"prog", "-v", ""}},
    {"TrailingSpaceRun", "prog -v   ", {"prog", "-v", ""}},
    {"TabDoesNotSeparate", "a\tb", {"a\tb"}},
    {"SpaceThenTab", "a \tb", {"a", "\tb"}},
    {"TabThenSpace", "a\t b", {"a\t", "b"}},
    {"TrailingNewlineStays", "prog -v\n", {"prog", "-v\n"}},
    {"QuotesDoNotGroup", "\"a b\"", {"\"a", "b\""}},
    {"BackslashDoesNotEscape", "a\\ b", {"a\\", "b"}},
    // In the POSIX locale no byte from 0x80 up is whitespace.
    {"LeadingNelIsNoSpace", "\x85prog", {"\x85prog"}},
    {"LeadingNbspIsNoSpace", "\xa0 prog", {"\xa0", "prog"}},
};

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
        HeapString line = heap_string(GetParam().line);
        argc_ = -1;
        char **argv = nullptr;
        calls_ = probe::watch(
            [&] { argv = create_cmdline_args(line.get(), &argc_); }, fail_at);
        EXPECT_STREQ(line.get(), GetParam().line);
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

INSTANTIATE_TEST_SUITE_P(Cases, Cmdline, testing::ValuesIn(line_cases),
                         [](const auto &c) {
                             return std::string(c.param.name);
                         });

TEST(CmdlineOutsideContract, NullLineStoresZero)
{
    int argc = -1;
    char **argv = nullptr;
    auto calls =
        probe::watch([&] { argv = create_cmdline_args(nullptr, &argc); });
    EXPECT_EQ(argv, nullptr);
    EXPECT_EQ(argc, 0);
    if (probe::available()) {
        EXPECT_TRUE(calls.empty());
    }
}

TEST(CmdlineOutsideContract, NullCountPointerDoesNothing)
{
    HeapString line = heap_string("prog -v");
    char **argv = nullptr;
    auto calls =
        probe::watch([&] { argv = create_cmdline_args(line.get(), nullptr); });
    EXPECT_EQ(argv, nullptr);
    EXPECT_STREQ(line.get(), "prog -v");
    if (probe::available()) {
        EXPECT_TRUE(calls.empty());
    }
}

} // namespace
