// strconcat, strjoin, strchop and strchomp.
#include "support/alloc_probe.h"
#include "tobri.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

#define REQUIRE_PROBE()                                                        \
    do {                                                                       \
        if (!probe::available())                                               \
            GTEST_SKIP() << "allocator cannot be observed in this build";      \
    } while (0)

// A heap string from the host's own malloc, in a block of `size` bytes
// (at least its length + 1).
char *heap_string(const std::string &s, size_t size = 0)
{
    size = std::max(size, s.size() + 1);
    auto *block = static_cast<char *>(std::malloc(size));
    std::memcpy(block, s.c_str(), s.size() + 1);
    return block;
}

/* ---- strconcat --------------------------------------------------------- */

struct Pair {
    const char *a;
    const char *b;
};

const Pair concat_pairs[] = {
    {"foo", "bar"},         {"", "bar"},      {"foo", ""}, {"", ""},
    {"\xe9t\xe9", " \xa0"}, {"a b\n", "\tc"},
};

TEST(Strconcat, OneMallocOfExactSize)
{
    REQUIRE_PROBE();
    for (const Pair &p : concat_pairs) {
        SCOPED_TRACE(std::string(p.a) + "|" + p.b);
        std::string a = p.a, b = p.b;
        probe::AllocScope scope;
        char *out = strconcat(a.c_str(), b.c_str());
        scope.stop();

        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(out), std::string(p.a) + p.b);
        auto calls = scope.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].op, probe::Op::Malloc);
        EXPECT_EQ(calls[0].size, a.size() + b.size() + 1);
        EXPECT_EQ(calls[0].out, out);
        EXPECT_EQ(a, p.a);
        EXPECT_EQ(b, p.b);
        mfree(out);
    }
}

TEST(Strconcat, FailedMallocReturnsNull)
{
    REQUIRE_PROBE();
    std::string a = "foo", b = "bar";
    probe::AllocScope scope(1);
    char *out = strconcat(a.c_str(), b.c_str());
    scope.stop();
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(scope.calls().size(), 1u);
    EXPECT_EQ(a, "foo");
    EXPECT_EQ(b, "bar");
}

TEST(Strconcat, NullArgumentReturnsNullAllocatingNothing)
{
    REQUIRE_PROBE();
    probe::AllocScope scope;
    char *first = strconcat(nullptr, "b");
    char *second = strconcat("a", nullptr);
    scope.stop();
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(scope.calls().empty());
}

TEST(Strconcat, MfreeReleasesTheBlock)
{
    REQUIRE_PROBE();
    char *out = strconcat("foo", "bar");
    ASSERT_NE(out, nullptr);
    probe::AllocScope scope;
    mfree(out);
    scope.stop();
    EXPECT_EQ(probe::freed(scope.calls()), std::vector<void *>{out});
}

/* ---- strjoin ----------------------------------------------------------- */

struct JoinCase {
    const char *first;
    const char *second;
    size_t block; // bytes of the first string's block; 0 for exact
};

const JoinCase join_cases[] = {
    {"foo", "bar", 0},
    {"", "bar", 0},
    {"foo", "", 0},
    {"", "", 0},
    {"a b", "c d", 0},
    // A block already large enough is still resized to the exact size.
    {"foo", "bar", 64},
};

TEST(Strjoin, OneReallocToExactSize)
{
    REQUIRE_PROBE();
    for (const JoinCase &c : join_cases) {
        SCOPED_TRACE(std::string(c.first) + "|" + c.second + "|" +
                     std::to_string(c.block));
        char *first = heap_string(c.first, c.block);
        std::string second = c.second;
        size_t a = std::strlen(c.first), b = second.size();

        probe::AllocScope scope;
        char *out = strjoin(first, second.c_str());
        scope.stop();

        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(out), std::string(c.first) + " " + c.second);
        auto calls = scope.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].op, probe::Op::Realloc);
        EXPECT_EQ(calls[0].in, first);
        EXPECT_EQ(calls[0].size, a + b + 2);
        EXPECT_EQ(calls[0].out, out);
        EXPECT_EQ(second, c.second);
        mfree(out);
    }
}

TEST(Strjoin, FailedReallocLeavesFirstIntact)
{
    REQUIRE_PROBE();
    char *first = heap_string("foo");
    std::string second = "bar";
    probe::AllocScope scope(1);
    char *out = strjoin(first, second.c_str());
    scope.stop();

    EXPECT_EQ(out, nullptr);
    auto calls = scope.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, probe::Op::Realloc);
    EXPECT_TRUE(calls[0].failed);
    // Still the caller's, unchanged, at its old address.
    EXPECT_STREQ(first, "foo");
    EXPECT_EQ(second, "bar");
    mfree(first);
}

TEST(Strjoin, FailedReallocOfSelfJoinLeavesFirstIntact)
{
    REQUIRE_PROBE();
    char *first = heap_string("keep");
    probe::AllocScope scope(1);
    char *out = strjoin(first, first);
    scope.stop();
    EXPECT_EQ(out, nullptr);
    EXPECT_STREQ(first, "keep");
    mfree(first);
}

TEST(Strjoin, NullArgumentReturnsNullTouchingNothing)
{
    REQUIRE_PROBE();
    char *first = heap_string("foo");
    probe::AllocScope scope;
    char *no_first = strjoin(nullptr, "bar");
    char *no_second = strjoin(first, nullptr);
    scope.stop();
    EXPECT_EQ(no_first, nullptr);
    EXPECT_EQ(no_second, nullptr);
    EXPECT_TRUE(scope.calls().empty());
    EXPECT_STREQ(first, "foo");
    mfree(first);
}

// The second string lies in the first string's block. The block is filled
// to the brim and boxed in by a neighbour, so that growing it moves it and
// frees the old block: a copy from the old address would read freed bytes
// (which the allocator overwrites; a sanitizer build reports the read).
struct InsideCase {
    const char *name;
    const char *first;
    size_t offset; // of the second string within the first
    const char *joined;
};

const InsideCase inside_cases[] = {
    {"SamePointer", "keep", 0, "keep keep"},
    {"SamePointerLong", "keep-this-string-whole", 0,
     "keep-this-string-whole keep-this-string-whole"},
    {"IntoTheMiddle", "prefix-and-tail-of-the-block", 11,
     "prefix-and-tail-of-the-block tail-of-the-block"},
    {"AtTheTerminator", "whole", 5, "whole "},
};

TEST(Strjoin, SecondInsideFirst)
{
    REQUIRE_PROBE();
    for (const InsideCase &c : inside_cases) {
        SCOPED_TRACE(c.name);
        char *first = heap_string(c.first);
        void *neighbour = std::malloc(16);

        probe::AllocScope scope;
        char *out = strjoin(first, first + c.offset);
        scope.stop();

        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, c.joined);
        auto calls = scope.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].op, probe::Op::Realloc);
        EXPECT_EQ(calls[0].size, std::strlen(c.joined) + 1);
        mfree(out);
        std::free(neighbour);
    }
}

/* ---- strchop and strchomp ---------------------------------------------- */

// An in-place edit: the string is written after a guard byte, so that a
// write before the string's first byte shows. `after` is the whole buffer
// behind the guard as it must be afterwards, terminators included.
struct EditCase {
    const char *name;
    std::string before;
    std::string after;
};

using EditFn = char *(*)(char *);

void check_edits(EditFn edit, const std::vector<EditCase> &cases)
{
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> buf(c.before.size() + 2);
        buf[0] = ' '; // the guard: whitespace, the last byte before the string
        std::memcpy(buf.data() + 1, c.before.c_str(), c.before.size() + 1);
        char *s = buf.data() + 1;

        probe::AllocScope scope;
        char *out = edit(s);
        scope.stop();

        EXPECT_EQ(out, s);
        EXPECT_EQ(buf[0], ' ');
        EXPECT_EQ(std::string(buf.data() + 1, buf.size() - 1),
                  c.after + std::string(1, '\0'));
        EXPECT_TRUE(scope.calls().empty());
    }
}

std::string bytes(const char *s, size_t n)
{
    return std::string(s, n);
}

TEST(Strchop, RemovesExactlyTheLastByte)
{
    REQUIRE_PROBE();
    check_edits(strchop,
                {
                    {"Word", "abc", bytes("ab\0", 3)},
                    {"OneByte", "a", bytes("\0", 1)},
                    {"Empty", "", ""},
                    {"NewlineIsJustAByte", "ab\n", bytes("ab\0", 3)},
                    {"OnlyOneOfCrLf", "a\r\n", bytes("a\r\0", 3)},
                    {"ByteNotCharacter", "\xc3\xa9", bytes("\xc3\0", 2)},
                });
}

TEST(Strchomp, RemovesTrailingWhitespaceRun)
{
    REQUIRE_PROBE();
    check_edits(
        strchomp,
        {
            {"EverySpaceByte", "x \t\n\v\f\r", bytes("x\0\0\0\0\0\0", 7)},
            {"LeadingStays", "  abc", "  abc"},
            {"InnerStays", "a b\tc", "a b\tc"},
            {"StopsAtNonSpace", "a \tb \n", bytes("a \tb\0\0", 6)},
            {"AllWhitespace", " \t ", bytes("\0\0\0", 3)},
            {"Empty", "", ""},
            {"Nothing", "abc", "abc"},
            // In the POSIX locale no byte from 0x80 up is whitespace.
            {"TrailingNel", "a \x85", "a \x85"},
            {"TrailingNbsp", "a\xa0", "a\xa0"},
            {"SpaceAfterHighByte", "a\xa0 ", bytes("a\xa0\0", 3)},
            {"TrailingFF", "a\xff", "a\xff"},
        });
}

TEST(Trim, NullReturnsNull)
{
    EXPECT_EQ(strchop(nullptr), nullptr);
    EXPECT_EQ(strchomp(nullptr), nullptr);
}

} // namespace
