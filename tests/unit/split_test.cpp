// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// strsplit and strfreev: the tests of every split case (the cases of the
// search are in split_search_test.cpp), the cases of the shared C table,
// and the inputs at the edge of the contract.
#include "split_fixture.h"
#include "support/bad_input.h"
#include "support/long_string.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

TEST_P(Split, PiecesAtExactSizes)
{
    const SplitCase &c = GetParam();
    char **v = split_copies();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(strvec::strings(v), c.pieces);
    EXPECT_EQ(v[c.pieces.size()], nullptr);
    if (probe::available()) {
        EXPECT_TRUE(strvec::built_exactly(calls_, v, c.pieces));
    }
    strfreev(v);
}

TEST_P(Split, AtPageEnds)
{
    const SplitCase &c = GetParam();
    PageEndString input(c.input);
    PageEndString delim(c.delim);
    ASSERT_NE(input.get(), nullptr);
    ASSERT_NE(delim.get(), nullptr);
    char **v = strsplit(input.get(), delim.get());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(strvec::strings(v), c.pieces);
    strfreev(v);
}

// Every allocation point of every case fails once: NULL, and each block
// obtained before it released, the pieces in slot order and the array last.
TEST_P(Split, FailureAtEveryAllocationUnwinds)
{
    REQUIRE_PROBE();
    const SplitCase &c = GetParam();
    // Every request where there are few; where there are thousands, the
    // first and last 32 and 64 between them: each failure makes a whole
    // split, so failing all of them would be quadratic in the pieces.
    const size_t requests = c.pieces.size() + 1;
    const size_t step = requests <= 128 ? 1 : requests / 64;
    for (size_t fail_at = 1; fail_at <= requests;
         fail_at += (fail_at < 32 || fail_at + 32 >= requests) ? 1 : step) {
        SCOPED_TRACE("failing request " + std::to_string(fail_at));
        char **v = split_copies(fail_at);
        EXPECT_EQ(v, nullptr);
        EXPECT_TRUE(strvec::unwound_exactly(calls_, fail_at, c.pieces));
        if (v)
            strfreev(v);
    }
}

namespace
{

std::vector<SplitCase> table_cases()
{
    std::vector<SplitCase> out;
    for (const split_case &c : split_cases)
        out.push_back(split_case_of(c));
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, Split, testing::ValuesIn(table_cases()),
                         split_case_name);

std::vector<BadInput> bad_inputs()
{
    return {
        {"strsplit empty delimiter",
         [](BadInputReport &r) {
             char **v = nullptr;
             r.calls = probe::watch([&] { v = strsplit("a,b", ""); });
             r.ok = v == nullptr;
         }},
        {"strsplit empty input and empty delimiter",
         [](BadInputReport &r) {
             char **v = nullptr;
             r.calls = probe::watch([&] { v = strsplit("", ""); });
             r.ok = v == nullptr;
         }},
        {"strsplit NULL input",
         [](BadInputReport &r) {
             char **v = nullptr;
             r.calls = probe::watch([&] { v = strsplit(nullptr, ","); });
             r.ok = v == nullptr;
         }},
        {"strsplit NULL delimiter",
         [](BadInputReport &r) {
             char **v = nullptr;
             r.calls = probe::watch([&] { v = strsplit("a,b", nullptr); });
             r.ok = v == nullptr;
         }},
        {"strsplit both NULL",
         [](BadInputReport &r) {
             char **v = nullptr;
             r.calls = probe::watch([&] { v = strsplit(nullptr, nullptr); });
             r.ok = v == nullptr;
         }},
        {"strfreev NULL",
         [](BadInputReport &r) {
             r.calls = probe::watch([] { strfreev(nullptr); });
             r.ok = true;
         }},
        {"strfreev empty vector releases only the array",
         [](BadInputReport &r) {
             auto **v = static_cast<char **>(std::malloc(sizeof(char *)));
             ASSERT_NE(v, nullptr);
             v[0] = nullptr;
             r.released = {v};
             r.calls = probe::watch([&] { strfreev(v); });
             r.ok = true;
         }},
    };
}

BAD_INPUT_TABLE(SplitBadInput, bad_inputs());

// A delimiter that lies inside the input is only read, like the input.
TEST(StrsplitDelimiterInsideInput, SplitsAtItsTail)
{
    char text[] = "a,b;,c;,";
    char **v = strsplit(text, text + 6); // ";,"
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(strvec::strings(v), (std::vector<std::string>{"a,b", "c", ""}));
    EXPECT_STREQ(text, "a,b;,c;,");
    strfreev(v);
}

#if defined(__SANITIZE_ADDRESS__)
#define SPLIT_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SPLIT_TEST_ASAN 1
#endif
#endif

// Whether AddressSanitizer checks each string call's argument to its
// terminator, as the asan presets make it (strict_string_checks=1 in
// ASAN_OPTIONS, the last setting of the name winning).
bool strict_string_checks()
{
    bool strict = false;
#ifdef SPLIT_TEST_ASAN
    const char *options = std::getenv("ASAN_OPTIONS");
    std::string all = options ? options : "";
    const std::string name = "strict_string_checks=";
    size_t at = 0;
    while ((at = all.find(name, at)) != std::string::npos) {
        if (at == 0 || std::strchr(":, \t\n", all[at - 1])) {
            std::string value = all.substr(at + name.size());
            value = value.substr(0, value.find_first_of(":, \t\n"));
            strict = value == "1" || value == "true" || value == "yes";
        }
        at += name.size();
    }
#endif
    return strict;
}

// An input of so many pieces that the array's size, one slot per piece
// and the closing NULL, does not fit size_t, by the least: NULL, and the
// allocator never asked. A faulty check asks for the wrapped size, and the
// first request fails (the probe makes it), so nothing is written to a
// block too small. Only a 32-bit process can hold such an input. Its 2^30
// separations take seconds natively; under qemu-user far longer than the
// rest of the suite together, and under ASan's strict string checks, which
// read the rest of the input at every search, for years.
TEST(StrsplitOversize, ArrayThatDoesNotFitReturnsNull)
{
    const size_t separations = SIZE_MAX / sizeof(char *) - 1;
    LongString input(2 * separations, "a,");
    if (!input)
        GTEST_SKIP() << input.why_not();
#ifdef TOBRI_TEST_EMULATOR
    GTEST_SKIP() << "under " TOBRI_TEST_EMULATOR " the 2^30 separations "
                    "take far longer than the rest of the suite; the "
                    "natively run 32-bit variants run this";
#endif
    if (strict_string_checks())
        GTEST_SKIP() << "ASan's strict_string_checks reads the rest of the "
                        "input at each of the 2^30 searches";
    REQUIRE_PROBE();
    probe::AllocScope scope(1);
    char **v = strsplit(input.get(), ",");
    scope.stop();
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(scope.requests(), 0u) << "a size that wrapped was asked for";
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
    char **gap = host_vector({"a", nullptr, "b"});
    char *after_gap = gap[2];
    std::vector<void *> expected = {gap[0], gap};

    auto calls = probe::watch([&] { strfreev(gap); });

    if (probe::available()) {
        EXPECT_EQ(probe::freed(calls), expected);
    }
    std::free(after_gap); // a second release of it would show
}

} // namespace
