// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// One split of a benchmark input, for callgrind to count or to time alone:
//   tobri_split_once IMPL KIND PIECE [MIB]
//   tobri_split_once IMPL CASE [MIB]
// IMPL is tobri, glib or floor; KIND one, three or runs with PIECE the
// piece size, or CASE one of the adversarial cases (FAMILY/..., as
// tobri_adversarial --cases names them), of MIB MiB (default 8). For the
// adversarial cases the floor is the one on strstr. Counting
// with --toggle-collect on strsplit, g_strsplit or floor_split_once covers
// that call alone, its callees included. It prints the number of pieces
// and the time that the call took.
#include "adversarial.h"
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

// Whether floor_split_once is the floor on strstr.
bool strstr_floor = false;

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
    return strstr_floor ? workload::strstr_floor_split(s, delim)
                        : workload::floor_split(s, delim);
}

int main(int argc, char **argv)
{
    const char *kind_name = argc > 2 ? argv[2] : "";
    bool adversarial_case = strchr(kind_name, '/') != nullptr;
    int sized = adversarial_case ? 4 : 5;
    if (argc < sized - 1 || argc > sized) {
        fprintf(stderr,
                "usage: %s tobri|glib|floor one|three|runs PIECE [MIB]\n"
                "       %s tobri|glib|floor FAMILY/CASE [MIB]\n",
                argv[0], argv[0]);
        return 2;
    }
    size_t size = argc == sized
                      ? size_t(strtoul(argv[sized - 1], nullptr, 10)) << 20
                      : workload::split_input_size;
    std::string input;
    std::string delim;
    if (adversarial_case) {
        for (const adversarial::Case &c : adversarial::cases()) {
            if (c.name == kind_name) {
                input = c.input(size);
                delim = c.delim;
            }
        }
        if (delim.empty()) {
            fprintf(stderr, "%s: no case %s\n", argv[0], kind_name);
            return 2;
        }
        strstr_floor = true;
    } else {
        size_t piece = strtoul(argv[3], nullptr, 10);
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
