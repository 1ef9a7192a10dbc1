/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
// Inputs and reference implementations shared by the benchmarks and by the
// single-call driver that callgrind counts.
#ifndef TOBRI_BENCH_WORKLOAD_H
#define TOBRI_BENCH_WORKLOAD_H

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace workload
{

constexpr size_t split_input_size = size_t(8) << 20;
constexpr size_t split_piece_sizes[] = {4, 16, 64, 1024, 65536};

// The three delimiter kinds: one byte, three bytes, and one byte standing
// in runs of four between the pieces.
enum class Delim { one, three, runs };

inline const char *delim_name(Delim kind)
{
    switch (kind) {
    case Delim::one:
        return "one";
    case Delim::three:
        return "three";
    case Delim::runs:
        return "runs";
    }
    return "?";
}

inline const char *delim_text(Delim kind)
{
    return kind == Delim::three ? "<->" : ",";
}

// Pieces of `piece` lower-case letters separated by the delimiter (a run
// of four for Delim::runs), cut to split_input_size bytes.
inline std::string split_input(size_t piece, Delim kind)
{
    std::string separation = kind == Delim::runs
                                 ? std::string(4, ',')
                                 : std::string(delim_text(kind));
    std::string out;
    out.reserve(split_input_size + piece + separation.size());
    for (size_t n = 0; out.size() < split_input_size; ++n) {
        for (size_t i = 0; i < piece; ++i)
            out.push_back(char('a' + (n + i) % 26));
        out += separation;
    }
    out.resize(split_input_size);
    return out;
}

// A command line of `size` bytes: words of 1 to 20 bytes at single spaces,
// the shape of a program name followed by options and file names.
inline std::string command_line(size_t size)
{
    static const char *const words[] = {"prog",
                                        "-v",
                                        "--output=build/out.o",
                                        "-j",
                                        "8",
                                        "input.c",
                                        "--define=NAME=value",
                                        "-I",
                                        "include/",
                                        "lib.a",
                                        "-O2",
                                        "x"};
    std::string out;
    for (size_t n = 0; out.size() < size; ++n) {
        if (n)
            out.push_back(' ');
        out += words[n % (sizeof words / sizeof *words)];
    }
    out.resize(size);
    if (out.back() == ' ')
        out.back() = 'z';
    return out;
}

// The floor of a split: one counting scan, one cutting scan, the array and
// one block per piece, and the copies. It walks exactly as the library must
// (whole-delimiter matches, runs separate like one) and finds candidates by
// the delimiter's first byte, the quickest plain search known here; it
// keeps nothing between the scans but the count and the terminator.
inline bool floor_begins(const char *pos, const char *delim, size_t len)
{
    for (size_t i = 0; i < len; ++i) {
        if (pos[i] != delim[i])
            return false;
    }
    return true;
}

inline const char *floor_skip(const char *pos, const char *delim, size_t len)
{
    while (*pos == *delim && floor_begins(pos + 1, delim + 1, len - 1))
        pos += len;
    return pos;
}

// The counting scan alone: the number of separations; *end is set to the
// terminator.
__attribute__((noinline)) inline size_t
floor_count(const char *s, const char *delim, const char **end)
{
    size_t len = strlen(delim);
    size_t count = 0;
    const char *pos = s;
    for (;;) {
        pos = strchrnul(pos, *delim);
        if (!*pos)
            break;
        if (floor_begins(pos + 1, delim + 1, len - 1)) {
            ++count;
            pos = floor_skip(pos + len, delim, len);
        } else {
            ++pos;
        }
    }
    *end = pos;
    return count;
}

__attribute__((noinline)) inline char **floor_split(const char *s,
                                                    const char *delim)
{
    size_t len = strlen(delim);
    const char *end;
    size_t count = floor_count(s, delim, &end);
    auto **vector = static_cast<char **>(malloc((count + 2) * sizeof(char *)));
    const char *pos = s;
    for (size_t i = 0; i <= count; ++i) {
        const char *match = end;
        if (i < count) {
            match = pos;
            do
                match = static_cast<const char *>(
                    memchr(match, *delim, size_t(end - match)));
            while (!floor_begins(match + 1, delim + 1, len - 1) && ++match);
        }
        size_t n = size_t(match - pos);
        auto *piece = static_cast<char *>(malloc(n + 1));
        memcpy(piece, pos, n);
        piece[n] = '\0';
        vector[i] = piece;
        if (i < count)
            pos = floor_skip(match + len, delim, len);
    }
    vector[count + 1] = nullptr;
    return vector;
}

// The floor of a split on the C library's substring search: two walks
// with strstr, the first to count (and strlen for the end once it finds
// nothing more), the second to cut, with strncmp to skip the runs; the
// array first, then one block per piece. It costs what strstr costs, on
// any input.
inline const char *strstr_skip(const char *pos, const char *delim, size_t len)
{
    while (strncmp(pos, delim, len) == 0)
        pos += len;
    return pos;
}

__attribute__((noinline)) inline char **strstr_floor_split(const char *s,
                                                           const char *delim)
{
    size_t len = strlen(delim);
    size_t count = 0;
    const char *pos = s;
    for (const char *match; (match = strstr(pos, delim)); ++count)
        pos = strstr_skip(match + len, delim, len);
    const char *end = pos + strlen(pos);
    auto **vector = static_cast<char **>(malloc((count + 2) * sizeof(char *)));
    pos = s;
    for (size_t i = 0; i <= count; ++i) {
        const char *match = i < count ? strstr(pos, delim) : end;
        size_t n = size_t(match - pos);
        auto *piece = static_cast<char *>(malloc(n + 1));
        memcpy(piece, pos, n);
        piece[n] = '\0';
        vector[i] = piece;
        if (i < count)
            pos = strstr_skip(match + len, delim, len);
    }
    vector[count + 1] = nullptr;
    return vector;
}

inline void floor_free(char **vector)
{
    for (char **slot = vector; *slot; ++slot)
        free(*slot);
    free(vector);
}

} // namespace workload

#endif
