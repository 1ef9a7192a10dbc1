/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
// Families of inputs made to defeat a search for the delimiter by its first
// byte: each family is a list of cases, each case a delimiter and an input
// of any size. Shared by the adversarial benchmark and the single-call
// driver.
#ifndef TOBRI_BENCH_ADVERSARIAL_H
#define TOBRI_BENCH_ADVERSARIAL_H

#include <stddef.h>

#include <functional>
#include <string>
#include <vector>

namespace adversarial
{

struct Case {
    std::string family;
    std::string name; // unique over all families: FAMILY/...
    std::string delim;
    std::function<std::string(size_t size)> input; // of exactly size bytes
};

// `unit` repeated, cut to n bytes.
inline std::string fill(const std::string &unit, size_t n)
{
    std::string out;
    out.reserve(n + unit.size());
    while (out.size() < n)
        out += unit;
    out.resize(n);
    return out;
}

// `unit` repeated until the text is size bytes long, the last copy cut.
inline std::function<std::string(size_t)> repeating(std::string unit)
{
    return [unit](size_t size) { return fill(unit, size); };
}

// A byte of the period other than c, or 'z' for a period of one byte: the
// change that turns a copy of the period into a near miss.
inline char changed(char c, const std::string &period)
{
    for (char other : period)
        if (other != c)
            return other;
    return 'z';
}

// Periods of several lengths, over two to four letters, so that near
// misses abound.
inline const std::vector<std::string> &periods()
{
    static const std::vector<std::string> all = {
        "a", "ab", "aab", "abcd", "abaabab", "abbababaabbabaababbabbaabaabb"};
    return all;
}

constexpr size_t delim_lengths[] = {2, 8, 64, 300, 1000};

// What the library charges a false candidate that agrees with the
// delimiter for `same` bytes, and the share of the bytes moved past that
// false candidates may cost before the search hands over to strstr: these
// mirror the constants of the search in src/tobri.cpp, so that the
// candidates of the family "edge" stand at the budget's edge.
constexpr size_t lib_short_delim_max = 16;
constexpr size_t lib_long_delim_head = 4;
constexpr size_t lib_first_block = 64;
constexpr size_t lib_candidate_charge = 64;
constexpr size_t lib_candidate_share = 16;

inline size_t lib_charge(size_t same, size_t len)
{
    size_t head = len <= lib_short_delim_max ? len : lib_long_delim_head;
    size_t counted = same;
    if (same >= head) {
        // Rounded up to the end of the block that holds the difference.
        size_t i = head;
        for (size_t block = lib_first_block; i < len; i += block, block *= 2) {
            if (block > len - i)
                block = len - i;
            if (same < i + block) {
                counted = i + block - 1;
                break;
            }
        }
    }
    return counted + lib_candidate_charge;
}

// The delimiter of the families "edge" and "long", and of some of
// "between": d letters of a-p, no two neighbours equal, beginning with 'a'
// and holding no other 'a'.
inline std::string letters(size_t d)
{
    std::string out(d, 'a');
    unsigned state = 12345;
    for (size_t i = 1; i < d; ++i) {
        do {
            state = state * 1103515245u + 12345u;
            out[i] = char('b' + (state >> 16) % 15);
        } while (out[i] == out[i - 1]);
    }
    return out;
}

inline std::vector<Case> cases()
{
    std::vector<Case> all;
    auto add = [&all](const std::string &family, const std::string &name,
                      std::string delim,
                      std::function<std::string(size_t)> input) {
        all.push_back(
            {family, family + "/" + name, std::move(delim), std::move(input)});
    };

    // The input is a period repeated; the delimiter is the period
    // repeated to d - 1 bytes and a byte that never follows: a false
    // candidate at every copy, agreeing for up to d - 1 bytes.
    for (const std::string &p : periods())
        for (size_t d : delim_lengths)
            add("period",
                "p" + std::to_string(p.size()) + "-d" + std::to_string(d),
                fill(p, d - 1) + "z", repeating(p));
    // And a delimiter of 100,000 bytes, which took a search by the first
    // byte alone 1,000 times as long as strstr.
    add("period", "p1-d100000", fill("a", 99999) + "b", repeating("a"));

    // The delimiter is the period repeated to d bytes with one byte changed
    // at its start, middle or end (to another byte of the period).
    const char *where[] = {"start", "middle", "end"};
    for (size_t k = 0; k < 4; ++k) {
        const std::string &p = periods()[k];
        for (size_t d : delim_lengths) {
            for (size_t w = 0; w < 3; ++w) {
                std::string delim = fill(p, d);
                size_t at = w == 0 ? 0 : w == 1 ? d / 2 : d - 1;
                delim[at] = changed(delim[at], p);
                add("changed",
                    "p" + std::to_string(p.size()) + "-d" + std::to_string(d) +
                        "-" + where[w],
                    delim, repeating(p));
            }
        }
    }

    // The input of changed/p3-d8-middle behind a head of h bytes that hold
    // no byte of the delimiter. The time of glibc's generic strstr over it
    // depends on where in the period it starts, so a search that hands
    // over to strstr elsewhere than where the floor's starts may take
    // longer. With a head of a few bytes the handover is near the start of
    // the search, with one of 4 KiB far into it.
    for (size_t h : {size_t(1), size_t(2), size_t(3), size_t(4096),
                     size_t(4097), size_t(4098)}) {
        add("phase", "p3-d8-middle-h" + std::to_string(h), "aababbaa",
            [h](size_t size) {
                std::string out(h < size ? h : size, 'x');
                out += fill("aab", size - out.size());
                return out;
            });
    }

    // True occurrences, each after j near misses: copies of the delimiter
    // with a byte changed in the middle or at the end, so that a miss
    // stands on either side of every occurrence. The delimiter is a period
    // repeated (p2, p3), or d letters without a period (letters), where
    // the first byte begins only the misses and the occurrences; the C
    // library's substring searches differ most on the long ones.
    struct Between {
        std::string tag;
        size_t d;
        std::string delim;
    };
    std::vector<Between> between;
    for (const std::string p : {"ab", "abc"})
        for (size_t d : {size_t(8), size_t(64), size_t(300), size_t(1000)})
            between.push_back({"p" + std::to_string(p.size()), d, fill(p, d)});
    for (size_t d : {size_t(256), size_t(300), size_t(512), size_t(1000)})
        between.push_back({"letters", d, letters(d)});
    for (const Between &b : between) {
        for (size_t w = 1; w < 3; ++w) {
            for (size_t j : {size_t(1), size_t(8)}) {
                std::string miss = b.delim;
                miss[w == 1 ? b.d / 2 : b.d - 1] = 'z';
                std::string unit;
                for (size_t i = 0; i < j; ++i)
                    unit += miss;
                unit += b.delim;
                add("between",
                    b.tag + "-d" + std::to_string(b.d) + "-" + where[w] + "-j" +
                        std::to_string(j),
                    b.delim, repeating(unit));
            }
        }
    }

    // False candidates agreeing for h bytes, each followed by a gap that
    // holds no first byte, so long that the candidates cost just the share
    // of the bytes moved past that the search allows (x1), half of it
    // (x2) or twice it (x0.5, where the search hands over early).
    for (size_t d : {size_t(64), size_t(1000)}) {
        std::string delim = letters(d);
        for (size_t h : {size_t(1), size_t(2), size_t(8), size_t(32),
                         size_t(128), size_t(512), size_t(999)}) {
            if (h >= d)
                continue;
            std::string candidate = delim.substr(0, h);
            candidate += delim[h] == 'b' ? 'c' : 'b';
            size_t edge = lib_candidate_share * lib_charge(h, d);
            for (int x : {1, 2, 4}) {
                size_t spacing = edge * size_t(x) / 2;
                std::string unit =
                    candidate + fill(delim.substr(1),
                                     spacing > h + 1 ? spacing - h - 1 : 0);
                // The gap is taken from the delimiter without its first
                // byte, so it holds no candidate.
                add("edge",
                    "d" + std::to_string(d) + "-h" + std::to_string(h) + "-x" +
                        (x == 1   ? "0.5"
                         : x == 2 ? "1"
                                  : "2"),
                    delim, repeating(unit));
            }
        }
    }

    // Long delimiters between pieces of 1 to 16 bytes (digits), of one
    // length or of lengths 1-16 in turn.
    for (size_t d : {size_t(64), size_t(256), size_t(1000)}) {
        std::string delim = letters(d);
        for (size_t piece : {size_t(1), size_t(2), size_t(4), size_t(8),
                             size_t(16), size_t(0)}) {
            std::string unit;
            if (piece) {
                unit = fill("0123456789", piece) + delim;
            } else {
                for (size_t n = 1; n <= 16; ++n)
                    unit += fill("9876543210", n) + delim;
            }
            add("long",
                "d" + std::to_string(d) + "-piece" +
                    (piece ? std::to_string(piece) : std::string("1to16")),
                delim, repeating(unit));
        }
    }
    // Dense false candidates of a two-byte delimiter: j false starts (its
    // first byte alone) before each occurrence, a first byte after every g
    // letters, as in a list at ", " whose items hold commas, or names at
    // "::" that hold single colons. The candidates cost the search more
    // than its share within the first kilobyte, so what counts is how
    // quickly it gets past them from there.
    for (const std::string delim : {", ", "::"}) {
        for (size_t j : {size_t(1), size_t(2), size_t(4)}) {
            for (size_t g :
                 {size_t(1), size_t(4), size_t(8), size_t(16), size_t(64)}) {
                std::string unit;
                for (size_t i = 0; i <= j; ++i)
                    unit += fill("abcdefghijklmnopqrstuvwxyz", g) +
                            (i < j ? delim.substr(0, 1) : delim);
                add("dense",
                    std::string(delim == "::" ? "colons" : "comma") + "-j" +
                        std::to_string(j) + "-g" + std::to_string(g),
                    delim, repeating(unit));
            }
        }
    }
    return all;
}

} // namespace adversarial

#endif
