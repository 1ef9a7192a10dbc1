// SPDX-License-Identifier: MIT
#include "scripted_dl.h"
#include "real_dl.h"

#include <cstdint>

extern char **environ;

// The loader's own names are defined in real_dl.cpp, which hands
// libtobri's calls to the scripted_* functions below.

namespace scripted_dl
{
namespace
{

Script script_;
std::vector<Call> calls_;
// A plain int: getenv may run before any constructor of this file.
int search_path_reads_ = 0;

} // namespace

void reset(const Script &script)
{
    script_ = script;
    calls_.clear();
    search_path_reads_ = 0;
}

int search_path_reads()
{
    return search_path_reads_;
}

const std::vector<Call> &calls()
{
    return calls_;
}

void *fake_handle(int n)
{
    return reinterpret_cast<void *>(uintptr_t(0x1000) * uintptr_t(n));
}

} // namespace scripted_dl

using scripted_dl::Call;

extern "C" void *scripted_dlopen(const char *file, int mode)
{
    scripted_dl::calls_.push_back(
        Call{"dlopen", file == nullptr, file ? file : "", mode, nullptr});
    if (scripted_dl::script_.open_results.empty())
        return nullptr;
    void *result = scripted_dl::script_.open_results.front();
    scripted_dl::script_.open_results.pop_front();
    return result;
}

extern "C" void *scripted_dlsym(void *handle, const char *symbol)
{
    scripted_dl::calls_.push_back(
        Call{"dlsym", symbol == nullptr, symbol ? symbol : "", 0, handle});
    return scripted_dl::script_.symbol_result;
}

extern "C" int scripted_dlclose(void *handle)
{
    scripted_dl::calls_.push_back(Call{"dlclose", false, "", 0, handle});
    return scripted_dl::script_.close_result;
}

extern "C" char *scripted_dlerror(void)
{
    scripted_dl::calls_.push_back(Call{"dlerror", false, "", 0, nullptr});
    static char text[] = "scripted loader error";
    return text;
}

// Runs for every caller, from the start of the process on, so it is
// neither instrumented nor built on the C library's string functions.
extern "C" __attribute__((no_sanitize("address", "thread", "undefined"))) char *
getenv(const char *name)
{
    static const char counted[] = "LD_LIBRARY_PATH";
    size_t len = 0;
    bool is_counted = true;
    for (; name[len]; ++len)
        is_counted =
            is_counted && len < sizeof counted && name[len] == counted[len];
    is_counted = is_counted && len == sizeof counted - 1;
    if (is_counted && real_dl::called_by_library(__builtin_return_address(0)))
        scripted_dl::search_path_reads_++;
    for (char **entry = environ; entry && *entry; ++entry) {
        size_t i = 0;
        while (i < len && (*entry)[i] == name[i])
            ++i;
        if (i == len && (*entry)[len] == '=')
            return *entry + len + 1;
    }
    return nullptr;
}
