// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// Whitespace follows the calling thread's locale (uselocale), not the
// process-wide one: strchomp and create_cmdline_args in a locale where
// bytes 0x85, 0xA0 and 0xFF are whitespace, built for the tests with
// localedef. 0xFF still never is: taken as a signed char it reaches
// isspace() as -1, which is EOF.
#include "support/env_guard.h"
#include "support/string_vector.h"
#include "tobri.h"

#include <gtest/gtest.h>

#include <ctype.h>
#include <locale.h>
#include <stdio.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr char locale_name[] = "tobri_highspace";

// Makes `loc` the calling thread's locale for a scope.
class ThreadLocale
{
  public:
    explicit ThreadLocale(locale_t loc) : old_(uselocale(loc)) {}
    ~ThreadLocale()
    {
        uselocale(old_);
    }
    ThreadLocale(const ThreadLocale &) = delete;
    ThreadLocale &operator=(const ThreadLocale &) = delete;

  private:
    locale_t old_;
};

std::string chomped(std::string s)
{
    strchomp(s.data());
    return s.c_str();
}

std::vector<std::string> args_of(const char *line, int *argc)
{
    char **argv = create_cmdline_args(line, argc);
    std::vector<std::string> out = strvec::strings(argv);
    strfreev(argv);
    return out;
}

class HighSpaceLocale : public testing::Test
{
  protected:
    void SetUp() override
    {
        {
            EnvGuard path("LOCPATH", TOBRI_LOCALE_DIR);
            loc_ = newlocale(LC_CTYPE_MASK, locale_name, locale_t(nullptr));
        }
#if defined(TOBRI_LOCALE_BUILT)
        // Built at configure time, so it must load: a locale in the wrong
        // byte order, for one, does not.
        ASSERT_NE(loc_, locale_t(nullptr))
            << locale_name << " was built in " << TOBRI_LOCALE_DIR
            << " but does not load";
#endif
        if (!loc_)
            GTEST_SKIP() << "no locale here counts a byte from 0x80 up as "
                            "whitespace: "
                         << locale_name << " was not built in "
                         << TOBRI_LOCALE_DIR
                         << " (localedef missing or failed at configure "
                            "time); C, POSIX and C.UTF-8 count no such byte";
        ThreadLocale in(loc_);
        ASSERT_NE(isspace(static_cast<signed char>('\xa0')), 0)
            << locale_name << " does not count 0xA0 as whitespace";
        ASSERT_NE(isspace(0xff), 0)
            << locale_name << " does not count 0xFF as whitespace";
        ASSERT_EQ(isspace(EOF), 0);
    }

    void TearDown() override
    {
        if (loc_)
            freelocale(loc_);
    }

    locale_t loc_ = locale_t(nullptr);
};

// A text, and what it becomes in the test locale and in the process-wide
// POSIX locale.
struct ChompCase {
    const char *name;
    const char *text;
    const char *in_locale;
    const char *in_posix;
};

const ChompCase chomp_cases[] = {
    {"HighSpaces", "a b\x85 \xa0 ", "a b", "a b\x85 \xa0"},
    {"TrailingFF", "a\xff", "a\xff", "a\xff"},
    {"StopsAtFF", "a\xff\xa0 ", "a\xff", "a\xff\xa0"},
    {"OnlyFF", "\xff", "\xff", "\xff"},
};

TEST_F(HighSpaceLocale, StrchompStopsOrNotByThreadLocale)
{
    for (const ChompCase &c : chomp_cases) {
        SCOPED_TRACE(c.name);
        {
            ThreadLocale in(loc_);
            EXPECT_EQ(chomped(c.text), c.in_locale);
        }
        EXPECT_EQ(chomped(c.text), c.in_posix);
    }
}

// A line, and its words in the test locale and in the POSIX locale. Only
// the leading run is skipped by the locale; words are still separated by
// the space byte alone.
struct LineCase {
    const char *name;
    const char *line;
    std::vector<std::string> in_locale;
    std::vector<std::string> in_posix;
};

const LineCase line_cases[] = {
    {"LeadingHighSpaces",
     "\xa0\x85 prog\xa0-v x",
     {"prog\xa0-v", "x"},
     {"\xa0\x85", "prog\xa0-v", "x"}},
    {"LeadingFF", "\xff prog", {"\xff", "prog"}, {"\xff", "prog"}},
    {"FFEndsLeadingRun",
     "\xa0\xff\xa0 x",
     {"\xff\xa0", "x"},
     {"\xa0\xff\xa0", "x"}},
};

TEST_F(HighSpaceLocale, CmdlineSkipsLeadingHighBytesByThreadLocale)
{
    for (const LineCase &c : line_cases) {
        SCOPED_TRACE(c.name);
        int argc = -1;
        {
            ThreadLocale in(loc_);
            EXPECT_EQ(args_of(c.line, &argc), c.in_locale);
            EXPECT_EQ(argc, int(c.in_locale.size()));
        }
        EXPECT_EQ(args_of(c.line, &argc), c.in_posix);
        EXPECT_EQ(argc, int(c.in_posix.size()));
    }
}

TEST_F(HighSpaceLocale, OtherThreadKeepsItsOwnLocale)
{
    const std::string text = "word\xa0";
    ThreadLocale in(loc_);
    std::string elsewhere;
    std::thread other([&] { elsewhere = chomped(text); });
    other.join();
    EXPECT_EQ(elsewhere, text);
    EXPECT_EQ(chomped(text), "word");
}

} // namespace
