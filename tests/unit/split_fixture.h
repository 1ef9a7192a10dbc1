/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
// The fixture of every strsplit case, in split_test.cpp (the tests and the
// cases of the shared C table) and split_search_test.cpp (the inputs that
// take the search down its rarer paths).
//
// Each case splits copies of its input and delimiter twice: in heap blocks
// of their exact size, with the allocator observed, so that ASan and
// valgrind see a write through either or a read past either terminator;
// and in copies whose terminator is the last byte before a page that
// cannot be read, so that such a read faults in any build. CTest gives
// every test a time limit: a search that stops moving fails instead of
// hanging the suite.
#pragma once

#include "cases.h"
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

struct SplitCase {
    std::string name;
    std::string input;
    std::string delim;
    std::vector<std::string> pieces;
};

inline SplitCase split_case_of(const split_case &c)
{
    return {c.name, c.input, c.delim, strvec::strings(c.pieces)};
}

// Failure messages name the case instead of dumping its bytes.
inline void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

inline std::string
split_case_name(const testing::TestParamInfo<SplitCase> &info)
{
    return info.param.name;
}

inline std::string repeated(const std::string &unit, size_t times)
{
    std::string out;
    out.reserve(unit.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += unit;
    return out;
}

// `times` copies of `piece`, then `last`.
inline std::vector<std::string> pieces(const std::string &piece, size_t times,
                                       const std::string &last)
{
    std::vector<std::string> out(times, piece);
    out.push_back(last);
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

class Split : public testing::TestWithParam<SplitCase>
{
  protected:
    // strsplit of heap copies, with the allocator observed where it can be,
    // the fail_at-th request failing (0: none); the calls it made land in
    // calls_. The copies must come out unchanged.
    char **split_copies(size_t fail_at = 0)
    {
        const SplitCase &c = GetParam();
        HeapString input = heap_string(c.input);
        HeapString delim = heap_string(c.delim);
        char **v = nullptr;
        calls_ = probe::watch([&] { v = strsplit(input.get(), delim.get()); },
                              fail_at);
        EXPECT_EQ(std::string(input.get()), c.input);
        EXPECT_EQ(std::string(delim.get()), c.delim);
        return v;
    }

    std::vector<probe::Call> calls_;
};
