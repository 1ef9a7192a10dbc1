// strsplit and strfreev.
#include "support/alloc_probe.h"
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

// One input and delimiter with the expected result. The pieces also fix the expected allocations:
// one block for each piece and one for the array, so "Plain" with three pieces needs four.
struct SplitCase {
    const char *name;
    const char *input;
    const char *delim;
    std::vector<std::string> pieces;
};

// A run of delimiters separates once, and a run at either end leaves one empty piece there.
// Matches are taken from the left without overlap: "aaa" cut by "aa" uses the first two bytes and
// leaves "a", while "aaaa" is a run of two and gives two empty pieces. The high-byte literal is
// written in parts because a hex escape would otherwise swallow the following b or c as a digit.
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

// Each case splits copies of its input and delimiter, so that a write
// through either shows.
class Split : public testing::TestWithParam<SplitCase>
{
  protected:
    // Skipping here also skips the test body, so split() runs only where the allocator can be
    // observed.
    void SetUp() override
    {
        if (!probe::available())
            GTEST_SKIP() << "allocator cannot be observed in this build";
        input_ = GetParam().input;
        delim_ = GetParam().delim;
    }

    // strsplit of the copies with the allocator observed; the calls it
    // made land in calls_.
    char **split(size_t fail_at = 0)
    {
        // Requests are numbered from 1, so the default 0 makes none fail.
        probe::AllocScope scope(fail_at);
        char **v = strsplit(input_.c_str(), delim_.c_str());
        // Stopped before the calls are copied out, which keeps the test's own allocations out of
        // the record.
        scope.stop();
        calls_ = scope.calls();
        EXPECT_EQ(input_, GetParam().input);
        EXPECT_EQ(delim_, GetParam().delim);
        return v;
    }

    std::string input_;
    std::string delim_;
    std::vector<probe::Call> calls_;
};

TEST_P(Split, PiecesAtExactSizes)
{
    const SplitCase &c = GetParam();
    char **v = split();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(strvec::strings(v), c.pieces);
    // The slot after the last piece must hold the null that ends the vector.
    EXPECT_EQ(v[c.pieces.size()], nullptr);
    EXPECT_TRUE(strvec::built_exactly(calls_, v, c.pieces));
    strfreev(v);
}

// Every allocation point of every case fails once: NULL, and each block
// obtained before it released, the pieces in slot order and the array last.
TEST_P(Split, FailureAtEveryAllocationUnwinds)
{
    const SplitCase &c = GetParam();
    // The bound is one request per piece plus the array: three pieces give failures at requests 1
    // to 4.
    for (size_t fail_at = 1; fail_at <= c.pieces.size() + 1; ++fail_at) {
        SCOPED_TRACE("failing request " + std::to_string(fail_at));
        char **v = split(fail_at);
        EXPECT_EQ(v, nullptr);
        EXPECT_TRUE(strvec::unwound_exactly(calls_, fail_at, c.pieces));
        // Reached only when the expectation above has failed; it releases the unexpected vector.
        if (v)
            strfreev(v);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Split, testing::ValuesIn(split_cases),
                         [](const auto &c) {
                             // The name becomes part of the test's name, so each must be unique
                             // and made of letters, digits or underscores.
                             return std::string(c.param.name);
                         });

TEST(SplitOutsideContract, EmptyDelimiterOrNullReturnsNullAllocatingNothing)
{
    if (!probe::available())
        GTEST_SKIP() << "allocator cannot be observed in this build";
    // An empty delimiter is refused even when the input is empty too, and a null is refused in
    // either position.
    const char *args[][2] = {
        {"abc", ""}, {"", ""}, {nullptr, ","}, {"abc", nullptr}};
    for (auto &arg : args) {
        SCOPED_TRACE(std::string(arg[0] ? arg[0] : "NULL") + " / " +
                     (arg[1] ? arg[1] : "NULL"));
        probe::AllocScope scope;
        char **v = strsplit(arg[0], arg[1]);
        scope.stop();
        EXPECT_EQ(v, nullptr);
        EXPECT_TRUE(scope.calls().empty());
    }
}

// A vector as a host may build it, from its own malloc.
char **host_vector(const std::vector<const char *> &strings)
{
    // One slot more than the strings, for the terminating null. A null entry in the list becomes a
    // gap inside the vector.
    auto **v = static_cast<char **>(
        std::malloc((strings.size() + 1) * sizeof(char *)));
    for (size_t i = 0; i < strings.size(); ++i)
        v[i] = strings[i] ? strdup(strings[i]) : nullptr;
    v[strings.size()] = nullptr;
    return v;
}

TEST(Strfreev, NullCallsNothing)
{
    if (!probe::available())
        GTEST_SKIP() << "allocator cannot be observed in this build";
    probe::AllocScope scope;
    strfreev(nullptr);
    scope.stop();
    EXPECT_TRUE(scope.calls().empty());
}

TEST(Strfreev, StringsInSlotOrderThenArray)
{
    if (!probe::available())
        GTEST_SKIP() << "allocator cannot be observed in this build";
    char **v = host_vector({"one", "two", "three"});
    // The addresses are noted before the call, since v cannot be read once it is freed, and before
    // the scope, so that this vector's own allocation is not recorded.
    std::vector<void *> expected = {v[0], v[1], v[2], v};

    probe::AllocScope scope;
    strfreev(v);
    scope.stop();

    EXPECT_EQ(probe::freed(scope.calls()), expected);
}

TEST(Strfreev, StopsAtFirstNullSlot)
{
    if (!probe::available())
        GTEST_SKIP() << "allocator cannot be observed in this build";
    char **empty = host_vector({});
    char **gap = host_vector({"a", nullptr, "b"});
    // The string behind the gap is out of strfreev's reach. Its address is saved while the array
    // still exists, so that the test can free it at the end.
    char *after_gap = gap[2];
    // A vector with no strings gives up just its array; the other gives up "a" and then its array.
    std::vector<void *> expected = {empty, gap[0], gap};

    probe::AllocScope scope;
    strfreev(empty);
    strfreev(gap);
    scope.stop();

    EXPECT_EQ(probe::freed(scope.calls()), expected);
    std::free(after_gap);
}

} // namespace
