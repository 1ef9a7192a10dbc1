// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// Many threads use every family of the interface at once, each on its own
// data, while all of them open, use and close one shared fixture plugin.
// The library keeps no state, so nothing here may race: the ThreadSanitizer
// build runs this executable and fails on any report. In the other builds
// it checks that the results stay right under concurrent use.
#include "support/env_guard.h"
#include "tobri.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int thread_count = 8;
constexpr int iterations = 2000;

using AnswerFn = int (*)(void);

// What one thread saw. Worker threads never call GoogleTest; the main
// thread checks these after joining.
struct Outcome {
    int failures = 0;
    std::string first;

    void check(bool ok, const std::string &what)
    {
        if (ok)
            return;
        if (failures++ == 0)
            first = what;
    }
};

std::vector<std::string> strings_of(char **v)
{
    std::vector<std::string> out;
    for (; v && *v; ++v)
        out.emplace_back(*v);
    return out;
}

int compare_ints(const void *item, const void *value)
{
    return *static_cast<const int *>(item) == *static_cast<const int *>(value)
               ? 0
               : 1;
}

void strings_round(const std::string &tag, Outcome &out)
{
    char *s = strconcat(tag.c_str(), "-x");
    out.check(s && tag + "-x" == s, "strconcat " + tag);
    if (!s)
        return;

    // The second string lies inside the block that strjoin resizes.
    std::string before = s;
    char *joined = strjoin(s, s + 1);
    out.check(joined && before + " " + before.substr(1) == joined,
              "strjoin " + tag);
    if (!joined) {
        mfree(s);
        return;
    }

    out.check(strchop(joined) == joined &&
                  before + " " + before.substr(1, before.size() - 2) == joined,
              "strchop " + tag);
    mfree(joined);

    char *padded = strconcat(tag.c_str(), " \t\n ");
    out.check(padded && strchomp(padded) == padded && tag == padded,
              "strchomp " + tag);
    mfree(padded);

    std::string line = tag + "::" + tag + "::::end::";
    char **pieces = strsplit(line.c_str(), "::");
    out.check(strings_of(pieces) ==
                  std::vector<std::string>{tag, tag, "end", ""},
              "strsplit " + tag);
    strfreev(pieces);

    int argc = -1;
    std::string cmd = "  \t prog --tag " + tag + "   -v";
    char **argv = create_cmdline_args(cmd.c_str(), &argc);
    out.check(argc == 4 && argv && argv[4] == nullptr &&
                  strings_of(argv) ==
                      std::vector<std::string>{"prog", "--tag", tag, "-v"},
              "create_cmdline_args " + tag);
    strfreev(argv);

    mfree(nullptr);
}

void list_round(int base, Outcome &out)
{
    int items[5] = {base, base + 1, base + 2, base + 3, base + 4};
    dlist *list = nullptr;
    for (int i = 2; i < 5; ++i)
        list = dlist_append(list, &items[i]);
    for (int i = 1; i >= 0; --i)
        list = dlist_prepend(list, &items[i]);

    int n = 0;
    bool in_order = true;
    for (dlist *node = list; node; node = dlist_next(node), ++n)
        in_order = in_order && node->data == &items[n];
    out.check(in_order && n == 5, "list order");
    dlist *last = dlist_last_node(list);
    out.check(last && last->data == &items[4], "dlist_last_node");
    dlist *found = dlist_find(list, &items[3]);
    out.check(found && found->data == &items[3], "dlist_find");
    int wanted = base + 2;
    dlist *custom = dlist_find_custom(list, &wanted, compare_ints);
    out.check(custom && custom->data == &items[2], "dlist_find_custom");

    list = dlist_delete_node(list, custom);
    out.check(dlist_find(list, &items[2]) == nullptr, "dlist_delete_node");
    while (list)
        list = dlist_delete_node(list, list);
}

void module_round(Outcome &out)
{
    void *handle = module_open(TOBRI_FIXTURE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    out.check(handle != nullptr, "module_open");
    if (!handle)
        return;
    void *answer = module_symbol(handle, "tobri_fixture_answer");
    out.check(answer && reinterpret_cast<AnswerFn>(
                            reinterpret_cast<uintptr_t>(answer))() == 42,
              "module_symbol");
    out.check(module_symbol(handle, "tobri_fixture_missing") == nullptr,
              "module_symbol of a missing name");
    out.check(module_close(handle) == 0, "module_close");
}

void worker(int id, Outcome &out)
{
    for (int i = 0; i < iterations; ++i) {
        std::string tag = "t" + std::to_string(id) + "i" + std::to_string(i);
        strings_round(tag, out);
        list_round(id * iterations + i, out);
        module_round(out);
        out.check(std::strcmp(__version__, "rexported") == 0, "__version__");
    }
}

TEST(Concurrency, EveryFamilyFromManyThreadsWithOneSharedPlugin)
{
    // module_open reports LD_LIBRARY_PATH on every call; unset, it opens
    // the fixture by its path without a word. Set before any thread runs.
    EnvGuard env("LD_LIBRARY_PATH", nullptr);

    std::vector<Outcome> outcomes(thread_count);
    std::vector<std::thread> threads;
    for (int id = 0; id < thread_count; ++id)
        threads.emplace_back(worker, id, std::ref(outcomes[size_t(id)]));
    for (std::thread &t : threads)
        t.join();

    for (int id = 0; id < thread_count; ++id) {
        const Outcome &o = outcomes[size_t(id)];
        EXPECT_EQ(o.failures, 0)
            << "thread " << id << ", first failure: " << o.first;
    }
}

} // namespace
