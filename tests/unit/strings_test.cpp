// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// strconcat, strjoin, strchop and strchomp.
#include "cases.h"
#include "support/alloc_probe.h"
#include "support/bad_input.h"
#include "support/heap_string.h"
#include "support/long_string.h"
#include "tobri.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

/* ---- strconcat --------------------------------------------------------- */

TEST(Strconcat, OneMallocOfExactSize)
{
    for (const concat_case &p : concat_cases) {
        SCOPED_TRACE(std::string(p.a) + "|" + p.b);
        HeapString a = heap_string(p.a), b = heap_string(p.b);
        char *out = nullptr;
        auto calls = probe::watch([&] { out = strconcat(a.get(), b.get()); });

        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(out), std::string(p.a) + p.b);
        if (probe::available()) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].op, probe::Op::Malloc);
            EXPECT_EQ(calls[0].size, std::strlen(p.a) + std::strlen(p.b) + 1);
            EXPECT_EQ(calls[0].out, out);
        }
        EXPECT_STREQ(a.get(), p.a);
        EXPECT_STREQ(b.get(), p.b);
        mfree(out);
    }
}

TEST(Strconcat, FailedMallocReturnsNull)
{
    REQUIRE_PROBE();
    HeapString a = heap_string("foo"), b = heap_string("bar");
    probe::AllocScope scope(1);
    char *out = strconcat(a.get(), b.get());
    scope.stop();
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(scope.calls().size(), 1u);
    EXPECT_STREQ(a.get(), "foo");
    EXPECT_STREQ(b.get(), "bar");
}

TEST(Strconcat, MfreeReleasesTheBlock)
{
    char *out = strconcat("foo", "bar");
    ASSERT_NE(out, nullptr);
    auto calls = probe::watch([&] { mfree(out); });
    if (probe::available()) {
        EXPECT_EQ(probe::freed(calls), std::vector<void *>{out});
    }
}

/* ---- strjoin ----------------------------------------------------------- */

TEST(Strjoin, OneReallocToExactSize)
{
    for (const join_case &c : join_cases) {
        SCOPED_TRACE(std::string(c.first) + "|" + c.second + "|" +
                     std::to_string(c.block));
        HeapString first = heap_string(c.first, c.block);
        HeapString second = heap_string(c.second);
        void *old_block = first.get();
        size_t a = std::strlen(c.first), b = std::strlen(c.second);

        char *out = nullptr;
        auto calls =
            probe::watch([&] { out = strjoin(first.get(), second.get()); });

        ASSERT_NE(out, nullptr);
        first.release(); // resized into out
        EXPECT_EQ(std::string(out), std::string(c.first) + " " + c.second);
        if (probe::available()) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].op, probe::Op::Realloc);
            EXPECT_EQ(calls[0].in, old_block);
            EXPECT_EQ(calls[0].size, a + b + 2);
            EXPECT_EQ(calls[0].out, out);
        }
        EXPECT_STREQ(second.get(), c.second);
        mfree(out);
    }
}

TEST(Strjoin, FailedReallocLeavesFirstIntact)
{
    REQUIRE_PROBE();
    HeapString first = heap_string("foo");
    HeapString second = heap_string("bar");
    probe::AllocScope scope(1);
    char *out = strjoin(first.get(), second.get());
    scope.stop();

    EXPECT_EQ(out, nullptr);
    auto calls = scope.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, probe::Op::Realloc);
    EXPECT_TRUE(calls[0].failed);
    // Still the caller's, unchanged, at its old address.
    EXPECT_STREQ(first.get(), "foo");
    EXPECT_STREQ(second.get(), "bar");
}

TEST(Strjoin, FailedReallocOfSelfJoinLeavesFirstIntact)
{
    REQUIRE_PROBE();
    HeapString first = heap_string("keep");
    probe::AllocScope scope(1);
    char *out = strjoin(first.get(), first.get());
    scope.stop();
    EXPECT_EQ(out, nullptr);
    EXPECT_STREQ(first.get(), "keep");
}

// The second string lies in a block of its own, above the first string's,
// and realloc moves the first block (the probe makes it, and poisons the
// old block, and the new one as far as the second string's distance from
// the first behind its start). The copy must come from the second string
// where it lies: taken for one that moved with the first block, it would be
// read from that distance behind the new block's start, where there is
// only poison.
TEST(Strjoin, SecondApartFromMovingFirst)
{
    for (const join_case &c : join_cases) {
        SCOPED_TRACE(std::string(c.first) + "|" + c.second + "|" +
                     std::to_string(c.block));
        size_t block = std::max(
            {c.block, std::strlen(c.first) + 1, std::strlen(c.second) + 1});
        HeapString first = heap_string("", block);
        HeapString second = heap_string("", block);
        ASSERT_TRUE(first && second);
        if (second.get() < first.get())
            std::swap(first, second);
        std::strcpy(first.get(), c.first);
        std::strcpy(second.get(), c.second);
        size_t distance = size_t(second.get() - first.get());
        ASSERT_LT(distance, size_t(1) << 28) << "blocks too far apart";
        void *old_block = first.get();

        char *out = nullptr;
        auto calls = probe::watch_moving(
            [&] { out = strjoin(first.get(), second.get()); },
            distance + block);

        ASSERT_NE(out, nullptr);
        first.release(); // resized into out
        EXPECT_EQ(std::string(out), std::string(c.first) + " " + c.second);
        if (probe::available()) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].in, old_block);
            EXPECT_NE(calls[0].out, old_block);
        }
        EXPECT_STREQ(second.get(), c.second);
        mfree(out);
    }
}

// The second string lies in the first string's block: the whole string, a
// tail of it, or its terminator. The block is filled to the brim and boxed
// in by a neighbour, so that growing it moves it and frees the old block;
// where the allocator can be observed, realloc is made to move it and the
// old block is poisoned. A copy from the old address would read freed,
// poisoned bytes (a sanitizer build reports the read).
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
    {"OneByteIn", "abc", 1, "abc bc"},
    {"BothEmpty", "", 0, " "},
};

TEST(Strjoin, SecondInsideFirst)
{
    for (const InsideCase &c : inside_cases) {
        SCOPED_TRACE(c.name);
        HeapString first = heap_string(c.first);
        HeapString neighbour = heap_string(std::string(15, 'n'));
        void *old_block = first.get();

        char *out = nullptr;
        auto calls = probe::watch_moving(
            [&] { out = strjoin(first.get(), first.get() + c.offset); });

        ASSERT_NE(out, nullptr);
        first.release(); // resized into out
        EXPECT_STREQ(out, c.joined);
        if (probe::available()) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].op, probe::Op::Realloc);
            EXPECT_EQ(calls[0].in, old_block);
            EXPECT_EQ(calls[0].size, std::strlen(c.joined) + 1);
        }
        mfree(out);
    }
}

// strconcat of the same strings only reads them.
TEST(Strconcat, SecondInsideFirst)
{
    for (const InsideCase &c : inside_cases) {
        SCOPED_TRACE(c.name);
        HeapString first = heap_string(c.first);
        char *out = strconcat(first.get(), first.get() + c.offset);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(out),
                  std::string(c.first) + (c.first + c.offset));
        EXPECT_STREQ(first.get(), c.first);
        mfree(out);
    }
}

/* ---- strchop and strchomp ---------------------------------------------- */

// An in-place edit: the string is written after a guard byte, so that a
// write before the string's first byte shows. Afterwards the whole buffer
// behind the guard holds the kept bytes and zeros up to the terminator.
using EditFn = char *(*)(char *);

template <size_t N>
void check_edits(EditFn edit, const edit_case (&cases)[N])
{
    for (const edit_case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = c.before;
        // The guard is whitespace, the last byte before the string; the
        // block ends at the string's terminator.
        HeapString buf = heap_string(" " + before);
        char *s = buf.get() + 1;

        char *out = nullptr;
        auto calls = probe::watch([&] { out = edit(s); });

        EXPECT_EQ(out, s);
        EXPECT_EQ(buf.get()[0], ' ');
        std::string after = c.kept;
        after.resize(before.size() + 1, '\0');
        EXPECT_EQ(std::string(s, before.size() + 1), after);
        if (probe::available()) {
            EXPECT_TRUE(calls.empty());
        }
    }
}

TEST(Strchop, RemovesExactlyTheLastByte)
{
    check_edits(strchop, chop_cases);
}

TEST(Strchomp, RemovesTrailingWhitespaceRun)
{
    check_edits(strchomp, chomp_cases);
}

/* ---- Sizes that do not fit size_t -------------------------------------- */

// strconcat and strjoin of strings whose lengths, with the byte or two
// that the call adds, do not fit size_t: NULL, and the allocator never
// asked. One string longer than half of size_t's range stands for both
// arguments: whole as the second too, so that the two lengths overflow;
// and with a tail of it as the second, so that only the added bytes do,
// the size coming out at SIZE_MAX + 1, which wraps to 0.
//
// A faulty check asks for a wrapped size, which the probe refuses: the
// first request fails, so the call returns NULL before it copies a byte,
// and a realloc of the mapped string, which no allocator gave out, never
// reaches the allocator. The failure shows in the calls recorded, and the
// heap stays whole; the string is read-only, so a write into it faults.
// Without the probe the test cannot be made safely and
// skips.
class Oversize : public testing::Test
{
  protected:
    void SetUp() override
    {
        if (!long_)
            GTEST_SKIP() << long_.why_not();
        REQUIRE_PROBE();
    }

    struct Second {
        const char *name;
        const char *s;
    };

    // The second arguments for a call that adds `extra` bytes.
    std::vector<Second> seconds(size_t extra) const
    {
        size_t tail = SIZE_MAX - long_.length() - (extra - 1);
        return {
            {"lengths overflow", long_.get()},
            {"added bytes overflow", long_.get() + (long_.length() - tail)}};
    }

    // The call under test, with the first request failing: it must return
    // NULL without making one.
    template <class F>
    void expect_refused(F &&call)
    {
        probe::AllocScope scope(1);
        char *out = call();
        scope.stop();
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(scope.requests(), 0u) << "a size that wrapped was asked for";
    }

    LongString long_{SIZE_MAX / 2 + 17, "x"};
};

TEST_F(Oversize, StrconcatReturnsNull)
{
    for (const Second &second : seconds(1)) {
        SCOPED_TRACE(second.name);
        expect_refused([&] { return strconcat(long_.get(), second.s); });
    }
}

// The mapped string as the first argument: see above why that is safe.
TEST_F(Oversize, StrjoinReturnsNull)
{
    for (const Second &second : seconds(2)) {
        SCOPED_TRACE(second.name);
        char *first = const_cast<char *>(long_.get());
        expect_refused([&] { return strjoin(first, second.s); });
    }
}

/* ---- Inputs at the edge of the contract -------------------------------- */

std::vector<BadInput> bad_inputs()
{
    static char unset; // stands for a result not yet stored
    return {
        null_result("strconcat NULL first",
                    [] { return strconcat(nullptr, "b"); }),
        null_result("strconcat NULL second",
                    [] { return strconcat("a", nullptr); }),
        null_result("strconcat both NULL",
                    [] { return strconcat(nullptr, nullptr); }),
        // strjoin: a NULL argument touches nothing
        null_result("strjoin NULL first does not start a new string",
                    [] { return strjoin(nullptr, "b"); }),
        {"strjoin NULL second leaves the first the caller's",
         [](BadInputReport &r) {
             HeapString first = heap_string("abc");
             char *s = &unset;
             r.calls = probe::watch([&] { s = strjoin(first.get(), nullptr); });
             r.ok = s == nullptr && std::strcmp(first.get(), "abc") == 0;
         }},
        null_result("strjoin both NULL",
                    [] { return strjoin(nullptr, nullptr); }),
        null_result("strchop NULL", [] { return strchop(nullptr); }),
        null_result("strchomp NULL", [] { return strchomp(nullptr); }),
    };
}

BAD_INPUT_TABLE(StringsBadInput, bad_inputs());

} // namespace
