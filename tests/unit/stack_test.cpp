// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// Every exported function, on each of its paths, on a thread whose stack
// is PTHREAD_STACK_MIN, the least that a host may give a thread; and the
// stack that each family needs at most, as the manual states it, measured
// on a painted stack.
//
// CTest runs this executable with LD_LIBRARY_PATH set to the fixture
// directory, as the real loader's tests.
#include "support/env_guard.h"
#include "support/progress_lines.h"
#include "support/stderr_capture.h"
#include "support/test_name.h"
#include "tobri.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <limits.h>
#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define STACK_TEST_VALGRIND_CHECK 1
#endif

namespace
{

// The families, as the manual names the stack that each needs.
enum class Family { Plugin, Splitting, Other };

const char *family_name(Family f)
{
    switch (f) {
    case Family::Plugin:
        return "plugin modules";
    case Family::Splitting:
        return "strsplit and create_cmdline_args";
    case Family::Other:
        return "the other functions";
    }
    return "?";
}

// The most stack that a family's call takes, from the caller's frame on,
// as the manual (NOTES) states it: the C library's functions that it
// calls are included, and so is the loader's binding of such a
// function on its first call, which saves the vector registers on the
// stack (about 3 KiB on x86-64 with AVX-512). module_open's failing
// path takes the loader's failing search and the fallback path's 4 KiB,
// 10.3 KiB at most on ppc64 in glibc 2.36; strsplit keeps the first
// occurrences that it finds on its stack, and strstr a table for long
// delimiters.
size_t stack_bound(Family f)
{
    switch (f) {
    case Family::Plugin:
        return 11 * 1024;
    case Family::Splitting:
        return 9 * 1024;
    case Family::Other:
        return 4 * 1024;
    }
    return 0;
}

std::string repeated(const std::string &unit, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += unit;
    return out;
}

// Inputs made before any thread starts, so that only the library's calls
// run on the small stacks.
struct Inputs {
    std::string many_pieces = repeated("word,", 5000);
    std::string false_candidates = repeated(repeated("a", 40) + "b", 600);
    std::string long_delim = repeated("a", 99999) + "b";
    // Two false candidates of 99,999 bytes hand over to strstr, which
    // finds the occurrence ten bytes on.
    std::string near_misses = repeated("a", 100009) + "b" + repeated("a", 1000);
    std::string long_line = "  " + repeated("arg  ", 3000);
    std::string long_name = "/" + std::string(10000, 'n');
};

const Inputs &inputs()
{
    static const Inputs in;
    return in;
}

// Each path returns whether the calls did what they should, so that a
// path that went wrong on the small stack is not taken for one that ran.
struct Path {
    const char *label;
    Family family;
    const char *search_path; // LD_LIBRARY_PATH for the call; nullptr: unset
    int lines;               // progress lines that the path writes
    bool (*run)();
};

void PrintTo(const Path &p, std::ostream *os)
{
    *os << p.label;
}

bool split_gives(const char *s, const char *delim, size_t pieces)
{
    char **v = strsplit(s, delim);
    size_t n = 0;
    while (v && v[n])
        ++n;
    strfreev(v);
    return v && n == pieces;
}

int compare_ints(const void *a, const void *b)
{
    return *static_cast<const int *>(a) - *static_cast<const int *>(b);
}

const Path paths[] = {
    {"mfree", Family::Other, nullptr, 0,
     [] {
         mfree(nullptr);
         mfree(std::malloc(32));
         return true;
     }},
    {"module_open by path with line 1, symbols, close", Family::Plugin,
     TOBRI_FIXTURE_DIR, 1,
     [] {
         void *h = module_open(TOBRI_FIXTURE_PLUGIN, RTLD_NOW);
         bool ok = h && module_symbol(h, "tobri_fixture_answer") &&
                   !module_symbol(h, "tobri_fixture_missing");
         return ok && module_close(h) == 0;
     }},
    {"module_open by bare name, silent", Family::Plugin, nullptr, 0,
     [] {
         // The loader finds it by the search path it read at start-up.
         void *h = module_open(TOBRI_FIXTURE_PLUGIN_NAME, RTLD_LAZY);
         return h && module_close(h) == 0;
     }},
    {"module_open failing, lines 1 to 3", Family::Plugin, "/nowhere", 3,
     [] { return !module_open("libtobri_no_such_plugin.so", RTLD_NOW); }},
    {"module_open failing, line 3", Family::Plugin, nullptr, 1,
     [] { return !module_open("libtobri_no_such_plugin.so", RTLD_NOW); }},
    {"module_open failing, name too long for the fallback", Family::Plugin,
     "/nowhere", 3,
     [] { return !module_open(inputs().long_name.c_str(), RTLD_NOW); }},
    {"module_open of NULL, the program itself", Family::Plugin, "/nowhere", 1,
     [] {
         void *h = module_open(nullptr, RTLD_NOW);
         return h && module_close(h) == 0;
     }},
    {"strconcat, strjoin, strchop, strchomp", Family::Other, nullptr, 0,
     [] {
         char *s = strconcat("one", "two  \t");
         s = s ? strjoin(s, s) : nullptr;
         bool ok =
             s && std::strcmp(strchomp(strchop(s)), "onetwo  \t onetwo") == 0;
         mfree(s);
         return ok && !strconcat(nullptr, "x") && !strjoin(nullptr, "x");
     }},
    {"strsplit of a short input", Family::Splitting, nullptr, 0,
     [] { return split_gives("a,,b,c,", ",", 4); }},
    {"strsplit of 5000 pieces", Family::Splitting, nullptr, 0,
     [] { return split_gives(inputs().many_pieces.c_str(), ",", 5001); }},
    {"strsplit among false candidates", Family::Splitting, nullptr, 0,
     [] {
         return split_gives(inputs().false_candidates.c_str(), "aaaaaaaab",
                            601);
     }},
    {"strsplit at a delimiter of 100,000 bytes", Family::Splitting, nullptr, 0,
     [] {
         return split_gives(inputs().near_misses.c_str(),
                            inputs().long_delim.c_str(), 2);
     }},
    {"strsplit failing and strfreev", Family::Splitting, nullptr, 0,
     [] {
         strfreev(nullptr);
         return !strsplit("abc", "") && !strsplit(nullptr, ",");
     }},
    {"create_cmdline_args", Family::Splitting, nullptr, 0,
     [] {
         int argc = -1;
         char **argv = create_cmdline_args(inputs().long_line.c_str(), &argc);
         bool ok = argv && argc == 3001;
         strfreev(argv);
         return ok && !create_cmdline_args(nullptr, &argc) && argc == 0;
     }},
    {"the list", Family::Other, nullptr, 0,
     [] {
         static int items[] = {1, 2, 3};
         dlist *l = dlist_append(nullptr, &items[1]);
         l = dlist_append(l, &items[2]);
         dlist *first = dlist_prepend(l, &items[0]);
         if (!first)
             return false;
         l = first;
         int two = 2;
         bool ok = dlist_next(l)->data == &items[1] &&
                   dlist_last_node(l)->data == &items[2] &&
                   dlist_find(l, &items[2]) == dlist_last_node(l) &&
                   dlist_find_custom(l, &two, compare_ints) == dlist_next(l);
         l = dlist_delete_node(l, dlist_next(l));
         l = dlist_delete_node(
             l, static_cast<dlist *>(std::malloc(sizeof(dlist))));
         while (l)
             l = dlist_delete_node(l, l);
         return ok;
     }},
};

struct Job {
    const Path *path;
    bool ok = false;
    char *painted_low = nullptr;  // the painted stack's lowest byte, if any
    char *painted_high = nullptr; // and the end of it
    size_t depth = 0;             // stack taken below the thread's frame
};

constexpr unsigned char paint = 0x5c;

// Whether the stack grows down, as on most machines, or up, as on PA-RISC:
// a callee's frame lies below its caller's, or above it.
__attribute__((noinline)) bool frame_below(const volatile char *caller)
{
    volatile char callee = 0;
    return reinterpret_cast<uintptr_t>(&callee) <
           reinterpret_cast<uintptr_t>(caller);
}

bool stack_grows_down()
{
    volatile char here = 0;
    return frame_below(&here);
}

void *run_job(void *arg)
{
    auto *job = static_cast<Job *>(arg);
    volatile char here = 0;
    job->ok = job->path->run();
    if (job->painted_low) {
        // The farthest byte from this frame, in the direction the stack
        // grows, that is no longer paint.
        const char *frame = const_cast<const char *>(&here);
        if (stack_grows_down()) {
            const char *low = job->painted_low;
            while (low < frame && static_cast<unsigned char>(*low) == paint)
                ++low;
            job->depth = size_t(frame - low);
        } else {
            // The C library keeps the thread's own data at the far end
            // of a stack that grows up: the call reached the first long
            // run of paint above the frame.
            const size_t run = 512;
            const char *end = job->painted_high;
            const char *high = frame;
            size_t painted = 0;
            while (high + painted < end && painted < run) {
                if (static_cast<unsigned char>(high[painted]) == paint) {
                    ++painted;
                } else {
                    high += painted + 1;
                    painted = 0;
                }
            }
            job->depth = size_t(high - frame);
        }
    }
    return nullptr;
}

// Runs the path on a thread of its own with the attributes given; false
// when the thread could not be started.
bool run_on_thread(Job &job, pthread_attr_t &attr)
{
    pthread_t thread;
    if (pthread_create(&thread, &attr, run_job, &job) != 0)
        return false;
    return pthread_join(thread, nullptr) == 0;
}

class SmallStack : public testing::TestWithParam<Path>
{
};

// The C library allocates the thread's stack, with a guard page below it:
// a call that needs more than is there faults.
TEST_P(SmallStack, RunsOnMinimumStack)
{
    EnvGuard env("LD_LIBRARY_PATH", GetParam().search_path);
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, size_t(PTHREAD_STACK_MIN)), 0);
    Job job{&GetParam()};
    StderrCapture capture;
    bool ran = run_on_thread(job, attr);
    std::string output = capture.finish();
    pthread_attr_destroy(&attr);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(job.ok) << "stderr: " << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), GetParam().lines)
        << output;
}

// Where the stack that a call takes is the plain build's: not under a
// sanitizer, whose instrumentation and interceptors take stack of their
// own, nor under valgrind, which takes the bytes below the stack pointer
// for undefined.
const char *measuring_skipped()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return "a sanitizer build takes more stack than the plain one";
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return "a sanitizer build takes more stack than the plain one";
#endif
#endif
#ifdef STACK_TEST_VALGRIND_CHECK
    if (RUNNING_ON_VALGRIND)
        return "valgrind cannot read the painted stack below the stack "
               "pointer";
#endif
    return nullptr;
}

// The stack that a path takes, below the frame of the thread's function:
// the thread runs on a painted block, and the lowest byte that is no
// longer paint shows how deep the call went.
size_t measured_depth(const Path &p)
{
    const size_t size = 256 * 1024;
    void *map = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        return 0;
    std::memset(map, paint, size);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, map, size);
    Job job{&p};
    job.painted_low = static_cast<char *>(map);
    job.painted_high = static_cast<char *>(map) + size;
    StderrCapture capture;
    bool ran = run_on_thread(job, attr);
    capture.finish();
    pthread_attr_destroy(&attr);
    munmap(map, size);
    return ran && job.ok ? job.depth : 0;
}

TEST_P(SmallStack, TakesAtMostWhatTheManualSays)
{
    if (const char *why = measuring_skipped())
        GTEST_SKIP() << why;
    const Path &p = GetParam();
    EnvGuard env("LD_LIBRARY_PATH", p.search_path);
    size_t depth = measured_depth(p);
    ASSERT_GT(depth, 0u) << "the path did not run";
    EXPECT_LE(depth, stack_bound(p.family))
        << p.label << " (" << family_name(p.family) << ")";
    std::printf("%s: %zu bytes of stack\n", p.label, depth);
}

INSTANTIATE_TEST_SUITE_P(Paths, SmallStack, testing::ValuesIn(paths),
                         [](const auto &test_info) {
                             return test_name(test_info.param.label);
                         });

// The measurement itself: a call that takes a known amount of stack
// shows at least that much, whichever way the stack grows. Where the
// painted stack showed nothing, every bound above would hold unmeasured.
TEST(SmallStackMeasure, SeesACallOfKnownDepth)
{
    if (const char *why = measuring_skipped())
        GTEST_SKIP() << why;
    bool (*const six_thousand_bytes)() = [] {
        volatile char block[6000];
        for (size_t i = 0; i < sizeof block; ++i)
            block[i] = char(i);
        return block[5999] == char(5999);
    };
    static const Path known = {"a call with a 6000-byte array", Family::Other,
                               nullptr, 0, six_thousand_bytes};
    EXPECT_GE(measured_depth(known), 6000u);
}

// What the manual adds about module_open: for a name without a slash,
// the loader's search builds each path that it tries on the stack, so
// the stack taken grows with the name.
TEST(SmallStackLoader, BareNameTakesStackAsLongAsTheName)
{
    if (const char *why = measuring_skipped())
        GTEST_SKIP() << why;
    static const Path bare = {
        "module_open of a bare name of 8000 bytes", Family::Plugin, nullptr, 1,
        [] { return !module_open(std::string(8000, 'n').c_str(), RTLD_NOW); }};
    EnvGuard env("LD_LIBRARY_PATH", bare.search_path);
    EXPECT_GT(measured_depth(bare), 8000u);
}

// Where that leaves the limit, as the manual's BUGS give it for x86-64: on
// a PTHREAD_STACK_MIN thread a bare name of about 8,800 bytes still opens
// without overflowing the stack (this one is a little shorter, for the
// compilers' frames).
TEST(SmallStackLoader, BareNameUpToTheManualsLimitRunsOnMinimumStack)
{
    if (const char *why = measuring_skipped())
        GTEST_SKIP() << why;
#if !defined(__x86_64__)
    GTEST_SKIP() << "the manual gives the limit for x86-64";
#endif
    static const Path bare = {
        "module_open of a bare name of 8500 bytes", Family::Plugin, nullptr, 1,
        [] { return !module_open(std::string(8500, 'n').c_str(), RTLD_NOW); }};
    EnvGuard env("LD_LIBRARY_PATH", bare.search_path);
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, size_t(PTHREAD_STACK_MIN)), 0);
    Job job{&bare};
    StderrCapture capture;
    bool ran = run_on_thread(job, attr);
    std::string output = capture.finish();
    pthread_attr_destroy(&attr);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(job.ok) << output;
}

} // namespace
