// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// Calls from one library function to another go through the exported
// symbol: this executable defines mfree, strfreev and strsplit itself,
// counts every call the library makes to them, and forwards each call to
// the library's own definition.
#include "support/alloc_probe.h"
#include "tobri.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace
{

struct Seen {
    std::vector<void *> mfree;
    std::vector<char **> strfreev;
    std::vector<std::string> strsplit; // "input|delim"
};

Seen seen;

template <typename Fn>
Fn next_definition(const char *name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Clears the record. Room is reserved so that recording a call makes no
// allocation of its own while the allocator is observed (the strings
// recorded are short enough to stay inside std::string).
void forget()
{
    seen = Seen{};
    seen.mfree.reserve(64);
    seen.strfreev.reserve(64);
    seen.strsplit.reserve(64);
}

} // namespace

extern "C" void mfree(void *ptr)
{
    static auto real = next_definition<void (*)(void *)>("mfree");
    seen.mfree.push_back(ptr);
    real(ptr);
}

extern "C" void strfreev(char **v)
{
    static auto real = next_definition<void (*)(char **)>("strfreev");
    seen.strfreev.push_back(v);
    real(v);
}

extern "C" char **strsplit(const char *s, const char *delim)
{
    static auto real =
        next_definition<char **(*)(const char *, const char *)>("strsplit");
    seen.strsplit.push_back(std::string(s ? s : "(null)") + "|" +
                            (delim ? delim : "(null)"));
    return real(s, delim);
}

namespace
{

TEST(Interpose, StrfreevReleasesThroughMfree)
{
    char **v = strsplit("a,b", ",");
    ASSERT_NE(v, nullptr);
    std::vector<void *> expected = {v[0], v[1], v};
    forget();
    strfreev(v);
    EXPECT_EQ(seen.mfree, expected);
}

TEST(Interpose, DeleteNodeReleasesThroughMfree)
{
    int item = 0;
    for (bool in_list : {true, false}) {
        dlist *node = dlist_prepend(nullptr, &item);
        ASSERT_NE(node, nullptr);
        forget();
        dlist *rest = dlist_delete_node(in_list ? node : nullptr, node);
        EXPECT_EQ(rest, nullptr);
        ASSERT_EQ(seen.mfree.size(), 1u);
        EXPECT_EQ(seen.mfree[0], node);
    }
}

TEST(Interpose, CmdlineSplitsThroughStrsplit)
{
    int argc = -1;
    forget();
    char **argv = create_cmdline_args(" \t prog  -v", &argc);
    ASSERT_NE(argv, nullptr);
    EXPECT_EQ(argc, 2);
    EXPECT_EQ(seen.strsplit, std::vector<std::string>{"prog  -v| "});
    EXPECT_TRUE(seen.strfreev.empty());
    strfreev(argv);
}

TEST(Interpose, FailedSplitGivesItsVectorBackThroughStrfreev)
{
    REQUIRE_PROBE();
    for (size_t fail_at = 2; fail_at <= 4; ++fail_at) {
        SCOPED_TRACE("failing request " + std::to_string(fail_at));
        forget();
        probe::AllocScope scope(fail_at);
        char **v = strsplit("a,b,c", ",");
        scope.stop();
        EXPECT_EQ(v, nullptr);
        // The array is the first block that the split obtains.
        void *array = nullptr;
        for (const probe::Call &call : scope.calls()) {
            if (call.op == probe::Op::Malloc && call.out) {
                array = call.out;
                break;
            }
        }
        ASSERT_NE(array, nullptr);
        ASSERT_EQ(seen.strfreev.size(), 1u);
        EXPECT_EQ(static_cast<void *>(seen.strfreev[0]), array);
        // The pieces obtained before the failure, then the array.
        EXPECT_EQ(seen.mfree.size(), fail_at - 1);
    }
}

TEST(Interpose, OtherFunctionsCallNoLibraryFunction)
{
    forget();
    char *s = strconcat("ab", "  ");
    ASSERT_NE(s, nullptr);
    s = strjoin(s, "cd");
    ASSERT_NE(s, nullptr);
    strchomp(s);
    strchop(s);
    dlist *list = dlist_append(nullptr, s);
    list = dlist_prepend(list, nullptr);
    dlist_find(list, s);
    dlist_last_node(list);
    dlist_next(list);
    EXPECT_TRUE(seen.mfree.empty());
    EXPECT_TRUE(seen.strfreev.empty());
    EXPECT_TRUE(seen.strsplit.empty());
    while (list)
        list = dlist_delete_node(list, list);
    free(s);
}

} // namespace
