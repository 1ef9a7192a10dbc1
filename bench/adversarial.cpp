// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// strsplit on the adversarial families (adversarial.h), against g_strsplit
// and against the floor on the C library's substring search (two walks
// with strstr, one to count and one to cut), at 1 MiB and 8 MiB. Each
// split is timed alone, after the caches have been filled with other data,
// so that a 1 MiB input is not read from a cache that an 8 MiB one
// overflows; a case's time is the best of its runs, the implementations
// taking turns, so that a loaded machine slows a case's runs but seldom all
// of them.
// For each family it prints the worst ratio and the case that gave it.
//
//   tobri_adversarial [--runs=N] [--family=NAME] [--cases]
//
// --runs: runs per case and implementation (default 5); --family: that
// family only; --cases: every case's times and ratios as well.
#include "adversarial.h"
#include "tobri.h"
#include "workload.h"

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#ifdef TOBRI_BENCH_GLIB
#include <glib.h>
#endif

namespace
{

// Keeps the compiler from dropping the writes of evict_caches().
void benchmark_keep(void *p)
{
    asm volatile("" : : "r"(p) : "memory");
}

double seconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Writes over more memory than the caches hold, so that the next split
// finds none of its input there.
void evict_caches()
{
    static std::vector<char> other(size_t(64) << 20);
    static char value;
    ++value;
    for (size_t i = 0; i < other.size(); i += 64)
        other[i] = value;
    benchmark_keep(other.data());
}

struct Impl {
    const char *name;
    char **(*split)(const char *, const char *);
    void (*release)(char **);
};

#ifdef TOBRI_BENCH_GLIB
char **glib_split(const char *s, const char *d)
{
    return g_strsplit(s, d, -1);
}
#endif

const std::vector<Impl> &impls()
{
    static const std::vector<Impl> all = {
        {"tobri", strsplit, strfreev},
#ifdef TOBRI_BENCH_GLIB
        {"glib", glib_split, g_strfreev},
#endif
        {"floor", workload::strstr_floor_split, workload::floor_free},
    };
    return all;
}

// The worst of a ratio over a family, and the case that gave it.
struct Worst {
    double ratio = 0;
    std::string name;
    void take(double r, const std::string &n)
    {
        if (r > ratio) {
            ratio = r;
            name = n;
        }
    }
};

std::string cell(const Worst &w, double bound, int *misses)
{
    if (w.name.empty())
        return "-";
    bool ok = w.ratio <= bound;
    *misses += !ok;
    char text[160];
    snprintf(text, sizeof text, "%.3f [%.2f]%s %s", w.ratio, bound,
             ok ? "" : " MISS", w.name.c_str());
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 5;
    std::string only;
    bool each = false;
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "--runs=", 7) == 0)
            runs = atoi(argv[i] + 7);
        else if (strncmp(argv[i], "--family=", 9) == 0)
            only = argv[i] + 9;
        else if (strcmp(argv[i], "--cases") == 0)
            each = true;
        else {
            fprintf(stderr, "usage: %s [--runs=N] [--family=NAME] [--cases]\n",
                    argv[0]);
            return 2;
        }
    }
    if (runs < 1)
        runs = 1;
    // As in tobri_bench: no block goes to mmap and the heap is kept, so
    // that no run pays for page faults that another caused.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);

    const size_t sizes[] = {size_t(1) << 20, size_t(8) << 20};
    // family -> size -> reference -> worst ratio; family -> worst growth.
    std::map<std::string, std::map<size_t, std::map<std::string, Worst>>> worst;
    std::map<std::string, Worst> growth;
    // case -> implementation -> time at 8 MiB over time at 1 MiB.
    std::map<std::string, std::map<std::string, double>> growth_of;
    std::vector<std::string> families;

    if (each)
        printf("%-36s %5s %10s %10s %10s %8s %8s\n", "case", "MiB", "tobri ms",
               "glib ms", "floor ms", "/glib", "/floor");
    for (const adversarial::Case &c : adversarial::cases()) {
        if (!only.empty() && c.family != only)
            continue;
        if (std::find(families.begin(), families.end(), c.family) ==
            families.end())
            families.push_back(c.family);
        std::map<size_t, std::map<std::string, double>> time_at;
        for (size_t size : sizes) {
            std::string input = c.input(size);
            std::map<std::string, double> best;
            for (int r = 0; r < runs; ++r) {
                for (size_t k = 0; k < impls().size(); ++k) {
                    const Impl &impl =
                        impls()[(k + size_t(r)) % impls().size()];
                    evict_caches();
                    double start = seconds();
                    char **v = impl.split(input.c_str(), c.delim.c_str());
                    double took = seconds() - start;
                    impl.release(v);
                    auto found = best.find(impl.name);
                    if (found == best.end() || took < found->second)
                        best[impl.name] = took;
                }
            }
            double own = best["tobri"];
            time_at[size] = best;
            auto &w = worst[c.family][size];
            double to_glib = best.count("glib") ? own / best["glib"] : 0;
            double to_floor = own / best["floor"];
            if (to_glib > 0)
                w["glib"].take(to_glib, c.name);
            w["floor"].take(to_floor, c.name);
            if (each)
                printf("%-36s %5zu %10.3f %10.3f %10.3f %8.3f %8.3f\n",
                       c.name.c_str(), size >> 20, own * 1e3,
                       best.count("glib") ? best["glib"] * 1e3 : 0.0,
                       best["floor"] * 1e3, to_glib, to_floor);
        }
        for (const auto &at : time_at[sizes[1]])
            growth_of[c.name][at.first] =
                at.second / time_at[sizes[0]][at.first];
        growth[c.family].take(growth_of[c.name]["tobri"], c.name);
    }

    int misses = 0;
    printf("\nWorst ratio of best times over each family (lower is faster; "
           "target in brackets)\n");
    printf("%-8s %4s  %-52s %s\n", "family", "MiB", "tobri/glib (case)",
           "tobri/floor (case)");
    for (const std::string &f : families) {
        for (size_t size : sizes) {
            auto &w = worst[f][size];
            printf("%-8s %4zu  %-52s %s\n", f.c_str(), size >> 20,
                   cell(w["glib"], 1.25, &misses).c_str(),
                   cell(w["floor"], 1.10, &misses).c_str());
        }
    }
    printf("\nWorst growth of libtobri's time from 1 MiB to 8 MiB (linear 8), "
           "and the others' in that case\n");
    printf("%-8s %-52s %8s %8s\n", "family", "tobri (case)", "glib", "floor");
    for (const std::string &f : families) {
        auto &others = growth_of[growth[f].name];
        printf("%-8s %-52s %8.3f %8.3f\n", f.c_str(),
               cell(growth[f], 9, &misses).c_str(),
               others.count("glib") ? others["glib"] : 0.0, others["floor"]);
    }
    printf("\n%d ratio(s) outside their target\n", misses);
    return 0;
}
