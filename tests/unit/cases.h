/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
/* The cases of splitting, command lines and the string functions, as plain
 * C tables: the GoogleTest suites and the musl runner both loop over them,
 * so that the two builds test the same inputs. */
#ifndef TOBRI_TEST_CASES_H
#define TOBRI_TEST_CASES_H

#include <stddef.h>

#define CASE_COUNT(table) (sizeof(table) / sizeof((table)[0]))

/* Room for the pieces or words of a case, and the NULL after them. */
#define CASE_MAX_STRINGS 5

/* ---- String building and trimming -------------------------------------- */

/* strconcat(a, b) is a followed by b. */
struct concat_case {
    const char *a;
    const char *b;
};

static const struct concat_case concat_cases[] = {
    {"foo", "bar"},         {"", "bar"},      {"foo", ""}, {"", ""},
    {"\xe9t\xe9", " \xa0"}, {"a b\n", "\tc"},
};

/* strjoin(first, second) is first, a space and second. */
struct join_case {
    const char *first;
    const char *second;
    size_t block; /* bytes of the first string's block; 0 for exact */
};

static const struct join_case join_cases[] = {
    {"foo", "bar", 0},
    {"", "bar", 0},
    {"foo", "", 0},
    {"", "", 0},
    {"a b", "c d", 0},
    /* A block already large enough is still resized to the exact size. */
    {"foo", "bar", 64},
};

/* An edit in place: afterwards the string reads `kept`, and every byte
 * from there to the old terminator is 0. */
struct edit_case {
    const char *name;
    const char *before;
    const char *kept;
};

static const struct edit_case chop_cases[] = {
    {"Word", "abc", "ab"},
    {"OneByte", "a", ""},
    {"Empty", "", ""},
    {"NewlineIsJustAByte", "ab\n", "ab"},
    {"OnlyOneOfCrLf", "a\r\n", "a\r"},
    {"ByteNotCharacter", "\xc3\xa9", "\xc3"},
};

static const struct edit_case chomp_cases[] = {
    {"EverySpaceByte", "x \t\n\v\f\r", "x"},
    {"LeadingStays", "  abc", "  abc"},
    {"InnerStays", "a b\tc", "a b\tc"},
    {"StopsAtNonSpace", "a \tb \n", "a \tb"},
    {"AllWhitespace", " \t ", ""},
    {"OneSpace", " ", ""},
    {"OneNewline", "\n", ""},
    {"Empty", "", ""},
    {"Nothing", "abc", "abc"},
    /* In the POSIX locale no byte from 0x80 up is whitespace. */
    {"TrailingNel", "a \x85", "a \x85"},
    {"TrailingNbsp", "a\xa0", "a\xa0"},
    {"SpaceAfterHighByte", "a\xa0 ", "a\xa0"},
    {"TrailingFF", "a\xff", "a\xff"},
};

/* ---- String splitting and string vectors ------------------------------- */

struct split_case {
    const char *name;
    const char *input;
    const char *delim;
    const char *pieces[CASE_MAX_STRINGS]; /* up to a NULL */
};

static const struct split_case split_cases[] = {
    {"Plain", "a,b,c", ",", {"a", "b", "c", NULL}},
    {"EmptyInput", "", ",", {"", NULL}},
    {"NoDelimiter", "abc", ",", {"abc", NULL}},
    {"InnerRunSeparatesOnce", "a,,b", ",", {"a", "b", NULL}},
    {"LeadingDelimiter", ",a", ",", {"", "a", NULL}},
    {"LeadingRun", ",,a", ",", {"", "a", NULL}},
    {"TrailingDelimiter", "a,", ",", {"a", "", NULL}},
    {"TrailingRun", "a,,", ",", {"a", "", NULL}},
    {"OnlyDelimiter", ",", ",", {"", "", NULL}},
    {"OnlyRun", ",,,", ",", {"", "", NULL}},
    {"BothEnds", ",a,", ",", {"", "a", "", NULL}},
    {"WholeDelimiterOnly", "a, b,c", ", ", {"a", "b,c", NULL}},
    {"RunOfLongDelimiter", "a, , b", ", ", {"a", "b", NULL}},
    {"DoubleColon", "a:b::c", "::", {"a:b", "c", NULL}},
    {"NoOverlapOdd", "aaa", "aa", {"", "a", NULL}},
    {"NoOverlapEven", "aaaa", "aa", {"", "", NULL}},
    {"NoOverlapInside", "xaaay", "aa", {"x", "ay", NULL}},
    {"OverlapRunOdd", "aaaaa", "aa", {"", "a", NULL}},
    {"OverlapThreeBytes", "ababa", "aba", {"", "ba", NULL}},
    {"OverlapThenNearMiss", "xabababy", "aba", {"x", "baby", NULL}},
    {"OnlyDelimiterCopies", "abababab", "ab", {"", "", NULL}},
    {"DelimiterLongerThanInput", "ab", "abc", {"ab", NULL}},
    {"PartialDelimiterAtEnd", "a:", "::", {"a:", NULL}},
    {"PartialDelimiterAfterMatch", "a::b:", "::", {"a", "b:", NULL}},
    {"CaseIsExact", "aXb", "x", {"aXb", NULL}},
    {"HighByteDelimiter",
     "a\xff"
     "b\xff\xff"
     "c",
     "\xff",
     {"a", "b", "c", NULL}},
    {"HighBytesInPieces", "\xe9t\xe9 \xa0", " ", {"\xe9t\xe9", "\xa0", NULL}},
};

/* ---- Command-line argument vectors ------------------------------------- */

struct cmdline_case {
    const char *name;
    const char *line;
    const char *words[CASE_MAX_STRINGS]; /* up to a NULL; argc counts them */
};

static const struct cmdline_case cmdline_cases[] = {
    {"Words", "prog -v file", {"prog", "-v", "file", NULL}},
    {"LeadingAndInnerSpaceRuns", "  prog   -v", {"prog", "-v", NULL}},
    {"LeadingTab", "\tprog", {"prog", NULL}},
    {"LeadingNewline", "\nprog", {"prog", NULL}},
    {"LeadingVerticalTab", "\vprog", {"prog", NULL}},
    {"LeadingFormFeed", "\fprog", {"prog", NULL}},
    {"LeadingCarriageReturn", "\rprog", {"prog", NULL}},
    {"LeadingMix", " \t\n\v\f\r prog -v", {"prog", "-v", NULL}},
    {"Empty", "", {"", NULL}},
    {"OnlyWhitespace", " \t\r\n ", {"", NULL}},
    {"OneWord", "prog", {"prog", NULL}},
    {"TrailingSpace", "prog -v ", {"prog", "-v", "", NULL}},
    {"TrailingSpaceRun", "prog -v   ", {"prog", "-v", "", NULL}},
    {"TabDoesNotSeparate", "a\tb", {"a\tb", NULL}},
    {"SpaceThenTab", "a \tb", {"a", "\tb", NULL}},
    {"TabThenSpace", "a\t b", {"a\t", "b", NULL}},
    {"TrailingNewlineStays", "prog -v\n", {"prog", "-v\n", NULL}},
    {"QuotesDoNotGroup", "\"a b\"", {"\"a", "b\"", NULL}},
    {"BackslashDoesNotEscape", "a\\ b", {"a\\", "b", NULL}},
    /* In the POSIX locale no byte from 0x80 up is whitespace. */
    {"LeadingNelIsNoSpace", "\x85prog", {"\x85prog", NULL}},
    {"LeadingNbspIsNoSpace", "\xa0 prog", {"\xa0", "prog", NULL}},
};

#endif
