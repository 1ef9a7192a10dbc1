// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// strsplit on copies of the delimiter with one byte changed, at every
// place: the comparison of a candidate goes from byte to byte, then to
// the C library in blocks, at places that depend on the delimiter's
// length, and a byte skipped at any seam would cut at a near miss.
#include "support/string_vector.h"
#include "tobri.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
