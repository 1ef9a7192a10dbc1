// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// strsplit's search on the inputs that take it down its rarer paths: more
// separations than the counting pass remembers, false candidates (bytes
// that begin like the delimiter and then differ) that agree with it on
// two bytes or more, up to the input's terminator, delimiters longer than
// the input, the search by a later byte of the delimiter where its first
// is common, and the hand-over to a search over the whole rest, at a false
// candidate right behind a separation or right before an occurrence. The
// tests are split_test.cpp's.
#include "split_fixture.h"

#include <string>
#include <vector>

namespace
{

// Inputs with more separations than the counting pass remembers (a few
// hundred), so that the filling pass has to find the later ones again, and
// inputs full of false candidates, bytes that begin the delimiter without
// it following, so that a pass gives the search by the first byte up and
// searches on with strstr.
std::vector<SplitCase> long_cases()
{
    static const std::string commas = repeated("x,", 2000);
    static const std::string lone_first = repeated("a<<->", 1500);
    static const std::string runs = repeated("ab::::", 1200) + "z";
    static const std::string near_misses = repeated("yaabz", 1200);
    static const std::string doubled_first = repeated("aab", 1200);
    // Each occurrence of a x 8 + b follows 32 more a, each a false
    // candidate agreeing with the delimiter for 7 bytes.
    static const std::string false_runs =
        repeated(repeated("a", 40) + "b", 600);
    static const std::string a_delim = repeated("a", 64) + "b";
    static const std::string false_head =
        repeated("a", 5000) + "b" + repeated("a", 3000) + a_delim + a_delim;
    static const std::string ab_head = repeated("ab", 3000) + "c" +
                                       repeated("ab", 200) + "x" +
                                       repeated("ab", 100) + "c";
    static const std::string ab_delim = repeated("ab", 100) + "c";
    static const std::string alternating =
        repeated("<x", 3000) + "<->" + repeated("<x", 1000) + "<-" + "<->";
    return {
        {"ManyOneByte", commas, ",", pieces("x", 2000, "")},
        // The delimiter's first byte also stands alone before each match.
        {"ManyWithLoneFirstByte", lone_first, "<->", pieces("a<", 1500, "")},
        {"ManyRuns", runs, "::", pieces("ab", 1200, "z")},
        // Near misses of the delimiter, before and after the remembered
        // occurrences: the first a of aab is no occurrence.
        {"NearMissesPastRemembered", near_misses, "ab",
         [] {
             std::vector<std::string> out = pieces("zya", 1200, "z");
             out.front() = "ya";
             return out;
         }()},
        {"DoubledFirstBytePastRemembered", doubled_first, "ab",
         pieces("a", 1200, "")},
        {"FalseCandidatesPastRemembered", false_runs, "aaaaaaaab",
         pieces(repeated("a", 32), 600, "")},
        {"FalseCandidatesThenOccurrences",
         false_head,
         a_delim,
         {repeated("a", 4936), repeated("a", 3000), ""}},
        {"SelfOverlappingDelimiter",
         ab_head,
         ab_delim,
         {repeated("ab", 2900), repeated("ab", 200) + "x", ""}},
        {"EveryOtherByteFirst",
         alternating,
         "<->",
         {repeated("<x", 3000), repeated("<x", 1000) + "<-", ""}},
    };
}

// Delimiters of 100,000 bytes: longer than the input, standing only in
// part at its end, in runs, and full of false candidates.
std::vector<SplitCase> huge_delimiter_cases()
{
    static const std::string delim = "<" + repeated("a", 99999);
    static const std::string shorter = repeated("a", 50000);
    static const std::string partial = "x" + delim.substr(0, 99999);
    static const std::string runs = delim + "x" + delim + delim + "y" + partial;
    static const std::string only = delim + delim + delim;
    static const std::string a_delim = repeated("a", 99999) + "b";
    // Two false candidates of 99,999 bytes each exhaust what the search by
    // the first byte may spend; the occurrence is found by strstr.
    static const std::string a_input =
        repeated("a", 100009) + "b" + repeated("a", 1000);
    return {
        {"HugeLongerThanInput", shorter, delim, {shorter}},
        {"HugePartialAtEnd", partial, delim, {partial}},
        {"HugeInRuns", runs, delim, {"", "x", "y" + partial}},
        {"HugeOnlyCopies", only, delim, {"", ""}},
        {"HugeFalseCandidates",
         a_input,
         a_delim,
         {repeated("a", 10), repeated("a", 1000)}},
    };
}

INSTANTIATE_TEST_SUITE_P(Long, Split, testing::ValuesIn(long_cases()),
                         split_case_name);

INSTANTIATE_TEST_SUITE_P(HugeDelimiter, Split,
                         testing::ValuesIn(huge_delimiter_cases()),
                         split_case_name);

// A delimiter of 300 bytes, which the search compares in blocks after its
// first bytes: inputs that end inside a block, near misses that differ in
// each block or only in the last byte, and copies in a run and at the end.
// Its first byte stands nowhere else, so that each near miss is one false
// candidate and the search compares them all itself.
std::vector<SplitCase> block_cases()
{
    static const std::string delim = [] {
        std::string d = "<";
        for (size_t i = 1; i < 300; ++i)
            d.push_back(char('a' + (i * 7 + i / 26) % 26));
        return d;
    }();
    auto changed = [](size_t at) {
        std::string miss = delim;
        miss[at] = '#';
        return miss;
    };
    static const std::string in_first = "x" + delim.substr(0, 40);
    static const std::string in_last = "x" + delim.substr(0, 299);
    static const std::string misses =
        changed(20) + changed(100) + changed(250) + changed(299) + delim + "y";
    static const std::string at_end = "a" + delim;
    static const std::string run = delim + delim + "m" + delim;
    return {
        {"BlocksInputEndsInFirstBlock", in_first, delim, {in_first}},
        {"BlocksInputEndsInLastBlock", in_last, delim, {in_last}},
        {"BlocksNearMissInEachBlock",
         misses,
         delim,
         {changed(20) + changed(100) + changed(250) + changed(299), "y"}},
        {"BlocksOccurrenceAtEnd", at_end, delim, {"a", ""}},
        {"BlocksRunAndCopy", run, delim, {"", "m", ""}},
    };
}

INSTANTIATE_TEST_SUITE_P(Blocks, Split, testing::ValuesIn(block_cases()),
                         split_case_name);

// More separations than the counting pass could remember for the filling
// pass (a few hundred today), so that what follows them is searched by
// both passes: 1100 x "p" + delim, as an input's head.
constexpr size_t head_separations = 1100;

std::string head(const std::string &delim)
{
    return repeated("p" + delim, head_separations);
}

// The same case behind head(), whose separation the case's input must not
// continue: head_separations pieces "p" come first.
SplitCase behind_head(const SplitCase &c)
{
    SplitCase out{c.name + "PastHead", head(c.delim) + c.input, c.delim,
                  std::vector<std::string>(head_separations, "p")};
    out.pieces.insert(out.pieces.end(), c.pieces.begin(), c.pieces.end());
    return out;
}

// False candidates that agree with the delimiter on `agree` bytes, for
// delimiters a^agree + b (the difference at the delimiter's last byte) and
// a^agree + b + c^16 (the difference inside it). Each run a^agree + c holds
// candidates agreeing on agree, agree - 1, ... 1 bytes; `runs` of them
// come before an occurrence, and the input ends in a^agree, candidates
// whose agreement runs into the terminator.
std::vector<SplitCase> agreeing_cases()
{
    std::vector<SplitCase> out;
    const size_t agreements[] = {2,   3,   7,    8,    9,    15,  16,  17,
                                 31,  32,  33,   63,   64,   65,  127, 255,
                                 256, 257, 1023, 4095, 4096, 4097};
    for (size_t agree : agreements) {
        const std::string run = std::string(agree, 'a');
        const size_t runs = agree <= 64 ? 200 : 12;
        for (bool inner : {false, true}) {
            const std::string delim =
                run + "b" + (inner ? std::string(16, 'c') : "");
            const std::string misses = repeated(run + "c", runs);
            SplitCase c{"Agree" + std::to_string(agree) +
                            (inner ? "DiffersInside" : "DiffersAtEnd"),
                        misses + delim + "z" + delim + run,
                        delim,
                        {misses, "z", run}};
            out.push_back(c);
            if (agree <= 64)
                out.push_back(behind_head(c));
        }
    }
    return out;
}

// Separations followed by a partial copy of the delimiter, agreeing on
// two bytes or more: the separation ends before it, in the middle of the
// input and at its very end.
std::vector<SplitCase> partial_after_separation_cases()
{
    std::vector<SplitCase> out = {
        {"PartialAfterSeparation", "xabcabzabcab", "abc", {"x", "abz", "ab"}},
        {"PartialAfterRun", "xabcabcabcabq", "abc", {"x", "abq"}},
        // No occurrence at all: every a agrees on up to 40 bytes.
        {"SelfOverlappingMissesOnly",
         "x" + repeated("ab", 41),
         repeated("ab", 20) + "c",
         {"x" + repeated("ab", 41)}},
    };
    const std::string delim = std::string(40, 'a') + "b";
    const std::string partial = std::string(39, 'a');
    out.push_back({"PartialAtEndAfterRun",
                   "x" + delim + delim + partial,
                   delim,
                   {"x", partial}});
    out.push_back({"PartialsBetweenRuns",
                   repeated("x" + delim + delim + partial + "y", 700), delim,
                   [&] {
                       std::vector<std::string> p =
                           pieces(partial + "yx", 699, partial + "y");
                       p.insert(p.begin(), "x");
                       return p;
                   }()});
    return out;
}

// A delimiter whose first and last bytes are equal (aab...a), and an input
// of units: the delimiter, then its bytes from the second to the one
// before last. The only false candidate of each unit is its first byte
// behind the separation; it agrees on one byte and costs more than the
// bytes between two of them, so that a search that hands over to another
// does it at one of these candidates. An occurrence starts one byte before
// each: a search that restarted there would find a copy of the delimiter
// that overlaps the separation before it.
std::vector<SplitCase> hand_over_cases()
{
    std::vector<SplitCase> out;
    for (const std::string middle : {"b", "bc", "bcd"}) {
        const std::string delim = "aa" + middle + "a";
        const std::string rest = delim.substr(1, delim.size() - 2);
        for (size_t units : {size_t(300), size_t(3000)}) {
            std::vector<std::string> p = pieces(rest, units, rest);
            p.front() = "";
            out.push_back(
                {"HandOverBehind_" + delim + "_x" + std::to_string(units),
                 repeated(delim + rest, units), delim, p});
        }
    }
    return out;
}

// Where a way has spent its budget, the next way resumes one byte behind
// the start of the false candidate that spent it, as an occurrence may
// begin right there. Each unit of these inputs is "a" + delimiter: a
// false candidate, then an occurrence one byte on; whichever candidate
// spends the budget, a search that resumes a byte late misses an
// occurrence. A delimiter of more than 16 bytes goes from the first byte
// straight to strstr. The short ones end in two copies of a byte that
// differs from their first, so that they go by that byte in between and
// its scan finds the false candidate (by the occurrence's byte before
// last) ahead of the occurrence. There are more units than the counting
// pass remembers, so that both passes hand over.
std::vector<SplitCase> resume_point_cases()
{
    std::vector<SplitCase> out;
    const std::string delims[] = {"abb", "abcc", "abcdefghijklmnoo",
                                  repeated("a", 16) + "b"};
    for (const std::string &delim : delims) {
        const size_t units = 1200;
        out.push_back({std::string(delim.size() > 16 ? "ResumeAfterFirstByte"
                                                     : "ResumeAfterOtherByte") +
                           "_d" + std::to_string(delim.size()),
                       repeated("a" + delim, units), delim,
                       pieces("a", units, "")});
    }
    return out;
}

// Inputs where the delimiter's first byte is common, so that a pass gives
// the search by it up and searches by the delimiter's last byte that
// differs from the first, then gives that up too when it is no rarer.
// Each case has more separations than the counting pass remembers, or
// the place that it tests behind a head of false first bytes ("ax").
std::vector<SplitCase> other_byte_cases()
{
    static const std::string items = repeated("ab,cd,ef, ", 1200);
    // A lone second byte begins no occurrence unless the first precedes it.
    static const std::string lone_second = repeated("a b,c d, ", 1200);
    // Both bytes common: on to strstr.
    static const std::string both = repeated("a,b c d e f g h, ", 1200);
    // The c found first belongs to a false candidate two bytes before an
    // occurrence (zaz acbc): the search goes on behind the candidate's
    // start, not behind the byte found.
    static const std::string inside = repeated("zazacbc", 1200);
    static const std::string head = repeated("ax", 100);
    return {
        {"OtherByteItemsHoldFirstByte", items, ", ",
         pieces("ab,cd,ef", 1200, "")},
        {"OtherByteLoneSecondByte", lone_second, ", ",
         pieces("a b,c d", 1200, "")},
        {"OtherByteThenWhole", both, ", ", pieces("a,b c d e f g h", 1200, "")},
        {"OtherByteOccurrenceInsideCandidate", inside, "acbc",
         pieces("zaz", 1200, "")},
        // Behind a separation, the byte found and the separation's last
        // byte before it make a copy of the delimiter (ab[a]ba): it
        // overlaps the separation, so it is no occurrence.
        {"OtherByteBehindSeparation",
         head + "aba" + "bay",
         "aba",
         {head, "bay"}},
        // The input ends before the byte searched for could stand.
        {"OtherByteEndsBeforeIt", head + "abcx", "abc", {head, "x"}},
        {"OtherByteEndsAtSeparation", head + "abc", "abc", {head, ""}},
    };
}

INSTANTIATE_TEST_SUITE_P(OtherByte, Split,
                         testing::ValuesIn(other_byte_cases()),
                         split_case_name);
INSTANTIATE_TEST_SUITE_P(Agreeing, Split, testing::ValuesIn(agreeing_cases()),
                         split_case_name);
INSTANTIATE_TEST_SUITE_P(Partial, Split,
                         testing::ValuesIn(partial_after_separation_cases()),
                         split_case_name);
INSTANTIATE_TEST_SUITE_P(HandOver, Split, testing::ValuesIn(hand_over_cases()),
                         split_case_name);
INSTANTIATE_TEST_SUITE_P(ResumePoint, Split,
                         testing::ValuesIn(resume_point_cases()),
                         split_case_name);

} // namespace

// Near misses: copies of the delimiter with one byte changed, at every
// place. The comparison of a candidate goes from byte to byte, then to
// the C library in blocks, at places that depend on the delimiter's
// length, and a byte skipped at any seam would cut at a near miss.

namespace near_miss
{
namespace
{

// A delimiter of len bytes whose first byte stands nowhere else in it.
std::string delimiter(size_t len)
{
    std::string out(len, 'D');
    for (size_t i = 1; i < len; ++i)
        out[i] = char('a' + i % 16);
    return out;
}

struct Layout {
    const char *name;
    // The input around the near miss `miss` and the delimiter `d`, and
    // the pieces that it splits into.
    std::string (*input)(const std::string &miss, const std::string &d);
    std::vector<std::string> (*pieces)(const std::string &miss);
};

const Layout layouts[] = {
    // The near miss is found by the search for the next occurrence.
    {"BeforeOccurrence",
     [](const std::string &miss, const std::string &d) {
         return "x" + miss + "y" + d + "z";
     },
     [](const std::string &miss) {
         return std::vector<std::string>{"x" + miss + "y", "z"};
     }},
    // The near miss follows an occurrence, where the separation's run of
    // copies is looked for.
    {"AfterOccurrence",
     [](const std::string &miss, const std::string &d) {
         return "x" + d + miss + "y";
     },
     [](const std::string &miss) {
         return std::vector<std::string>{"x", miss + "y"};
     }},
};

TEST(SplitNearMiss, OneByteChangedAnywhereIsNoOccurrence)
{
    // Around each seam: the byte loop's end for short and for long
    // delimiters, and the ends of the first blocks after it.
    const size_t lengths[] = {2,   3,   4,   5,   6,   15,  16, 17, 18,
                              20,  21,  64,  67,  68,  69,  79, 80, 81,
                              195, 196, 197, 208, 209, 210, 300};
    for (size_t len : lengths) {
        const std::string d = delimiter(len);
        for (size_t at = 1; at < len; ++at) {
            std::string miss = d;
            miss[at] = '#';
            for (const Layout &layout : layouts) {
                SCOPED_TRACE(std::string(layout.name) + ", delimiter of " +
                             std::to_string(len) + " bytes, byte " +
                             std::to_string(at) + " changed");
                char **v = strsplit(layout.input(miss, d).c_str(), d.c_str());
                EXPECT_EQ(strvec::strings(v), layout.pieces(miss));
                strfreev(v);
            }
        }
    }
}

} // namespace
} // namespace near_miss

// The resume point of a handover deep into one search, far from where the
// search began: a stretch without candidates, then k false candidates,
// then one more right before an occurrence. Over the range of k, the
// candidate that spends the budget is that last one for some k, whatever
// the budget's figures, as each false candidate costs about as much as
// the last; a search that resumes a byte late then misses the occurrence.
// With a long delimiter the first way hands over to strstr; with "abb"
// the first way hands over early, in a stretch of false first bytes, and
// the search by the later byte hands over at the end.

namespace resume_far
{
namespace
{

struct Shape {
    const char *name;
    std::string delim;
    std::string head;      // before the false candidates
    std::string candidate; // one false candidate of the way tested
};

TEST(SplitResumePoint, HandoverFarIntoTheSearch)
{
    const std::string stretch(8000, 'x');
    const Shape shapes[] = {
        {"FirstByteToStrstr", repeated("a", 16) + "b", stretch, "ax"},
        {"OtherByteToStrstr", "abb", repeated("ax", 200) + stretch, "xxb"},
    };
    for (const Shape &shape : shapes) {
        for (size_t k = 0; k < 200; ++k) {
            SCOPED_TRACE(std::string(shape.name) + ", " + std::to_string(k) +
                         " false candidates");
            const std::string first =
                shape.head + repeated(shape.candidate, k) + "a";
            const std::string input = first + shape.delim + "z";
            char **v = strsplit(input.c_str(), shape.delim.c_str());
            EXPECT_EQ(strvec::strings(v),
                      (std::vector<std::string>{first, "z"}));
            strfreev(v);
        }
    }
}

} // namespace
} // namespace resume_far
