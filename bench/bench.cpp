// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// libtobri side by side with GLib and with a floor, the least work that
// each contract allows, and optionally with another build of libtobri
// (--tobri_before=LIB). Every case is named CASE/IMPL with IMPL one of
// tobri, glib, floor, before; the reporter prints the ratios of the medians.
#include "tobri.h"
#include "workload.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifdef TOBRI_BENCH_GLIB
#include <glib.h>
#endif

namespace
{

using workload::Delim;

std::string case_name(const std::string &base, size_t n)
{
    return base + "/" + std::to_string(n);
}

// The cases in the order of registration, for the ratio table.
std::vector<std::string> &case_order()
{
    static std::vector<std::string> order;
    return order;
}

// Registers BASE/IMPL.
template <typename Run>
void add(const std::string &base, const char *impl, Run run)
{
    auto &order = case_order();
    if (std::find(order.begin(), order.end(), base) == order.end())
        order.push_back(base);
    benchmark::RegisterBenchmark((base + "/" + impl).c_str(), run);
}

// Another build of libtobri, loaded with --tobri_before=LIB, to compare
// the library with an earlier version of itself in the same run. It is
// bound to its own symbols first (RTLD_DEEPBIND), so that its strsplit and
// create_cmdline_args call its own strfreev and strsplit, not ours.
struct Before {
    char **(*strsplit)(const char *, const char *) = nullptr;
    void (*strfreev)(char **) = nullptr;
    char **(*create_cmdline_args)(const char *, int *) = nullptr;
};

Before &before()
{
    static Before loaded;
    return loaded;
}

bool load_before(const char *path)
{
    void *lib = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!lib) {
        fprintf(stderr, "--tobri_before: %s\n", dlerror());
        return false;
    }
    Before &b = before();
    b.strsplit = reinterpret_cast<decltype(b.strsplit)>(dlsym(lib, "strsplit"));
    b.strfreev = reinterpret_cast<decltype(b.strfreev)>(dlsym(lib, "strfreev"));
    b.create_cmdline_args = reinterpret_cast<decltype(b.create_cmdline_args)>(
        dlsym(lib, "create_cmdline_args"));
    if (b.strsplit && b.strfreev && b.create_cmdline_args)
        return true;
    fprintf(stderr,
            "--tobri_before: %s lacks strsplit, strfreev or "
            "create_cmdline_args\n",
            path);
    return false;
}

/* ---- strsplit ------------------------------------------------------------ */

// The split is timed; releasing the vector is not (8 MiB of input makes
// every iteration long enough for the pause to cost nothing).
template <typename Split, typename Release>
void split_case(benchmark::State &state, const std::string &input,
                const char *delim, Split split, Release release)
{
    for (auto _ : state) {
        char **vector = split(input.c_str(), delim);
        benchmark::DoNotOptimize(vector);
        state.PauseTiming();
        release(vector);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(input.size()));
}

void register_split()
{
    for (Delim kind : {Delim::one, Delim::three, Delim::runs}) {
        for (size_t piece : workload::split_piece_sizes) {
            std::string base = case_name(
                std::string("strsplit/") + workload::delim_name(kind), piece);
            // Shared by the three implementations, built when first run.
            auto input = std::make_shared<std::string>();
            auto get = [input, piece, kind]() -> const std::string & {
                if (input->empty())
                    *input = workload::split_input(piece, kind);
                return *input;
            };
            const char *delim = workload::delim_text(kind);
            add(base, "tobri", [get, delim](benchmark::State &s) {
                split_case(s, get(), delim, strsplit, strfreev);
            });
#ifdef TOBRI_BENCH_GLIB
            add(base, "glib", [get, delim](benchmark::State &s) {
                split_case(
                    s, get(), delim,
                    [](const char *in, const char *d) {
                        return g_strsplit(in, d, -1);
                    },
                    g_strfreev);
            });
#endif
            add(base, "floor", [get, delim](benchmark::State &s) {
                split_case(s, get(), delim, workload::floor_split,
                           workload::floor_free);
            });
            if (before().strsplit)
                add(base, "before", [get, delim](benchmark::State &s) {
                    split_case(s, get(), delim, before().strsplit,
                               before().strfreev);
                });
            // The counting scan alone: what a second pass costs at least.
            add(base, "scan", [get, delim](benchmark::State &s) {
                const std::string &text = get();
                for (auto _ : s) {
                    const char *end;
                    benchmark::DoNotOptimize(
                        workload::floor_count(text.c_str(), delim, &end));
                }
                s.SetBytesProcessed(int64_t(s.iterations()) *
                                    int64_t(text.size()));
            });
        }
    }
}

/* ---- create_cmdline_args ------------------------------------------------- */

// A line is short: the vector is released inside the timed loop, by each
// implementation's own release.
void register_cmdline()
{
    for (size_t size : {size_t(80), size_t(4096)}) {
        std::string base = case_name("cmdline", size);
        auto line = std::make_shared<std::string>(workload::command_line(size));
        add(base, "tobri", [line](benchmark::State &state) {
            for (auto _ : state) {
                int argc = 0;
                char **argv = create_cmdline_args(line->c_str(), &argc);
                benchmark::DoNotOptimize(argc);
                strfreev(argv);
            }
        });
        if (before().create_cmdline_args)
            add(base, "before", [line](benchmark::State &state) {
                for (auto _ : state) {
                    int argc = 0;
                    char **argv =
                        before().create_cmdline_args(line->c_str(), &argc);
                    benchmark::DoNotOptimize(argc);
                    before().strfreev(argv);
                }
            });
#ifdef TOBRI_BENCH_GLIB
        add(base, "glib", [line](benchmark::State &state) {
            for (auto _ : state) {
                char **argv = g_strsplit(line->c_str(), " ", -1);
                benchmark::DoNotOptimize(argv);
                g_strfreev(argv);
            }
        });
#endif
    }
}

/* ---- strconcat, strjoin, strchomp ---------------------------------------- */

constexpr size_t string_sizes[] = {16, 256, 4096, 65536, size_t(1) << 20};

std::shared_ptr<std::string> letters(size_t n, char first)
{
    auto out = std::make_shared<std::string>(n, first);
    for (size_t i = 0; i < n; ++i)
        (*out)[i] = char(size_t(first) + i % 26);
    return out;
}

// Both arguments are N bytes long; the result is released in the loop.
void register_concat()
{
    for (size_t n : string_sizes) {
        std::string base = case_name("strconcat", n);
        auto a = letters(n, 'a');
        auto b = letters(n, 'A');
        add(base, "tobri", [a, b](benchmark::State &state) {
            for (auto _ : state) {
                char *out = strconcat(a->c_str(), b->c_str());
                benchmark::DoNotOptimize(out);
                mfree(out);
            }
        });
#ifdef TOBRI_BENCH_GLIB
        add(base, "glib", [a, b](benchmark::State &state) {
            for (auto _ : state) {
                char *out = g_strconcat(a->c_str(), b->c_str(), nullptr);
                benchmark::DoNotOptimize(out);
                g_free(out);
            }
        });
#endif
        add(base, "floor", [a, b](benchmark::State &state) {
            for (auto _ : state) {
                const char *x = a->c_str();
                const char *y = b->c_str();
                size_t x_len = strlen(x);
                size_t y_len = strlen(y);
                auto *out = static_cast<char *>(malloc(x_len + y_len + 1));
                memcpy(out, x, x_len);
                memcpy(out + x_len, y, y_len);
                out[x_len + y_len] = '\0';
                benchmark::DoNotOptimize(out);
                free(out);
            }
        });
    }
}

// Each iteration makes a fresh heap copy of the first string (the same
// work for both), joins the second to it and releases the result.
void register_join()
{
    for (size_t n : string_sizes) {
        std::string base = case_name("strjoin", n);
        auto a = letters(n, 'a');
        auto b = letters(n, 'A');
        auto fresh = [a]() {
            auto *first = static_cast<char *>(malloc(a->size() + 1));
            memcpy(first, a->c_str(), a->size() + 1);
            return first;
        };
        add(base, "tobri", [fresh, b](benchmark::State &state) {
            for (auto _ : state) {
                char *out = strjoin(fresh(), b->c_str());
                benchmark::DoNotOptimize(out);
                mfree(out);
            }
        });
        add(base, "floor", [fresh, b](benchmark::State &state) {
            for (auto _ : state) {
                char *first = fresh();
                const char *second = b->c_str();
                size_t first_len = strlen(first);
                size_t second_len = strlen(second);
                auto *out = static_cast<char *>(
                    realloc(first, first_len + second_len + 2));
                out[first_len] = ' ';
                memcpy(out + first_len + 1, second, second_len);
                out[first_len + 1 + second_len] = '\0';
                benchmark::DoNotOptimize(out);
                free(out);
            }
        });
    }
}

// 4 KiB ending in 64 bytes of whitespace, put back before every call.
void register_chomp()
{
    constexpr size_t size = 4096;
    constexpr size_t run = 64;
    auto text = std::make_shared<std::string>(*letters(size - run, 'a'));
    for (size_t i = 0; i < run; ++i)
        text->push_back(" \t\n \r "[i % 6]);
    auto chomp_case = [text](benchmark::State &state, char *(*chomp)(char *)) {
        std::vector<char> buffer(text->begin(), text->end());
        buffer.push_back('\0');
        for (auto _ : state) {
            memcpy(buffer.data() + size - run, text->data() + size - run, run);
            benchmark::DoNotOptimize(chomp(buffer.data()));
        }
    };
    add("strchomp/4096", "tobri",
        [chomp_case](benchmark::State &state) { chomp_case(state, strchomp); });
#ifdef TOBRI_BENCH_GLIB
    add("strchomp/4096", "glib", [chomp_case](benchmark::State &state) {
        chomp_case(state, g_strchomp);
    });
#endif
}

/* ---- The list ------------------------------------------------------------ */

// Items are the addresses of the elements of one array; a search looks for
// an address that no node holds, so it walks the whole list.
std::vector<int> &items()
{
    static std::vector<int> values(100000);
    return values;
}

int differs(const void *item, const void *value)
{
    return item != value;
}

void release(dlist *list)
{
    while (list) {
        dlist *next = list->next;
        free(list);
        list = next;
    }
}

// One implementation's list operations, so that both run the same cases.
template <typename Node>
struct ListOps {
    Node *(*prepend)(Node *, void *);
    Node *(*append)(Node *, void *);
    Node *(*find)(Node *, const void *);
    Node *(*find_custom)(Node *, const void *,
                         int (*)(const void *, const void *));
    void (*release)(Node *);
};

// Building is timed, releasing is not.
template <typename Node>
void build_case(benchmark::State &state, const ListOps<Node> &ops, size_t n,
                bool at_end)
{
    for (auto _ : state) {
        Node *list = nullptr;
        for (size_t i = 0; i < n; ++i)
            list = at_end ? ops.append(list, &items()[i])
                          : ops.prepend(list, &items()[i]);
        benchmark::DoNotOptimize(list);
        state.PauseTiming();
        ops.release(list);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

// Both searches walk a prepended list of every item to its end.
template <typename Node, typename Find>
void find_case(benchmark::State &state, const ListOps<Node> &ops, Find find)
{
    Node *list = nullptr;
    for (int &item : items())
        list = ops.prepend(list, &item);
    int absent = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(find(list, &absent));
    state.SetItemsProcessed(int64_t(state.iterations()) *
                            int64_t(items().size()));
    ops.release(list);
}

template <typename Node>
void register_list(const char *impl, const ListOps<Node> &ops)
{
    const size_t n = items().size();
    add(case_name("dlist_prepend", n), impl,
        [ops, n](benchmark::State &s) { build_case(s, ops, n, false); });
    add(case_name("dlist_find", n), impl,
        [ops](benchmark::State &s) { find_case(s, ops, ops.find); });
    add(case_name("dlist_find_custom", n), impl, [ops](benchmark::State &s) {
        find_case(s, ops, [&ops](Node *list, const void *value) {
            return ops.find_custom(list, value, differs);
        });
    });
    for (size_t m : {size_t(1000), size_t(10000)})
        add(case_name("dlist_append", m), impl,
            [ops, m](benchmark::State &s) { build_case(s, ops, m, true); });
}

void register_lists()
{
    register_list<dlist>("tobri", {dlist_prepend, dlist_append, dlist_find,
                                   dlist_find_custom, release});
#ifdef TOBRI_BENCH_GLIB
    register_list<GSList>("glib",
                          {g_slist_prepend, g_slist_append, g_slist_find,
                           g_slist_find_custom, g_slist_free});
#endif
}

/* ---- The ratio table ----------------------------------------------------- */

// The bound that a case's ratio to a reference must stay within; 0 when
// the case has no target against that reference.
double target(const std::string &name, const std::string &reference)
{
    if (name.rfind("strsplit/", 0) == 0)
        return reference == "glib" ? 1.0 : reference == "floor" ? 1.10 : 0;
    if (name.rfind("cmdline/", 0) == 0)
        return reference == "glib" ? 1.0 : 0;
    if (name.rfind("strconcat/", 0) == 0 || name.rfind("strjoin/", 0) == 0)
        return reference == "floor" ? 1.05 : 0;
    if (name.rfind("dlist_", 0) == 0)
        return reference == "glib" ? 1.10 : 0;
    return 0;
}

// The console output as usual, then the ratio of the medians of every case
// to its references. With --tobri_throughput=FILE it also writes the
// strsplit throughputs (MiB/s by piece size) for the plot.
class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    // Colours only on a terminal: a reporter of our own does not follow
    // --benchmark_color.
    explicit RatioReporter(std::string throughput_file)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular),
          throughput_file_(std::move(throughput_file))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Aggregate ||
                run.aggregate_name != "median")
                continue;
            std::string name = run.run_name.function_name;
            size_t cut = name.rfind('/');
            std::string impl = name.substr(cut + 1);
            std::string base = name.substr(0, cut);
            medians_[base][impl] = run.GetAdjustedRealTime();
            auto bytes = run.counters.find("bytes_per_second");
            if (bytes != run.counters.end())
                throughput_[base][impl] = bytes->second.value / (1 << 20);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        print_table();
        write_throughput();
    }

  private:
    // "0.987 [1.10]" for a ratio with a target, " MISS" appended when it is
    // outside; counts the misses.
    static std::string cell(double ratio, double bound, int *misses)
    {
        char text[64];
        if (bound > 0) {
            bool ok = ratio <= bound;
            *misses += !ok;
            snprintf(text, sizeof text, "%.3f [%.2f]%s", ratio, bound,
                     ok ? "" : " MISS");
        } else {
            snprintf(text, sizeof text, "%.3f", ratio);
        }
        return text;
    }

    void print_table() const
    {
        bool with_before = before().strsplit != nullptr;
        printf("\nRatios of medians (lower is faster; target in brackets)\n");
        printf("%-28s %-20s %-20s ", "case", "tobri/glib", "tobri/floor");
        if (with_before)
            printf("%-14s ", "tobri/before");
        printf("%s\n", "scan/glib");
        int misses = 0;
        for (const std::string &base : case_order()) {
            auto found = medians_.find(base);
            if (found == medians_.end())
                continue;
            const auto &m = found->second;
            printf("%-28s", base.c_str());
            std::vector<const char *> refs = {"glib", "floor"};
            if (with_before)
                refs.push_back("before");
            for (const char *ref : refs) {
                int width = strcmp(ref, "before") == 0 ? 14 : 20;
                auto own = m.find("tobri");
                auto other = m.find(ref);
                if (own == m.end() || other == m.end()) {
                    printf(" %-*s", width, "-");
                    continue;
                }
                printf(" %-*s", width,
                       cell(own->second / other->second, target(base, ref),
                            &misses)
                           .c_str());
            }
            // The share of GLib's time that one counting scan takes.
            auto scan = m.find("scan");
            auto glib = m.find("glib");
            if (scan != m.end() && glib != m.end())
                printf(" %.3f", scan->second / glib->second);
            printf("\n");
        }
        printf("\n%d ratio(s) outside their target\n", misses);
        fflush(stdout);
    }

    void write_throughput() const
    {
        if (throughput_file_.empty())
            return;
        FILE *out = fopen(throughput_file_.c_str(), "w");
        if (!out)
            return;
        fprintf(out, "# kind piece tobri glib floor (MiB/s)\n");
        for (const char *kind : {"one", "three", "runs"}) {
            for (size_t piece : workload::split_piece_sizes) {
                auto it = throughput_.find(
                    case_name(std::string("strsplit/") + kind, piece));
                if (it == throughput_.end())
                    continue;
                fprintf(out, "%s %zu", kind, piece);
                for (const char *impl : {"tobri", "glib", "floor"}) {
                    auto v = it->second.find(impl);
                    fprintf(out, v == it->second.end() ? " NaN" : " %.1f",
                            v == it->second.end() ? 0.0 : v->second);
                }
                fprintf(out, "\n");
            }
            fprintf(out, "\n\n");
        }
        fclose(out);
    }

    std::string throughput_file_;
    std::map<std::string, std::map<std::string, double>> medians_;
    std::map<std::string, std::map<std::string, double>> throughput_;
};

} // namespace

int main(int argc, char **argv)
{
    // Our own flags are taken out before the library sees the rest.
    std::string throughput_file;
    const char throughput_flag[] = "--tobri_throughput=";
    const char before_flag[] = "--tobri_before=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], throughput_flag, sizeof throughput_flag - 1) == 0)
            throughput_file = argv[i] + sizeof throughput_flag - 1;
        else if (strncmp(argv[i], before_flag, sizeof before_flag - 1) == 0) {
            if (!load_before(argv[i] + sizeof before_flag - 1))
                return 1;
        } else
            argv[kept++] = argv[i];
    }
    argc = kept;

    // Every case reuses the heap that the one before left: no block goes to
    // mmap and the heap is never given back, so that no case pays for page
    // faults that another caused, whatever the order of the runs.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);

    register_split();
    register_cmdline();
    register_concat();
    register_join();
    register_chomp();
    register_lists();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(throughput_file);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
