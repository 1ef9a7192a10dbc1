// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// strsplit and strfreev.
#include "support/alloc_probe.h"
#include "support/heap_string.h"
#include "support/string_vector.h"
#include "tobri.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace
{

struct SplitCase {
    const char *name;
    const char *input;
    const char *delim;
    std::vector<std::string> pieces;
};

const SplitCase split_cases[] = {
    {"Plain", "a,b,c", ",", {"a", "b", "c"}},
    {"EmptyInput", "", ",", {""}},
    {"NoDelimiter", "abc", ",", {"abc"}},
    {"InnerRunSeparatesOnce", "a,,b", ",", {"a", "b"}},
    {"LeadingDelimiter", ",a", ",", {"", "a"}},
    {"LeadingRun", ",,a", ",", {"", "a"}},
    {"TrailingDelimiter", "a,", ",", {"a", ""}},
    {"TrailingRun", "a,,", ",", {"a", ""}},
    {"OnlyDelimiter", ",", ",", {"", ""}},
    {"OnlyRun", ",,,", ",", {"", ""}},
    {"BothEnds", ",a,", ",", {"", "a", ""}},
    {"WholeDelimiterOnly", "a, b,c", ", ", {"a", "b,c"}},
    {"RunOfLongDelimiter", "a, , b", ", ", {"a", "b"}},
    {"DoubleColon", "a:b::c", "::", {"a:b", "c"}},
    {"NoOverlapOdd", "aaa", "aa", {"", "a"}},
    {"NoOverlapEven", "aaaa", "aa", {"", ""}},
    {"NoOverlapInside", "xaaay", "aa", {"x", "ay"}},
    {"OverlapRunOdd", "aaaaa", "aa", {"", "a"}},
    {"OverlapThreeBytes", "ababa", "aba", {"", "ba"}},
    {"OverlapThenNearMiss", "xabababy", "aba", {"x", "baby"}},
    {"OnlyDelimiterCopies", "abababab", "ab", {"", ""}},
    {"DelimiterLongerThanInput", "ab", "abc", {"ab"}},
    {"PartialDelimiterAtEnd", "a:", "::", {"a:"}},
    {"PartialDelimiterAfterMatch", "a::b:", "::", {"a", "b:"}},
    {"CaseIsExact", "aXb", "x", {"aXb"}},
    {"HighByteDelimiter",
     "a\xff"
     "b\xff\xff"
     "c",
     "\xff",
     {"a", "b", "c"}},
    {"HighBytesInPieces", "\xe9t\xe9 \xa0", " ", {"\xe9t\xe9", "\xa0"}},
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each case splits copies of its input and delimiter in blocks of their
// exact size, so that a write through either, or a read past either
// terminator, shows.
class Split : public testing::TestWithParam<SplitCase>
{
  protected:
    // strsplit of the copies, with the allocator observed where it can be;
    // the calls it made land in calls_.
    char **split(size_t fail_at = 0)
    {
        HeapString input = heap_string(GetParam().input);
        HeapString delim = heap_string(GetParam().delim);
        char **v = nullptr;
        calls_ = probe::watch([&] { v = strsplit(input.get(), delim.get()); },
                              fail_at);
        EXPECT_STREQ(input.get(), GetParam().input);
        EXPECT_STREQ(delim.get(), GetParam().delim);
        return v;
    }

    std::vector<probe::Call> calls_;
};

TEST_P(Split, PiecesAtExactSizes)
{
    const SplitCase &c = GetParam();
    char **v = split();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(strvec::strings(v), c.pieces);
    EXPECT_EQ(v[c.pieces.size()], nullptr);
    if (probe::available()) {
        EXPECT_TRUE(strvec::built_exactly(calls_, v, c.pieces));
    }
    strfreev(v);
}

// Every allocation point of every case fails once: NULL, and each block
// obtained before it released, the pieces in slot order and the array last.
TEST_P(Split, FailureAtEveryAllocationUnwinds)
{
    REQUIRE_PROBE();
    const SplitCase &c = GetParam();
    for (size_t fail_at = 1; fail_at <= c.pieces.size() + 1; ++fail_at) {
        SCOPED_TRACE("failing request " + std::to_string(fail_at));
        char **v = split(fail_at);
        EXPECT_EQ(v, nullptr);
        EXPECT_TRUE(strvec::unwound_exactly(calls_, fail_at, c.pieces));
        if (v)
            strfreev(v);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Split, testing::ValuesIn(split_cases),
                         [](const auto &c) {
                             return std::string(c.param.name);
                         });

std::string repeated(const std::string &unit, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += unit;
    return out;
}

// `times` copies of `piece`, then `last`.
std::vector<std::string> pieces(const std::string &piece, size_t times,
                                const std::string &last)
{
    std::vector<std::string> out(times, piece);
    out.push_back(last);
    return out;
}

// Inputs with more separations than the counting pass remembers (a few
// hundred), so that the filling pass has to find the later ones again, and
// inputs full of false candidates, bytes that begin the delimiter without
// it following, so that a pass gives the search by the first byte up and
// searches on with strstr.
std::vector<SplitCase> long_cases()
{
    static const std::string commas = repeated("x,", 2000);
    static const std::string lone_first = repeated("a<<->", 1500);
    static const std::string runs = repeated("ab::::", 1200) + "z";
    static const std::string near_misses = repeated("yaabz", 1200);
    static const std::string doubled_first = repeated("aab", 1200);
    // Each occurrence of a x 8 + b follows 32 more a, each a false
    // candidate agreeing with the delimiter for 7 bytes.
    static const std::string false_runs =
        repeated(repeated("a", 40) + "b", 600);
    static const std::string a_delim = repeated("a", 64) + "b";
    static const std::string false_head =
        repeated("a", 5000) + "b" + repeated("a", 3000) + a_delim + a_delim;
    static const std::string ab_head = repeated("ab", 3000) + "c" +
                                       repeated("ab", 200) + "x" +
                                       repeated("ab", 100) + "c";
    static const std::string ab_delim = repeated("ab", 100) + "c";
    static const std::string alternating =
        repeated("<x", 3000) + "<->" + repeated("<x", 1000) + "<-" + "<->";
    return {
        {"ManyOneByte", commas.c_str(), ",", pieces("x", 2000, "")},
        // The delimiter's first byte also stands alone before each match.
        {"ManyWithLoneFirstByte", lone_first.c_str(), "<->",
         pieces("a<", 1500, "")},
        {"ManyRuns", runs.c_str(), "::", pieces("ab", 1200, "z")},
        // Near misses of the delimiter, before and after the remembered
        // occurrences: the first a of aab is no occurrence.
        {"NearMissesPastRemembered", near_misses.c_str(), "ab",
         [] {
             std::vector<std::string> out = pieces("zya", 1200, "z");
             out.front() = "ya";
             return out;
         }()},
        {"DoubledFirstBytePastRemembered", doubled_first.c_str(), "ab",
         pieces("a", 1200, "")},
        {"FalseCandidatesPastRemembered", false_runs.c_str(), "aaaaaaaab",
         pieces(repeated("a", 32), 600, "")},
        {"FalseCandidatesThenOccurrences",
         false_head.c_str(),
         a_delim.c_str(),
         {repeated("a", 4936), repeated("a", 3000), ""}},
        {"SelfOverlappingDelimiter",
         ab_head.c_str(),
         ab_delim.c_str(),
         {repeated("ab", 2900), repeated("ab", 200) + "x", ""}},
        {"EveryOtherByteFirst",
         alternating.c_str(),
         "<->",
         {repeated("<x", 3000), repeated("<x", 1000) + "<-", ""}},
    };
}

// Delimiters of 100,000 bytes: longer than the input, standing only in
// part at its end, in runs, and full of false candidates.
std::vector<SplitCase> huge_delimiter_cases()
{
    static const std::string delim = "<" + repeated("a", 99999);
    static const std::string shorter = repeated("a", 50000);
    static const std::string partial = "x" + delim.substr(0, 99999);
    static const std::string runs = delim + "x" + delim + delim + "y" + partial;
    static const std::string only = delim + delim + delim;
    static const std::string a_delim = repeated("a", 99999) + "b";
    // Two false candidates of 99,999 bytes each exhaust what the search by
    // the first byte may spend; the occurrence is found by strstr.
    static const std::string a_input =
        repeated("a", 100009) + "b" + repeated("a", 1000);
    return {
        {"HugeLongerThanInput", shorter.c_str(), delim.c_str(), {shorter}},
        {"HugePartialAtEnd", partial.c_str(), delim.c_str(), {partial}},
        {"HugeInRuns", runs.c_str(), delim.c_str(), {"", "x", "y" + partial}},
        {"HugeOnlyCopies", only.c_str(), delim.c_str(), {"", ""}},
        {"HugeFalseCandidates",
         a_input.c_str(),
         a_delim.c_str(),
         {repeated("a", 10), repeated("a", 1000)}},
    };
}

INSTANTIATE_TEST_SUITE_P(Long, Split, testing::ValuesIn(long_cases()),
                         [](const auto &c) {
                             return std::string(c.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(HugeDelimiter, Split,
                         testing::ValuesIn(huge_delimiter_cases()),
                         [](const auto &c) {
                             return std::string(c.param.name);
                         });

// A delimiter of 300 bytes, which the search compares in blocks after its
// first bytes: inputs that end inside a block, near misses that differ in
// each block or only in the last byte, and copies in a run and at the end.
// Its first byte stands nowhere else, so that each near miss is one false
// candidate and the search compares them all itself.
std::vector<SplitCase> block_cases()
{
    static const std::string delim = [] {
        std::string d = "<";
        for (size_t i = 1; i < 300; ++i)
            d.push_back(char('a' + (i * 7 + i / 26) % 26));
        return d;
    }();
    auto changed = [](size_t at) {
        std::string miss = delim;
        miss[at] = '#';
        return miss;
    };
    static const std::string in_first = "x" + delim.substr(0, 40);
    static const std::string in_last = "x" + delim.substr(0, 299);
    static const std::string misses =
        changed(20) + changed(100) + changed(250) + changed(299) + delim + "y";
    static const std::string at_end = "a" + delim;
    static const std::string run = delim + delim + "m" + delim;
    return {
        {"BlocksInputEndsInFirstBlock",
         in_first.c_str(),
         delim.c_str(),
         {in_first}},
        {"BlocksInputEndsInLastBlock",
         in_last.c_str(),
         delim.c_str(),
         {in_last}},
        {"BlocksNearMissInEachBlock",
         misses.c_str(),
         delim.c_str(),
         {changed(20) + changed(100) + changed(250) + changed(299), "y"}},
        {"BlocksOccurrenceAtEnd", at_end.c_str(), delim.c_str(), {"a", ""}},
        {"BlocksRunAndCopy", run.c_str(), delim.c_str(), {"", "m", ""}},
    };
}

INSTANTIATE_TEST_SUITE_P(Blocks, Split, testing::ValuesIn(block_cases()),
                         [](const auto &c) {
                             return std::string(c.param.name);
                         });

TEST(SplitOutsideContract, EmptyDelimiterOrNullReturnsNullAllocatingNothing)
{
    const char *args[][2] = {
        {"abc", ""}, {"", ""}, {nullptr, ","}, {"abc", nullptr}};
    for (auto &arg : args) {
        SCOPED_TRACE(std::string(arg[0] ? arg[0] : "NULL") + " / " +
                     (arg[1] ? arg[1] : "NULL"));
        HeapString input = arg[0] ? heap_string(arg[0]) : nullptr;
        HeapString delim = arg[1] ? heap_string(arg[1]) : nullptr;
        char **v = nullptr;
        auto calls =
            probe::watch([&] { v = strsplit(input.get(), delim.get()); });
        EXPECT_EQ(v, nullptr);
        if (probe::available()) {
            EXPECT_TRUE(calls.empty());
        }
    }
}

// A vector as a host may build it, from its own malloc.
char **host_vector(const std::vector<const char *> &strings)
{
    auto **v = static_cast<char **>(
        std::malloc((strings.size() + 1) * sizeof(char *)));
    for (size_t i = 0; i < strings.size(); ++i)
        v[i] = strings[i] ? strdup(strings[i]) : nullptr;
    v[strings.size()] = nullptr;
    return v;
}

TEST(Strfreev, NullCallsNothing)
{
    REQUIRE_PROBE();
    probe::AllocScope scope;
    strfreev(nullptr);
    scope.stop();
    EXPECT_TRUE(scope.calls().empty());
}

// Without the probe, ASan and valgrind still see a block left behind or
// released twice.
TEST(Strfreev, StringsInSlotOrderThenArray)
{
    char **v = host_vector({"one", "two", "three"});
    std::vector<void *> expected = {v[0], v[1], v[2], v};

    auto calls = probe::watch([&] { strfreev(v); });

    if (probe::available()) {
        EXPECT_EQ(probe::freed(calls), expected);
    }
}

TEST(Strfreev, StopsAtFirstNullSlot)
{
    char **empty = host_vector({});
    char **gap = host_vector({"a", nullptr, "b"});
    char *after_gap = gap[2];
    std::vector<void *> expected = {empty, gap[0], gap};

    auto calls = probe::watch([&] {
        strfreev(empty);
        strfreev(gap);
    });

    if (probe::available()) {
        EXPECT_EQ(probe::freed(calls), expected);
    }
    std::free(after_gap); // a second release of it would show
}

} // namespace
