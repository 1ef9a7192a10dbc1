// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// One split of a benchmark input, for callgrind to count or to time alone:
//   tobri_split_once IMPL KIND PIECE [MIB]
// IMPL is tobri, glib or floor; KIND one, three or runs with PIECE the
// piece size, or one of the worst cases a, ab (PIECE is then m, the
// repeats in the delimiter) or alt (PIECE is ignored), of MIB MiB (default
// 8). For the worst cases the floor is the one on the linear search.
// Counting with --toggle-collect on strsplit, g_strsplit or
// floor_split_once covers that call alone, its callees included. It prints
// the number of pieces and the time that the call took.
#include "tobri.h"
#include "workload.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <string>

#ifdef TOBRI_BENCH_GLIB
#include <glib.h>
#endif

extern "C" char **floor_split_once(const char *s, const char *delim);

namespace
{

// Whether floor_split_once is the floor on the linear search.
bool linear_floor = false;

double seconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace

extern "C" __attribute__((noinline)) char **floor_split_once(const char *s,
                                                             const char *delim)
{
    return linear_floor ? workload::linear_floor_split(s, delim)
                        : workload::floor_split(s, delim);
}

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5) {
        fprintf(stderr,
                "usage: %s tobri|glib|floor one|three|runs|a|ab|alt PIECE "
                "[MIB]\n",
                argv[0]);
        return 2;
    }
    const char *kind_name = argv[2];
    size_t piece = strtoul(argv[3], nullptr, 10);
    size_t size = argc == 5 ? size_t(strtoul(argv[4], nullptr, 10)) << 20
                            : workload::split_input_size;
    std::string input;
    std::string delim;
    if (strcmp(kind_name, "a") == 0 || strcmp(kind_name, "ab") == 0 ||
        strcmp(kind_name, "alt") == 0) {
        workload::Worst kind = kind_name[0] == 'a' && kind_name[1] == '\0'
                                   ? workload::Worst::a
                               : kind_name[1] == 'b' ? workload::Worst::ab
                                                     : workload::Worst::alt;
        input = workload::worst_input(kind, size);
        delim = workload::worst_delim(kind, piece);
        linear_floor = true;
    } else {
        workload::Delim kind =
            strcmp(kind_name, "three") == 0  ? workload::Delim::three
            : strcmp(kind_name, "runs") == 0 ? workload::Delim::runs
                                             : workload::Delim::one;
        input = workload::split_input(piece, kind);
        input.resize(std::min(input.size(), size));
        delim = workload::delim_text(kind);
    }

    char **vector = nullptr;
    double start = seconds();
    if (strcmp(argv[1], "tobri") == 0)
        vector = strsplit(input.c_str(), delim.c_str());
    else if (strcmp(argv[1], "floor") == 0)
        vector = floor_split_once(input.c_str(), delim.c_str());
#ifdef TOBRI_BENCH_GLIB
    else if (strcmp(argv[1], "glib") == 0)
        vector = g_strsplit(input.c_str(), delim.c_str(), -1);
#endif
    double took = seconds() - start;
    if (!vector) {
        fprintf(stderr, "%s: nothing split\n", argv[1]);
        return 1;
    }
    size_t pieces = 0;
    while (vector[pieces])
        ++pieces;
    printf("%zu pieces in %.6f s\n", pieces, took);
    return 0;
}
