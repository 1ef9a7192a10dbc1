// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// strsplit's search on the inputs that take it down its rarer paths:
// false candidates (bytes that begin like the delimiter and then differ)
// that agree with it on two bytes or more, up to the input's terminator;
// and the hand-over to a search over the whole rest, at a false candidate
// right behind a separation.
//
// Each case runs twice: on copies in heap blocks of their exact size, with
// the allocator observed, so that ASan and valgrind see a read past
// either terminator; and on copies whose terminator is the last byte
// before an inaccessible page, so that such a read faults in any build.
// CTest gives every test a time limit: a search that stops moving fails
// instead of hanging the suite.
#include "support/alloc_probe.h"
#include "support/heap_string.h"
#include "support/string_vector.h"
#include "tobri.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace
{

std::string repeated(const std::string &unit, size_t times)
{
    std::string out;
    out.reserve(unit.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += unit;
    return out;
}

// A copy of a string that ends where readable memory ends: the byte after
// its terminator lies in a page that cannot be read.
class PageEndString
{
  public:
    explicit PageEndString(const std::string &s)
    {
        size_t page = size_t(sysconf(_SC_PAGESIZE));
        size_t data = (s.size() + 1 + page - 1) / page * page;
        size_ = data + page;
        void *map = mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED)
            return;
        map_ = static_cast<char *>(map);
        if (mprotect(map_ + data, page, PROT_NONE) != 0)
            return;
        str_ = map_ + data - (s.size() + 1);
        std::memcpy(str_, s.c_str(), s.size() + 1);
    }
    ~PageEndString()
    {
        if (map_)
            munmap(map_, size_);
    }
    PageEndString(const PageEndString &) = delete;
    PageEndString &operator=(const PageEndString &) = delete;

    const char *get() const
    {
        return str_;
    }

  private:
    char *map_ = nullptr;
    char *str_ = nullptr;
    size_t size_ = 0;
};

struct SearchCase {
    std::string name;
    std::string input;
    std::string delim;
    std::vector<std::string> pieces;
};

void PrintTo(const SearchCase &c, std::ostream *os)
{
    *os << c.name;
}

// `times` copies of `piece`, then `last`.
std::vector<std::string> pieces(const std::string &piece, size_t times,
                                const std::string &last)
{
    std::vector<std::string> out(times, piece);
    out.push_back(last);
    return out;
}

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
SearchCase behind_head(const SearchCase &c)
{
    SearchCase out{c.name + "PastHead", head(c.delim) + c.input, c.delim,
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
std::vector<SearchCase> agreeing_cases()
{
    std::vector<SearchCase> out;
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
            SearchCase c{"Agree" + std::to_string(agree) +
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
std::vector<SearchCase> partial_after_separation_cases()
{
    std::vector<SearchCase> out = {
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
std::vector<SearchCase> hand_over_cases()
{
    std::vector<SearchCase> out;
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

class SplitSearch : public testing::TestWithParam<SearchCase>
{
};

TEST_P(SplitSearch, HeapCopies)
{
    const SearchCase &c = GetParam();
    HeapString input = heap_string(c.input);
    HeapString delim = heap_string(c.delim);
    char **v = nullptr;
    auto calls = probe::watch([&] { v = strsplit(input.get(), delim.get()); });
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(strvec::strings(v), c.pieces);
    if (probe::available()) {
        EXPECT_TRUE(strvec::built_exactly(calls, v, c.pieces));
    }
    EXPECT_EQ(std::string(input.get()), c.input);
    EXPECT_EQ(std::string(delim.get()), c.delim);
    strfreev(v);
}

TEST_P(SplitSearch, AtPageEnds)
{
    const SearchCase &c = GetParam();
    PageEndString input(c.input);
    PageEndString delim(c.delim);
    ASSERT_NE(input.get(), nullptr);
    ASSERT_NE(delim.get(), nullptr);
    char **v = strsplit(input.get(), delim.get());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(strvec::strings(v), c.pieces);
    strfreev(v);
}

auto case_name = [](const auto &info) { return info.param.name; };

INSTANTIATE_TEST_SUITE_P(Agreeing, SplitSearch,
                         testing::ValuesIn(agreeing_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Partial, SplitSearch,
                         testing::ValuesIn(partial_after_separation_cases()),
                         case_name);
INSTANTIATE_TEST_SUITE_P(HandOver, SplitSearch,
                         testing::ValuesIn(hand_over_cases()), case_name);

} // namespace
