// SPDX-License-Identifier: MIT
// One split of the benchmark input, for callgrind to count:
//   tobri_split_once IMPL KIND PIECE
// IMPL is tobri, glib or floor; KIND one, three or runs; PIECE the piece
// size. Counting with --toggle-collect on strsplit, g_strsplit or
// floor_split_once covers that call alone, its callees included.
#include "tobri.h"
#include "workload.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef TOBRI_BENCH_GLIB
#include <glib.h>
#endif

extern "C" char **floor_split_once(const char *s, const char *delim);

extern "C" __attribute__((noinline)) char **floor_split_once(const char *s,
                                                             const char *delim)
{
    return workload::floor_split(s, delim);
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s tobri|glib|floor one|three|runs PIECE\n",
                argv[0]);
        return 2;
    }
    workload::Delim kind =
        strcmp(argv[2], "three") == 0  ? workload::Delim::three
        : strcmp(argv[2], "runs") == 0 ? workload::Delim::runs
                                       : workload::Delim::one;
    std::string input =
        workload::split_input(strtoul(argv[3], nullptr, 10), kind);
    const char *delim = workload::delim_text(kind);

    char **vector = nullptr;
    if (strcmp(argv[1], "tobri") == 0)
        vector = strsplit(input.c_str(), delim);
    else if (strcmp(argv[1], "floor") == 0)
        vector = floor_split_once(input.c_str(), delim);
#ifdef TOBRI_BENCH_GLIB
    else if (strcmp(argv[1], "glib") == 0)
        vector = g_strsplit(input.c_str(), delim, -1);
#endif
    if (!vector) {
        fprintf(stderr, "%s: nothing split\n", argv[1]);
        return 1;
    }
    size_t pieces = 0;
    while (vector[pieces])
        ++pieces;
    printf("%zu pieces\n", pieces);
    return 0;
}
