#include "scripted_dl.h"

#include <cstdint>
#include <cstring>

extern char **environ;

// This file replaces the loader's functions, so it declares them itself
// rather than through <dlfcn.h>.
extern "C" {
void *dlopen(const char *file, int mode);
void *dlsym(void *handle, const char *symbol);
int dlclose(void *handle);
char *dlerror(void);
}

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

extern "C" void *dlopen(const char *file, int mode)
{
    scripted_dl::calls_.push_back(
        Call{"dlopen", file == nullptr, file ? file : "", mode, nullptr});
    if (scripted_dl::script_.open_results.empty())
        return nullptr;
    void *result = scripted_dl::script_.open_results.front();
    scripted_dl::script_.open_results.pop_front();
    return result;
}

extern "C" void *dlsym(void *handle, const char *symbol)
{
    scripted_dl::calls_.push_back(
        Call{"dlsym", symbol == nullptr, symbol ? symbol : "", 0, handle});
    return scripted_dl::script_.symbol_result;
}

extern "C" int dlclose(void *handle)
{
    scripted_dl::calls_.push_back(Call{"dlclose", false, "", 0, handle});
    return scripted_dl::script_.close_result;
}

extern "C" char *dlerror(void)
{
    scripted_dl::calls_.push_back(Call{"dlerror", false, "", 0, nullptr});
    static char text[] = "scripted loader error";
    return text;
}

extern "C" char *getenv(const char *name)
{
    if (std::strcmp(name, "LD_LIBRARY_PATH") == 0)
        scripted_dl::search_path_reads_++;
    size_t len = std::strlen(name);
    for (char **entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, name, len) == 0 && (*entry)[len] == '=')
            return *entry + len + 1;
    }
    return nullptr;
}
