// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// module_open, module_symbol and module_close against a scripted loader:
// the exact attempts, paths, flags and progress lines.
#include "support/alloc_probe.h"
#include "support/env_guard.h"
#include "support/progress_lines.h"
#include "support/scripted_dl.h"
#include "support/stderr_capture.h"
#include "support/test_name.h"
#include "tobri.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <limits.h>
#include <stdio_ext.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using scripted_dl::fake_handle;

struct OpenCase {
    const char *label;
    const char *search_path; // LD_LIBRARY_PATH, nullptr: unset
    std::string name;
    std::vector<void *> open_results;  // what each dlopen returns
    std::vector<std::string> attempts; // the names dlopen must get
    std::string output;                // exactly what stderr must get
    void *result;
};

// GoogleTest prints each parameter into the test list, and CTest's test
// names; the raw bytes it would print by default hold addresses and
// uninitialised string storage. The label says it all.
void PrintTo(const OpenCase &c, std::ostream *os)
{
    *os << c.label;
}

std::vector<OpenCase> open_cases()
{
    const std::string n = "libdemo.so";
    const std::string fallback = "/usr/lib/plugins/libdemo.so";
    const char *fmt = "%s%n%x%%";
    return {
        {"unset, first attempt opens",
         nullptr,
         n,
         {fake_handle(1)},
         {n},
         "",
         fake_handle(1)},
        {"set, first attempt opens",
         "/opt/a:/opt/b",
         n,
         {fake_handle(1)},
         {n},
         line1(n, "/opt/a:/opt/b"),
         fake_handle(1)},
        {"set but empty counts as set",
         "",
         n,
         {fake_handle(1)},
         {n},
         line1(n, ""),
         fake_handle(1)},
        {"unset, plugin directory opens",
         nullptr,
         n,
         {nullptr, fake_handle(2)},
         {n, fallback},
         line3(n),
         fake_handle(2)},
        {"set, plugin directory opens",
         "/opt/a",
         n,
         {nullptr, fake_handle(2)},
         {n, fallback},
         line1(n, "/opt/a") + line2(n, "/opt/a") + line3(n),
         fake_handle(2)},
        {"set, both fail",
         "/opt/a",
         n,
         {nullptr, nullptr},
         {n, fallback},
         line1(n, "/opt/a") + line2(n, "/opt/a") + line3(n),
         nullptr},
        {"unset, both fail",
         nullptr,
         n,
         {nullptr, nullptr},
         {n, fallback},
         line3(n),
         nullptr},
        {"relative path lands below the plugin directory",
         nullptr,
         "sub/dir/libdemo.so",
         {nullptr, nullptr},
         {"sub/dir/libdemo.so", "/usr/lib/plugins/sub/dir/libdemo.so"},
         line3("sub/dir/libdemo.so"),
         nullptr},
        // The name is not normalised: "./" stays, and "../" climbs out of
        // the plugin directory.
        {"dot slash stays in the fallback path",
         nullptr,
         "./libdemo.so",
         {nullptr, nullptr},
         {"./libdemo.so", "/usr/lib/plugins/./libdemo.so"},
         line3("./libdemo.so"),
         nullptr},
        {"dot dot leads out of the plugin directory",
         nullptr,
         "../../tmp/libdemo.so",
         {nullptr, nullptr},
         {"../../tmp/libdemo.so", "/usr/lib/plugins/../../tmp/libdemo.so"},
         line3("../../tmp/libdemo.so"),
         nullptr},
        {"absolute path gives two slashes",
         nullptr,
         "/opt/libdemo.so",
         {nullptr, nullptr},
         {"/opt/libdemo.so", "/usr/lib/plugins//opt/libdemo.so"},
         line3("/opt/libdemo.so"),
         nullptr},
        {"format directives are printed as text",
         fmt,
         fmt,
         {nullptr, nullptr},
         {fmt, std::string("/usr/lib/plugins/") + fmt},
         line1(fmt, fmt) + line2(fmt, fmt) + line3(fmt),
         nullptr},
        {"newline in a name is printed as it is",
         nullptr,
         "a\nb.so",
         {nullptr, nullptr},
         {"a\nb.so", "/usr/lib/plugins/a\nb.so"},
         line3("a\nb.so"),
         nullptr},
        {"empty name",
         nullptr,
         "",
         {nullptr, nullptr},
         {"", "/usr/lib/plugins/"},
         line3(""),
         nullptr},
    };
}

class ModuleOpen : public ::testing::TestWithParam<OpenCase>
{
};

TEST_P(ModuleOpen, AttemptsLinesAndResult)
{
    const OpenCase &c = GetParam();
    for (int flags :
         {RTLD_LAZY, RTLD_NOW | RTLD_GLOBAL, RTLD_NOW | RTLD_LOCAL}) {
        EnvGuard env("LD_LIBRARY_PATH", c.search_path);
        scripted_dl::Script script;
        script.open_results.assign(c.open_results.begin(),
                                   c.open_results.end());
        scripted_dl::reset(script);

        StderrCapture capture;
        void *handle = module_open(c.name.c_str(), flags);
        std::string output = capture.finish();

        EXPECT_EQ(handle, c.result);
        EXPECT_EQ(output, c.output);
        EXPECT_EQ(scripted_dl::search_path_reads(), 1);
        const auto &calls = scripted_dl::calls();
        ASSERT_EQ(calls.size(), c.attempts.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].fn, "dlopen");
            EXPECT_FALSE(calls[i].null_name);
            EXPECT_EQ(calls[i].name, c.attempts[i]);
            EXPECT_EQ(calls[i].flags, flags) << "attempt " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ModuleOpen, ::testing::ValuesIn(open_cases()),
                         [](const auto &test_info) {
                             return test_name(test_info.param.label);
                         });

TEST(ModuleOpenNull, NameGoesToTheLoaderAsNull)
{
    EnvGuard env("LD_LIBRARY_PATH", "/opt/a");
    scripted_dl::Script script;
    script.open_results = {fake_handle(7)};
    scripted_dl::reset(script);

    StderrCapture capture;
    void *handle = module_open(nullptr, RTLD_NOW);
    std::string output = capture.finish();

    EXPECT_EQ(handle, fake_handle(7));
    EXPECT_EQ(output, line1("(null)", "/opt/a"));
    ASSERT_EQ(scripted_dl::calls().size(), 1u);
    EXPECT_TRUE(scripted_dl::calls()[0].null_name);
}

TEST(ModuleOpenNull, FailedNullNameMakesNoFallbackPath)
{
    EnvGuard env("LD_LIBRARY_PATH", "/opt/a");
    scripted_dl::reset();

    StderrCapture capture;
    void *handle = module_open(nullptr, RTLD_NOW);
    std::string output = capture.finish();

    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(output, line1("(null)", "/opt/a") + line2("(null)", "/opt/a") +
                          line3("(null)"));
    ASSERT_EQ(scripted_dl::calls().size(), 1u);
}

// The fallback path is "/usr/lib/plugins/" (17 bytes) plus the name, and
// must fit PATH_MAX bytes with its terminator.
TEST(ModuleOpenLongName, FallbackPathAtTheLimitIsTried)
{
    EnvGuard env("LD_LIBRARY_PATH", nullptr);
    std::string name(PATH_MAX - 18, 'n');
    scripted_dl::reset();

    StderrCapture capture;
    EXPECT_EQ(module_open(name.c_str(), RTLD_NOW), nullptr);
    EXPECT_EQ(capture.finish(), line3(name));
    const auto &calls = scripted_dl::calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].name, "/usr/lib/plugins/" + name);
    EXPECT_EQ(calls[1].name.size(), size_t(PATH_MAX - 1));
}

TEST(ModuleOpenLongName, FallbackPathPastTheLimitIsSkipped)
{
    for (size_t len :
         {size_t(PATH_MAX - 17), size_t(PATH_MAX), size_t(10000)}) {
        EnvGuard env("LD_LIBRARY_PATH", "/opt/a");
        std::string name(len, 'n');
        scripted_dl::reset();

        StderrCapture capture;
        EXPECT_EQ(module_open(name.c_str(), RTLD_NOW), nullptr);
        EXPECT_EQ(capture.finish(),
                  line1(name, "/opt/a") + line2(name, "/opt/a") + line3(name));
        const auto &calls = scripted_dl::calls();
        ASSERT_EQ(calls.size(), 1u) << len;
        EXPECT_EQ(calls[0].name, name);
    }
}

TEST(ModuleOpenLongName, OpensOnTheFirstAttemptAtAnyLength)
{
    EnvGuard env("LD_LIBRARY_PATH", nullptr);
    std::string name(10000, 'n');
    scripted_dl::Script script;
    script.open_results = {fake_handle(3)};
    scripted_dl::reset(script);
    EXPECT_EQ(module_open(name.c_str(), RTLD_LAZY), fake_handle(3));
}

TEST(ModuleSymbol, PassesArgumentsAndResultThrough)
{
    for (void *result : {fake_handle(9), static_cast<void *>(nullptr)}) {
        scripted_dl::Script script;
        script.symbol_result = result;
        scripted_dl::reset(script);

        StderrCapture capture;
        EXPECT_EQ(module_symbol(fake_handle(4), "plugin_init"), result);
        EXPECT_EQ(capture.finish(), "");
        const auto &calls = scripted_dl::calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].fn, "dlsym");
        EXPECT_EQ(calls[0].handle, fake_handle(4));
        EXPECT_EQ(calls[0].name, "plugin_init");
    }
}

TEST(ModuleClose, PassesHandleAndResultThrough)
{
    for (int result : {0, 1, -1}) {
        scripted_dl::Script script;
        script.close_result = result;
        scripted_dl::reset(script);

        StderrCapture capture;
        EXPECT_EQ(module_close(fake_handle(5)), result);
        EXPECT_EQ(capture.finish(), "");
        const auto &calls = scripted_dl::calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].fn, "dlclose");
        EXPECT_EQ(calls[0].handle, fake_handle(5));
    }
}

// The numbers of the requests in `calls` (one module_open) that obtained
// blocks of the lines' sizes and gave them back: the lines' own blocks.
std::vector<size_t> line_requests(const std::vector<probe::Call> &calls,
                                  const std::string (&lines)[3])
{
    const auto frees = probe::freed(calls);
    std::vector<size_t> out;
    size_t request = 0;
    for (const auto &call : calls) {
        if (call.op == probe::Op::Free)
            continue;
        ++request;
        bool freed =
            std::find(frees.begin(), frees.end(), call.out) != frees.end();
        for (const auto &line : lines) {
            if (call.op == probe::Op::Malloc && call.size == line.size() &&
                freed)
                out.push_back(request);
        }
    }
    return out;
}

// A name that opens nowhere, with LD_LIBRARY_PATH set: all three lines.
class ModuleOpenLines : public testing::Test
{
  protected:
    const std::string name = "libtobri_missing_plugin.so";
    const std::string search_path = "/opt/plugins";
    EnvGuard env{"LD_LIBRARY_PATH", search_path.c_str()};
    const std::string lines[3] = {line1(name, search_path),
                                  line2(name, search_path), line3(name)};
    const std::string output = lines[0] + lines[1] + lines[2];
};

// Each progress line is written from a block of its own, which goes back
// to the allocator; where none can be had, the line is still written
// whole. The lines' blocks are told from the scripted loader's by their
// sizes, which differ for this search path, and by being freed.
TEST_F(ModuleOpenLines, WholeWithoutTheirBlocks)
{
    REQUIRE_PROBE();

    // Twice: the first run leaves the scripted loader's records with the
    // room that every later run finds, so that the requests of the second
    // are numbered as in the runs that fail one.
    void *handle = fake_handle(1);
    std::vector<probe::Call> calls;
    for (int run = 0; run < 2; ++run) {
        scripted_dl::reset();
        StderrCapture capture;
        calls =
            probe::watch([&] { handle = module_open(name.c_str(), RTLD_NOW); });
        EXPECT_EQ(handle, nullptr);
        ASSERT_EQ(capture.finish(), output);
    }
    const std::vector<size_t> requests = line_requests(calls, lines);
    ASSERT_EQ(requests.size(), 3u)
        << "a block of each line's size, freed in the call";

    for (size_t fail_at : requests) {
        scripted_dl::reset();
        StderrCapture failing;
        handle = fake_handle(1);
        probe::watch([&] { handle = module_open(name.c_str(), RTLD_NOW); },
                     fail_at);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(failing.finish(), output)
            << "request " << fail_at << " failed";
    }
}

// A stream that stands in for stderr in the test below. stdio never locks
// it by itself (FSETLOCKING_BYCALLER): only flockfile holds its lock. What
// is written lands in fixed storage, for the request numbers must not move.
// At each write from the testing thread into the watched range of the
// output, another thread tries the lock and, where it gets it, writes a
// line of its own through the stream, as any thread may between two calls
// that write to stderr.
class WatchedStderr
{
  public:
    WatchedStderr()
    {
        cookie_io_functions_t io = {};
        io.write = &WatchedStderr::write;
        stream_ = fopencookie(this, "w", io);
        if (!stream_)
            return;
        setvbuf(stream_, nullptr, _IONBF, 0);
        __fsetlocking(stream_, FSETLOCKING_BYCALLER);
        saved_ = stderr;
        stderr = stream_;
        other_ = std::thread([this] { serve(); });
    }

    ~WatchedStderr()
    {
        if (!stream_)
            return;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        other_.join();
        stderr = saved_;
        std::fclose(stream_);
    }

    WatchedStderr(const WatchedStderr &) = delete;
    WatchedStderr &operator=(const WatchedStderr &) = delete;

    bool ready() const
    {
        return stream_ != nullptr;
    }

    // The writes at offsets from..to of the output are watched.
    void watch(size_t from, size_t to)
    {
        from_ = from;
        to_ = to;
        len_ = 0;
        watched_ = 0;
        intrusions_ = 0;
    }

    std::string text() const
    {
        return std::string(text_, len_);
    }

    size_t watched() const
    {
        return watched_;
    }

    // Watched writes during which the other thread got the lock.
    size_t intrusions() const
    {
        return intrusions_;
    }

    // Whether another thread can take the stream's lock now.
    bool lock_free()
    {
        return ask() == Answer::GotIn;
    }

    static constexpr char intruder_line[] = "[another thread]\n";

  private:
    enum class Answer { None, GotIn, Refused };

    static ssize_t write(void *cookie, const char *buf, size_t size)
    {
        auto *self = static_cast<WatchedStderr *>(cookie);
        size_t at = self->len_;
        size = std::min(size, sizeof self->text_ - at);
        std::memcpy(self->text_ + at, buf, size);
        self->len_ += size;
        if (std::this_thread::get_id() != self->other_.get_id() &&
            at >= self->from_ && at < self->to_) {
            ++self->watched_;
            if (self->ask() == Answer::GotIn)
                ++self->intrusions_;
        }
        return ssize_t(size);
    }

    // Has the other thread try the lock, and waits for its answer.
    Answer ask()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        answer_ = Answer::None;
        asked_ = true;
        wake_.notify_all();
        wake_.wait(hold, [this] { return answer_ != Answer::None; });
        return answer_;
    }

    void serve()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        for (;;) {
            wake_.wait(hold, [this] { return asked_ || quit_; });
            if (quit_)
                return;
            asked_ = false;
            Answer answer = Answer::Refused;
            if (ftrylockfile(stream_) == 0) {
                std::fputs(intruder_line, stream_);
                funlockfile(stream_);
                answer = Answer::GotIn;
            }
            answer_ = answer;
            wake_.notify_all();
        }
    }

    std::FILE *stream_ = nullptr;
    std::FILE *saved_ = nullptr;
    std::thread other_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool asked_ = false;
    bool quit_ = false;
    Answer answer_ = Answer::None;
    char text_[8192] = {};
    size_t len_ = 0;
    size_t from_ = 0, to_ = 0;
    size_t watched_ = 0, intrusions_ = 0;
};

// A line written without its block goes out part by part under the
// stream's lock: another thread that writes to stderr meanwhile cannot get
// between the parts, and can once the line is out.
TEST_F(ModuleOpenLines, WithoutTheirBlocksUnderTheStreamLock)
{
    REQUIRE_PROBE();

    WatchedStderr err;
    ASSERT_TRUE(err.ready());
    std::fputs("", stderr); // the stream's first write, before any count
    void *handle = fake_handle(1);
    std::vector<probe::Call> calls;
    for (int run = 0; run < 2; ++run) { // as in WholeWithoutTheirBlocks
        scripted_dl::reset();
        err.watch(0, 0);
        calls =
            probe::watch([&] { handle = module_open(name.c_str(), RTLD_NOW); });
        ASSERT_EQ(err.text(), output);
    }
    const std::vector<size_t> requests = line_requests(calls, lines);
    ASSERT_EQ(requests.size(), 3u);

    size_t from = 0;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1) + " without its block");
        scripted_dl::reset();
        err.watch(from, from + lines[i].size());
        probe::watch([&] { handle = module_open(name.c_str(), RTLD_NOW); },
                     requests[i]);
        EXPECT_EQ(handle, nullptr);
        EXPECT_GT(err.watched(), 1u) << "the line went out in one piece";
        EXPECT_EQ(err.intrusions(), 0u) << "another thread got into the line";
        EXPECT_EQ(err.text(), output);
        EXPECT_TRUE(err.lock_free()) << "the stream is still locked";
        from += lines[i].size();
    }
}

TEST(ModuleFunctions, NeverCallDlerror)
{
    EnvGuard env("LD_LIBRARY_PATH", "/opt/a");
    scripted_dl::reset();
    StderrCapture capture;
    EXPECT_EQ(module_open("libmissing.so", RTLD_NOW), nullptr);
    module_symbol(fake_handle(1), "missing");
    module_close(fake_handle(1));
    capture.finish();
    for (const auto &call : scripted_dl::calls())
        EXPECT_NE(call.fn, "dlerror");
}

} // namespace
