// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
#include "scripted_dl.h"
#include "library_caller.h"

#include <cstdint>

// Not <dlfcn.h>: it declares these with arguments that must not be NULL,
// and the scripted loader records NULL ones.
extern "C" {
void *dlopen(const char *file, int mode) noexcept;
void *dlsym(void *handle, const char *symbol) noexcept;
int dlclose(void *handle) noexcept;
char *dlerror(void) noexcept;
}

extern char **environ;

// dlopen, dlsym, dlclose and dlerror below carry the symbol version
// TOBRI_SCRIPTED_DL (scripted_dl.map), the executable's only one. The
// loader gives a reference without a version the first definition it finds
// whose version is its object's first, and the executable is searched
// first: libtobri's references bind here. Every other object's references
// name a version of the C library (GLIBC_2.34, say), which these
// definitions do not have, so they go on to the real loader; that is how
// the sanitizer runtimes' start-up lookups, dlsym(RTLD_NEXT, ...), keep
// working with no routing here.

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

extern "C" void *dlopen(const char *file, int mode) noexcept
{
    scripted_dl::calls_.push_back(
        Call{"dlopen", file == nullptr, file ? file : "", mode, nullptr});
    if (scripted_dl::script_.open_results.empty())
        return nullptr;
    void *result = scripted_dl::script_.open_results.front();
    scripted_dl::script_.open_results.pop_front();
    return result;
}

extern "C" void *dlsym(void *handle, const char *symbol) noexcept
{
    scripted_dl::calls_.push_back(
        Call{"dlsym", symbol == nullptr, symbol ? symbol : "", 0, handle});
    return scripted_dl::script_.symbol_result;
}

extern "C" int dlclose(void *handle) noexcept
{
    scripted_dl::calls_.push_back(Call{"dlclose", false, "", 0, handle});
    return scripted_dl::script_.close_result;
}

extern "C" char *dlerror(void) noexcept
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
    if (is_counted &&
        library_caller::called_by_library(__builtin_return_address(0)))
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
