// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// module_open, module_symbol and module_close against the platform's own
// dynamic loader, with fixture plugins built next to this test.
//
// CTest runs this executable with LD_LIBRARY_PATH set to the fixture
// directory, so that the loader's own search finds the fixture by its bare
// name; cases that need it unset unset it themselves.
#include "support/env_guard.h"
#include "support/progress_lines.h"
#include "support/stderr_capture.h"
#include "support/test_name.h"
#include "tobri.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

namespace
{

std::string search_path()
{
    const char *value = std::getenv("LD_LIBRARY_PATH");
    return value ? value : "";
}

using AnswerFn = int (*)(void);

class RealLoader : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("LD_LIBRARY_PATH"), nullptr)
            << "run through CTest, which sets LD_LIBRARY_PATH";
    }
};

TEST_F(RealLoader, OpensByPathAndLooksSymbolsUp)
{
    const std::string path = TOBRI_FIXTURE_PLUGIN;
    StderrCapture capture;
    void *handle = module_open(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void *answer =
        handle ? module_symbol(handle, "tobri_fixture_answer") : nullptr;
    void *missing =
        handle ? module_symbol(handle, "tobri_fixture_missing") : nullptr;
    int result = answer ? reinterpret_cast<AnswerFn>(answer)() : -1;
    int closed = handle ? module_close(handle) : -1;
    std::string output = capture.finish();

    ASSERT_NE(handle, nullptr);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(output, line1(path, search_path()));
}

TEST_F(RealLoader, OpensByPathSilentlyWithoutSearchPath)
{
    EnvGuard env("LD_LIBRARY_PATH", nullptr);
    StderrCapture capture;
    void *handle = module_open(TOBRI_FIXTURE_PLUGIN, RTLD_LAZY);
    std::string output = capture.finish();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(module_close(handle), 0);
    EXPECT_EQ(output, "");
}

TEST_F(RealLoader, OpensBareNameThroughTheLoadersSearch)
{
    const std::string name = TOBRI_FIXTURE_PLUGIN_NAME;
    StderrCapture capture;
    void *handle = module_open(name.c_str(), RTLD_NOW);
    std::string output = capture.finish();
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(module_symbol(handle, "tobri_fixture_answer"), nullptr);
    EXPECT_EQ(module_close(handle), 0);
    EXPECT_EQ(output, line1(name, search_path()));
}

TEST_F(RealLoader, MissingModuleFailsBothAttempts)
{
    const std::string name = "libtobri_no_such_plugin.so";
    StderrCapture capture;
    void *handle = module_open(name.c_str(), RTLD_NOW);
    std::string output = capture.finish();
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(output, line1(name, search_path()) + line2(name, search_path()) +
                          line3(name));
    // The loader's error text is left for the host, about the last attempt.
    const char *error = dlerror();
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find("/usr/lib/plugins/" + name),
              std::string::npos)
        << error;
}

// After a failure, dlerror() tells of the fallback attempt, not of why the
// name itself failed; a host that wants that reason calls dlopen itself,
// first or once more after the failure (as the manual page of module_open
// shows).
TEST_F(RealLoader, DlerrorTellsOfTheFallbackNotTheFirstReason)
{
    struct Case {
        const char *label;
        const char *name;
        const char *first_reason; // in what dlopen(name) itself reports
    };
    const Case cases[] = {
        {"undefined symbol", TOBRI_FIXTURE_UNDEFINED,
         "undefined symbol: tobri_fixture_nowhere"},
        {"no library", TOBRI_FIXTURE_TEXT, TOBRI_FIXTURE_TEXT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(dlopen(c.name, RTLD_NOW), nullptr);
        const char *first = dlerror();
        ASSERT_NE(first, nullptr);
        const std::string reason = first;
        EXPECT_NE(reason.find(c.first_reason), std::string::npos) << reason;

        StderrCapture capture;
        void *handle = module_open(c.name, RTLD_NOW);
        capture.finish();
        EXPECT_EQ(handle, nullptr);
        const char *last = dlerror();
        ASSERT_NE(last, nullptr);
        const std::string after = last;
        EXPECT_NE(after.find(std::string("/usr/lib/plugins/") + c.name),
                  std::string::npos)
            << after;
        EXPECT_EQ(after.find(reason), std::string::npos) << after;
        EXPECT_EQ(after.find("undefined symbol"), std::string::npos) << after;

        EXPECT_EQ(dlopen(c.name, RTLD_NOW), nullptr);
        const char *again = dlerror();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(std::string(again), reason);
    }
}

// An empty name, like NULL, is the main program to the loader: the first
// attempt opens it, and there is no fallback.
TEST_F(RealLoader, EmptyNameOpensTheMainProgram)
{
    StderrCapture capture;
    void *handle = module_open("", RTLD_NOW);
    std::string output = capture.finish();
    ASSERT_NE(handle, nullptr);
    void *main_program = dlopen(nullptr, RTLD_NOW);
    EXPECT_EQ(handle, main_program);
    EXPECT_EQ(output, line1("", search_path()));
    EXPECT_EQ(dlclose(main_program), 0);
    EXPECT_EQ(module_close(handle), 0);
}

TEST_F(RealLoader, MissingModuleWithoutSearchPathWritesOnlyLine3)
{
    EnvGuard env("LD_LIBRARY_PATH", nullptr);
    const std::string name = "libtobri_no_such_plugin.so";
    StderrCapture capture;
    EXPECT_EQ(module_open(name.c_str(), RTLD_NOW), nullptr);
    EXPECT_EQ(capture.finish(), line3(name));
}

// A NULL handle goes to dlsym unchecked, which takes it as RTLD_DEFAULT
// (NULL in the GNU C library and musl): the lookup runs in the global
// scope, which holds the library itself, and a module there only while it
// is open with RTLD_GLOBAL.
TEST_F(RealLoader, NullHandleLooksInTheGlobalScope)
{
    static_assert(RTLD_DEFAULT == nullptr, "NULL is the default scope");
    EXPECT_NE(module_symbol(nullptr, "module_symbol"), nullptr);
    EXPECT_EQ(module_symbol(nullptr, "tobri_fixture_answer"), nullptr);

    StderrCapture capture;
    void *local = module_open(TOBRI_FIXTURE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    void *hidden = module_symbol(nullptr, "tobri_fixture_answer");
    int local_closed = local ? module_close(local) : -1;
    void *global = module_open(TOBRI_FIXTURE_PLUGIN, RTLD_NOW | RTLD_GLOBAL);
    void *answer =
        global ? module_symbol(nullptr, "tobri_fixture_answer") : nullptr;
    void *own =
        global ? module_symbol(global, "tobri_fixture_answer") : nullptr;
    int global_closed = global ? module_close(global) : -1;
    capture.finish();

    ASSERT_NE(local, nullptr);
    EXPECT_EQ(hidden, nullptr) << "an RTLD_LOCAL module is not global";
    EXPECT_EQ(local_closed, 0);
    ASSERT_NE(global, nullptr);
    EXPECT_NE(answer, nullptr);
    EXPECT_EQ(answer, own);
    EXPECT_EQ(global_closed, 0);
}

// Names that no attempt can open. With the real loader every call must
// return NULL with exactly lines 1 to 3, whatever bytes the name or the
// search path hold, and leave the loader's error text for the host. Where
// the plugin directory does not exist, the fallback fails for that reason.
struct Unloadable {
    const char *label;
    std::string name;
    const char *search_path; // LD_LIBRARY_PATH to set; nullptr keeps CTest's
    bool fallback_tried;     // false when the fallback path would not fit
};

void PrintTo(const Unloadable &c, std::ostream *os)
{
    *os << c.label;
}

class RealLoaderUnloadable : public ::testing::TestWithParam<Unloadable>
{
};

TEST_P(RealLoaderUnloadable, FailsBothAttemptsCleanly)
{
    const Unloadable &c = GetParam();
    std::optional<EnvGuard> env;
    if (c.search_path)
        env.emplace("LD_LIBRARY_PATH", c.search_path);
    const std::string value = search_path();

    StderrCapture capture;
    void *handle = module_open(c.name.c_str(), RTLD_NOW);
    std::string output = capture.finish();
    const char *error = dlerror();

    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(output,
              line1(c.name, value) + line2(c.name, value) + line3(c.name));
    ASSERT_NE(error, nullptr);
    if (c.fallback_tried) {
        EXPECT_NE(std::string(error).find("/usr/lib/plugins/" + c.name),
                  std::string::npos)
            << error;
        if (access("/usr/lib/plugins", F_OK) != 0) {
            EXPECT_NE(std::string(error).find("No such file or directory"),
                      std::string::npos)
                << error;
        }
    } else {
        // No second attempt: the text is the first attempt's.
        EXPECT_EQ(std::string(error).find("/usr/lib/plugins/"),
                  std::string::npos)
            << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RealLoaderUnloadable,
    ::testing::Values(
        Unloadable{"text file", TOBRI_FIXTURE_TEXT, nullptr, true},
        Unloadable{"empty file", TOBRI_FIXTURE_EMPTY, nullptr, true},
        Unloadable{"directory", TOBRI_FIXTURE_DIR, nullptr, true},
        Unloadable{"name of 10000 bytes", std::string(10000, 'n'), nullptr,
                   false},
        Unloadable{"format directives in the name", "%s%n%x%%.so", nullptr,
                   true},
        Unloadable{"newline in the name", "libtobri\nplugin.so", nullptr, true},
        Unloadable{"format directives in the search path",
                   "libtobri_no_such_plugin.so", "%s%n%x%%:/nowhere", true}),
    [](const auto &test_info) { return test_name(test_info.param.label); });

} // namespace
