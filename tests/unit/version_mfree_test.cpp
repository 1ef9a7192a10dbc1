// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// The library frame: the version record and mfree.
#include "support/alloc_probe.h"
#include "support/bad_input.h"
#include "tobri.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The permissions ("rw-p", "r--p", ...) of the mapping that holds addr.
std::string mapping_perms(const void *addr)
{
    std::FILE *maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return {};
    auto where = reinterpret_cast<uintptr_t>(addr);
    char line[4096];
    std::string perms;
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long lo = 0, hi = 0;
        char p[5] = {};
        if (std::sscanf(line, "%lx-%lx %4s", &lo, &hi, p) == 3 && where >= lo &&
            where < hi) {
            perms = p;
            break;
        }
    }
    std::fclose(maps);
    return perms;
}

TEST(Version, ReadsRexported)
{
    ASSERT_NE(__version__, nullptr);
    EXPECT_STREQ(__version__, "rexported");
}

TEST(Version, WritablePointerToReadOnlyText)
{
    std::string pointer_perms = mapping_perms(&__version__);
    std::string text_perms = mapping_perms(__version__);
    ASSERT_EQ(pointer_perms.size(), 4u);
    ASSERT_EQ(text_perms.size(), 4u);
    // The pointer may sit in the executable's copy after a copy
    // relocation; either way it is writable data.
    EXPECT_EQ(pointer_perms[1], 'w') << pointer_perms;
    EXPECT_EQ(text_perms[1], '-') << text_perms;
}

TEST(Mfree, ReleasesHostBlockThroughFree)
{
    REQUIRE_PROBE();
    void *block = std::malloc(32);
    ASSERT_NE(block, nullptr);
    probe::AllocScope scope;
    mfree(block);
    scope.stop();
    auto calls = scope.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, probe::Op::Free);
    EXPECT_EQ(calls[0].in, block);
}

std::vector<BadInput> bad_inputs()
{
    return {
        {"mfree NULL calls nothing",
         [](BadInputReport &r) {
             r.calls = probe::watch([] { mfree(nullptr); });
             r.ok = true;
         }},
    };
}

BAD_INPUT_TABLE(FrameBadInput, bad_inputs());

} // namespace
