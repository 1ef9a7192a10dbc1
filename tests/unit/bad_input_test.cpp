// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// Inputs at the edge of each function's contract: NULL where it is
// accepted, an empty delimiter, a second string that lies inside the first.
// Each case states the result it must give and the blocks it may release;
// where the allocator can be observed, nothing else may be obtained or
// released. Leaks of blocks the call did obtain show under ASan and
// valgrind, which run this same table.
#include "support/alloc_probe.h"
#include "support/heap_string.h"
#include "support/test_name.h"
#include "tobri.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{

// What a case reports: whether the result is the defined one, the calls it
// saw, and the blocks it was entitled to release (nothing may be obtained).
struct Report {
    // Starts false, so a case that leaves early through a failed ASSERT_* still fails the table
    // test, which expects true.
    bool ok = false;
    std::vector<probe::Call> calls;
    // Filled by a case before its call, while the addresses still belong to live blocks. Compared
    // with the observed frees as a vector, so both order and count matter. Left empty, it demands
    // that nothing is released.
    std::vector<const void *> released;
};

// One row of the table. The label serves both as the printed value and, through test_name, as the
// test's name, so two labels must still differ once their spaces and punctuation have become '_'.
struct BadInput {
    const char *label;
    // Returns void because ASSERT_* may be used only in functions that return void. Such a failure
    // leaves just the lambda, and the result travels back through the Report.
    std::function<void(Report &)> run;
};

int calls_to_cmp = 0;
// Returns 0, the answer that means a match, so a stray call would both raise the counter and look
// like a find.
int count_cmp(const void *, const void *)
{
    ++calls_to_cmp;
    return 0;
}

std::vector<BadInput> bad_inputs()
{
    // Static because the lambdas run long after this function has returned, and because a lambda
    // without captures can still name a static. The cases use just the two addresses, as distinct
    // item pointers; the char values are not read.
    static char item_a, item_b;
    return {
        // strsplit and strfreev
        {"strsplit empty delimiter",
         [](Report &r) {
             char **v = nullptr;
             // watch hands back the allocator calls made while the inner lambda runs, so the
             // function's own result has to come out through the captured v.
             r.calls = probe::watch([&] { v = strsplit("a,b", ""); });
             r.ok = v == nullptr;
         }},
        {"strsplit empty input and empty delimiter",
         [](Report &r) {
             char **v = nullptr;
             r.calls = probe::watch([&] { v = strsplit("", ""); });
             r.ok = v == nullptr;
         }},
        {"strsplit NULL input",
         [](Report &r) {
             char **v = nullptr;
             r.calls = probe::watch([&] { v = strsplit(nullptr, ","); });
             r.ok = v == nullptr;
         }},
        {"strsplit NULL delimiter",
         [](Report &r) {
             char **v = nullptr;
             r.calls = probe::watch([&] { v = strsplit("a,b", nullptr); });
             r.ok = v == nullptr;
         }},
        {"strsplit both NULL",
         [](Report &r) {
             char **v = nullptr;
             r.calls = probe::watch([&] { v = strsplit(nullptr, nullptr); });
             r.ok = v == nullptr;
         }},
        {"strfreev NULL",
         [](Report &r) {
             r.calls = probe::watch([] { strfreev(nullptr); });
             r.ok = true;
         }},
        {"strfreev empty vector releases only the array",
         [](Report &r) {
             // Allocated before watch starts, so this malloc is not among the recorded calls,
             // where it would count as an obtained block.
             auto **v = static_cast<char **>(std::malloc(sizeof(char *)));
             ASSERT_NE(v, nullptr);
             // The sole slot is the terminator: there are no strings to free, and the array is the
             // one block that may go.
             v[0] = nullptr;
             r.released = {v};
             r.calls = probe::watch([&] { strfreev(v); });
             r.ok = true;
         }},
        // create_cmdline_args
        {"create_cmdline_args NULL line stores 0",
         [](Report &r) {
             // A value other than 0, so that the check of argc proves the call stored to it.
             int argc = 7;
             char **v = nullptr;
             r.calls =
                 probe::watch([&] { v = create_cmdline_args(nullptr, &argc); });
             r.ok = v == nullptr && argc == 0;
         }},
        // strconcat
        {"strconcat NULL first",
         [](Report &r) {
             char *s = nullptr;
             r.calls = probe::watch([&] { s = strconcat(nullptr, "b"); });
             r.ok = s == nullptr;
         }},
        {"strconcat NULL second",
         [](Report &r) {
             char *s = nullptr;
             r.calls = probe::watch([&] { s = strconcat("a", nullptr); });
             r.ok = s == nullptr;
         }},
        {"strconcat both NULL",
         [](Report &r) {
             char *s = nullptr;
             r.calls = probe::watch([&] { s = strconcat(nullptr, nullptr); });
             r.ok = s == nullptr;
         }},
        // strjoin: a NULL argument touches nothing
        {"strjoin NULL first does not start a new string",
         [](Report &r) {
             char *s = nullptr;
             r.calls = probe::watch([&] { s = strjoin(nullptr, "b"); });
             r.ok = s == nullptr;
         }},
        {"strjoin NULL second leaves the first the caller's",
         [](Report &r) {
             // The block stays owned by `first` across the call. Had strjoin resized or freed it,
             // the strcmp below would read a dead block and the owner would free it a second time.
             HeapString first = heap_string("abc");
             char *s = first.get();
             r.calls = probe::watch([&] { s = strjoin(first.get(), nullptr); });
             r.ok = s == nullptr && std::strcmp(first.get(), "abc") == 0;
         }},
        {"strjoin both NULL",
         [](Report &r) {
             char *s = nullptr;
             r.calls = probe::watch([&] { s = strjoin(nullptr, nullptr); });
             r.ok = s == nullptr;
         }},
        // in-place trimming
        {"strchop NULL",
         [](Report &r) {
             // Starts non-null so that the nullptr checked below can come only from the call.
             char *s = &item_a;
             r.calls = probe::watch([&] { s = strchop(nullptr); });
             r.ok = s == nullptr;
         }},
        {"strchomp NULL",
         [](Report &r) {
             char *s = &item_a;
             r.calls = probe::watch([&] { s = strchomp(nullptr); });
             r.ok = s == nullptr;
         }},
        // the list with a NULL list, node or function
        {"dlist_next NULL",
         [](Report &r) {
             dlist *n = nullptr;
             r.calls = probe::watch([&] { n = dlist_next(nullptr); });
             r.ok = n == nullptr;
         }},
        {"dlist_last_node NULL",
         [](Report &r) {
             dlist *n = nullptr;
             r.calls = probe::watch([&] { n = dlist_last_node(nullptr); });
             r.ok = n == nullptr;
         }},
        {"dlist_find in NULL, for an item and for NULL",
         [](Report &r) {
             dlist *n = nullptr, *m = nullptr;
             r.calls = probe::watch([&] {
                 n = dlist_find(nullptr, &item_a);
                 m = dlist_find(nullptr, nullptr);
             });
             r.ok = n == nullptr && m == nullptr;
         }},
        {"dlist_find_custom in NULL calls nothing",
         [](Report &r) {
             dlist *n = nullptr, *m = nullptr;
             // The counter is shared by the whole process, so it is cleared here in case the test
             // is run more than once.
             calls_to_cmp = 0;
             r.calls = probe::watch([&] {
                 n = dlist_find_custom(nullptr, &item_a, count_cmp);
                 // Covers a NULL list together with a NULL function, which must give the same
                 // result as the NULL list alone.
                 m = dlist_find_custom(nullptr, &item_a, nullptr);
             });
             r.ok = n == nullptr && m == nullptr && calls_to_cmp == 0;
         }},
        {"dlist_find_custom with NULL function finds nothing",
         [](Report &r) {
             // The node holds the very item searched for, so nullptr shows that the missing
             // function decides the result, without a fallback to comparing pointers. The node
             // lives on the stack and must not be freed.
             dlist node = {&item_a, nullptr};
             dlist *n = &node;
             r.calls = probe::watch(
                 [&] { n = dlist_find_custom(&node, &item_a, nullptr); });
             r.ok =
                 n == nullptr && node.data == &item_a && node.next == nullptr;
         }},
        {"dlist_delete_node NULL from NULL",
         [](Report &r) {
             // Gives n a non-null start, so the nullptr expected below has to be the call's
             // result.
             dlist sentinel = {nullptr, nullptr};
             dlist *n = &sentinel;
             r.calls =
                 probe::watch([&] { n = dlist_delete_node(nullptr, nullptr); });
             r.ok = n == nullptr;
         }},
        {"dlist_delete_node NULL from a list changes nothing",
         [](Report &r) {
             // Both nodes are on the stack, so a deletion that wrongly released one would hand
             // free a pointer malloc did not return. The checks then confirm that the head and
             // both links are as before.
             dlist second = {&item_b, nullptr};
             dlist first = {&item_a, &second};
             dlist *n = nullptr;
             r.calls =
                 probe::watch([&] { n = dlist_delete_node(&first, nullptr); });
             r.ok =
                 n == &first && first.next == &second && second.next == nullptr;
         }},
        {"dlist_delete_node from NULL releases the node",
         [](Report &r) {
             // Built before watch starts, so the node's own allocation stays out of the recorded
             // calls. The call under test takes the node over, and nothing here frees it
             // afterwards.
             dlist *node = dlist_prepend(nullptr, &item_a);
             ASSERT_NE(node, nullptr);
             dlist *n = node;
             r.released = {node};
             r.calls =
                 probe::watch([&] { n = dlist_delete_node(nullptr, node); });
             r.ok = n == nullptr;
         }},
        {"dlist_delete_node of a node not in the list releases it",
         [](Report &r) {
             dlist second = {&item_b, nullptr};
             dlist first = {&item_a, &second};
             // Carries the same item as `second`, so a deletion that matched nodes by data instead
             // of by address would unlink `second` and fail the link checks below.
             dlist *stray = dlist_prepend(nullptr, &item_b);
             ASSERT_NE(stray, nullptr);
             dlist *n = nullptr;
             r.released = {stray};
             r.calls =
                 probe::watch([&] { n = dlist_delete_node(&first, stray); });
             r.ok =
                 n == &first && first.next == &second && second.next == nullptr;
         }},
    };
}

// GoogleTest finds this by argument-dependent lookup and prints the label where it would otherwise
// dump the object's bytes.
void PrintTo(const BadInput &c, std::ostream *os)
{
    *os << c.label;
}

class BadInputTable : public ::testing::TestWithParam<BadInput>
{
};

// Runs one row, then judges its report: the result must be the defined one, the recorded calls
// must all be frees, and the freed addresses must equal the list the row declared.
TEST_P(BadInputTable, DefinedResultAndNothingElseAllocated)
{
    Report r;
    GetParam().run(r);
    EXPECT_TRUE(r.ok);
    std::vector<const void *> released;
    for (const probe::Call &call : r.calls) {
        // Not fatal, so the remaining calls are still examined and one run reports both obtained
        // blocks and wrong releases.
        EXPECT_EQ(call.op, probe::Op::Free) << "obtained a block";
        if (call.op == probe::Op::Free)
            released.push_back(call.in);
    }
    // Where the allocator cannot be observed, rows that declare a release would have nothing to
    // match, so the comparison is skipped and r.ok alone decides.
    if (probe::available()) {
        EXPECT_EQ(released, r.released);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputTable,
                         ::testing::ValuesIn(bad_inputs()),
                         [](const auto &test_info) {
                             return test_name(test_info.param.label);
                         });

// A second string that lies inside the first: the whole string, a tail of
// it, or its terminator. Under ASan and valgrind realloc always moves the
// block, so there these cases read the second string after the move.
struct Inside {
    // Copied to a heap block by each test, since strjoin resizes its first argument and a literal
    // cannot be resized.
    const char *first;
    // From 0 to strlen(first) inclusive. The upper end points at the terminator, which makes the
    // second string empty.
    size_t offset;
    // What strjoin must give: first, one space, then the tail at offset. For "abc" at offset 1
    // that is "abc bc". The strconcat test builds its own expectation, because no space goes in
    // there.
    const char *joined;
};

void PrintTo(const Inside &c, std::ostream *os)
{
    *os << '"' << c.first << "\" from offset " << c.offset;
}

class SecondInsideFirst : public ::testing::TestWithParam<Inside>
{
};

TEST_P(SecondInsideFirst, StrjoinReadsItAfterTheResize)
{
    const Inside &c = GetParam();
    // release() gives up ownership because a successful strjoin takes the block over; an owner
    // left in place would free it again.
    char *first = heap_string(c.first).release();
    ASSERT_NE(first, nullptr);
    char *out = nullptr;
    // After success `first` may dangle. Further down it serves just as an address to compare, and
    // the text is read through `out`.
    auto calls = probe::watch([&] { out = strjoin(first, first + c.offset); });
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, c.joined);
    if (probe::available()) {
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].op, probe::Op::Realloc);
        EXPECT_EQ(calls[0].in, first);
        // The new size is exact: "abc" joined with itself is 7 characters, so 8 bytes are
        // requested.
        EXPECT_EQ(calls[0].size, std::strlen(c.joined) + 1);
    }
    mfree(out);
}

TEST_P(SecondInsideFirst, StrconcatLeavesBothUnchanged)
{
    const Inside &c = GetParam();
    char *first = heap_string(c.first).release();
    ASSERT_NE(first, nullptr);
    // Unlike strjoin, this builds a separate block and leaves `first` with the caller, so both are
    // freed at the end.
    char *out = strconcat(first, first + c.offset);
    ASSERT_NE(out, nullptr);
    // Built from the literal, not from the heap copy, so damage to the copy cannot leak into the
    // expectation. Offset 1 of "abc" gives "abcbc".
    std::string want = std::string(c.first) + (c.first + c.offset);
    EXPECT_EQ(out, want);
    EXPECT_STREQ(first, c.first);
    mfree(out);
    mfree(first);
}

// Covers the whole string, a proper tail, the terminator, and an empty first string whose offset 0
// is already its terminator. The last two show that the space is added even when the second string
// is empty.
INSTANTIATE_TEST_SUITE_P(Cases, SecondInsideFirst,
                         ::testing::Values(Inside{"abc", 0, "abc abc"},
                                           Inside{"abc", 1, "abc bc"},
                                           Inside{"abc", 3, "abc "},
                                           Inside{"", 0, " "}));

// A delimiter that lies inside the input is only read, like the input.
TEST(StrsplitDelimiterInsideInput, SplitsAtItsTail)
{
    // A writable array, so a split that put terminators into its input would show in the
    // comparison at the end.
    char text[] = "a,b;,c;,";
    // Matches are at offsets 3 and 6, the second being the delimiter's own bytes. The comma at
    // offset 1 has no ';' before it and stays inside the first piece.
    char **v = strsplit(text, text + 6); // ";,"
    ASSERT_NE(v, nullptr);
    // Each slot is asserted non-null before the next is read, because a vector that ended early
    // would have no slots after its NULL.
    ASSERT_NE(v[0], nullptr);
    EXPECT_STREQ(v[0], "a,b");
    ASSERT_NE(v[1], nullptr);
    EXPECT_STREQ(v[1], "c");
    // The input ends in a delimiter, which yields a final empty piece ahead of the terminating
    // NULL in slot 3.
    ASSERT_NE(v[2], nullptr);
    EXPECT_STREQ(v[2], "");
    EXPECT_EQ(v[3], nullptr);
    EXPECT_STREQ(text, "a,b;,c;,");
    strfreev(v);
}

} // namespace
