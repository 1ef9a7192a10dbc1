// module_open, module_symbol and module_close against the platform's own
// dynamic loader, with fixture plugins built next to this test.
//
// CTest runs this executable with LD_LIBRARY_PATH set to the fixture
// directory, so that the loader's own search finds the fixture by its bare
// name; cases that need it unset unset it themselves.
#include "support/env_guard.h"
#include "support/stderr_capture.h"
#include "tobri.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace
{

// Builds the notice expected first whenever LD_LIBRARY_PATH is set, whether or not the load then
// succeeds. The tests compare whole output for equality, so the wording, spacing and final newline
// here must match what module_open writes.
std::string line1(const std::string &name, const std::string &value)
{
    return "INFO - tobri searching for plugin " + name +
           " in LD_LIBRARY_PATH: " + value + "\n";
}

// Expected only when the variable is set and the first attempt failed; it then stands between
// line1 and line3.
std::string line2(const std::string &name, const std::string &value)
{
    return "Error loading plugin " + name + " from " + value +
           ", trying default path\n";
}

// Announces the last attempt. With LD_LIBRARY_PATH unset it is the only line a failed open writes.
std::string line3(const std::string &name)
{
    return "INFO - tobri searching for plugin " + name +
           " in /usr/lib/plugins\n";
}

std::string search_path()
{
    // A std::string must not be built from a null pointer, so an unset variable becomes an empty
    // string.
    const char *value = std::getenv("LD_LIBRARY_PATH");
    return value ? value : "";
}

using AnswerFn = int (*)(void);

class RealLoader : public ::testing::Test
{
  protected:
    // A fatal failure here keeps the test body from running. Cases that unset the variable do so
    // in their body, after this check has passed.
    void SetUp() override
    {
        ASSERT_NE(std::getenv("LD_LIBRARY_PATH"), nullptr)
            << "run through CTest, which sets LD_LIBRARY_PATH";
    }
};

TEST_F(RealLoader, OpensByPathAndLooksSymbolsUp)
{
    const std::string path = TOBRI_FIXTURE_PLUGIN;
    // The capture spans the open, both lookups, the plugin call and the close, so the final
    // comparison also shows that a failed lookup and the close write nothing.
    StderrCapture capture;
    void *handle = module_open(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void *answer =
        handle ? module_symbol(handle, "tobri_fixture_answer") : nullptr;
    void *missing =
        handle ? module_symbol(handle, "tobri_fixture_missing") : nullptr;
    // Called before module_close, while the plugin's code is still mapped. The -1 fallbacks differ
    // from the expected 42 and 0, and a failed open never leads to a call through null.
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
    // dlerror clears its message when read, so the single result is kept for both checks. Finding
    // the /usr/lib/plugins path in it shows that the second attempt failed last.
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find("/usr/lib/plugins/" + name),
              std::string::npos)
        << error;
}

TEST_F(RealLoader, MissingModuleWithoutSearchPathWritesOnlyLine3)
{
    EnvGuard env("LD_LIBRARY_PATH", nullptr);
    const std::string name = "libtobri_no_such_plugin.so";
    StderrCapture capture;
    EXPECT_EQ(module_open(name.c_str(), RTLD_NOW), nullptr);
    EXPECT_EQ(capture.finish(), line3(name));
}

TEST_F(RealLoader, FilesThatAreNoSharedObjectFail)
{
    // Each path must fail both attempts, giving the same three lines as a missing module.
    for (const std::string path :
         {TOBRI_FIXTURE_TEXT, TOBRI_FIXTURE_EMPTY, TOBRI_FIXTURE_DIR}) {
        StderrCapture capture;
        void *handle = module_open(path.c_str(), RTLD_NOW);
        std::string output = capture.finish();
        EXPECT_EQ(handle, nullptr) << path;
        EXPECT_EQ(output, line1(path, search_path()) +
                              line2(path, search_path()) + line3(path));
    }
}

} // namespace
