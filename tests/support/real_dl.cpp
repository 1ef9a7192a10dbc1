// SPDX-License-Identifier: MIT
#include "real_dl.h"

#include <dlfcn.h>

// Nothing here may be instrumented: it runs while a sanitizer's runtime
// is still setting up its shadow memory and interceptors.
#define REAL_DL_PLAIN                                                          \
    __attribute__((no_sanitize("address", "thread", "undefined")))

namespace
{

enum Fn { Open, Sym, Close, Error, Count };

const char *const names[Count] = {"dlopen", "dlsym", "dlclose", "dlerror"};
void *const scripted[Count] = {
    reinterpret_cast<void *>(&scripted_dlopen),
    reinterpret_cast<void *>(&scripted_dlsym),
    reinterpret_cast<void *>(&scripted_dlclose),
    reinterpret_cast<void *>(&scripted_dlerror),
};
void *real[Count];

// The plain names lead back to the trampolines, so the real functions
// are looked up by version, which dlvsym does without calling dlsym.
REAL_DL_PLAIN void *real_function(int fn)
{
    void *found = __atomic_load_n(&real[fn], __ATOMIC_ACQUIRE);
    if (found)
        return found;
    static const char *const versions[] = {"GLIBC_2.34", "GLIBC_2.2.5",
                                           "GLIBC_2.1", "GLIBC_2.0"};
    for (const char *version : versions) {
        found = dlvsym(RTLD_NEXT, names[fn], version);
        if (found)
            break;
    }
    __atomic_store_n(&real[fn], found, __ATOMIC_RELEASE);
    return found;
}

// strstr without libc: interceptors may not be ready yet.
REAL_DL_PLAIN bool contains(const char *text, const char *part)
{
    for (; *text; ++text) {
        const char *t = text;
        const char *p = part;
        while (*p && *t == *p) {
            ++t;
            ++p;
        }
        if (!*p)
            return true;
    }
    return false;
}

// Whether the code at addr lies in an object whose file name holds name.
REAL_DL_PLAIN bool in_object_named(const void *addr, const char *name)
{
    Dl_info info{};
    return dladdr(addr, &info) != 0 && info.dli_fname &&
           contains(info.dli_fname, name);
}

} // namespace

namespace real_dl
{

REAL_DL_PLAIN bool called_by_library(const void *caller)
{
    return in_object_named(caller, "libtobri.so");
}

REAL_DL_PLAIN bool called_by_sanitizer(const void *caller)
{
    return in_object_named(caller, "libasan.so") ||
           in_object_named(caller, "libtsan.so") ||
           in_object_named(caller, "libubsan.so") ||
           in_object_named(caller, "liblsan.so");
}

} // namespace real_dl

// Where the trampoline for function `fn`, called from `caller`, jumps to.
extern "C" __attribute__((visibility("hidden"))) void *
real_dl_route(const void *caller, int fn);

extern "C" REAL_DL_PLAIN void *real_dl_route(const void *caller, int fn)
{
    if (real_dl::called_by_sanitizer(caller))
        return real_function(fn);
    return scripted[fn];
}

// The trampolines keep the caller's arguments and return address and jump
// to the routed function, so it returns straight to the caller.
#if defined(__x86_64__)
#define REAL_DL_TRAMPOLINE(name, fn)                                           \
    ".globl " #name "\n"                                                       \
    ".type " #name ", @function\n" #name ":\n"                                 \
    "    push %rdi\n"                                                          \
    "    push %rsi\n"                                                          \
    "    push %rdx\n"                                                          \
    "    mov 24(%rsp), %rdi\n"                                                 \
    "    mov $" #fn ", %esi\n"                                                 \
    "    call real_dl_route\n"                                                 \
    "    pop %rdx\n"                                                           \
    "    pop %rsi\n"                                                           \
    "    pop %rdi\n"                                                           \
    "    jmp *%rax\n"                                                          \
    ".size " #name ", . - " #name "\n"
#elif defined(__i386__)
#define REAL_DL_TRAMPOLINE(name, fn)                                           \
    ".globl " #name "\n"                                                       \
    ".type " #name ", @function\n" #name ":\n"                                 \
    "    sub $4, %esp\n"                                                       \
    "    push $" #fn "\n"                                                      \
    "    push 8(%esp)\n"                                                       \
    "    call real_dl_route\n"                                                 \
    "    add $12, %esp\n"                                                      \
    "    jmp *%eax\n"                                                          \
    ".size " #name ", . - " #name "\n"
#else
#error "scripted loader trampolines exist for x86-64 and i386 only"
#endif

asm(".text\n" REAL_DL_TRAMPOLINE(dlopen, 0) REAL_DL_TRAMPOLINE(dlsym, 1)
        REAL_DL_TRAMPOLINE(dlclose, 2) REAL_DL_TRAMPOLINE(dlerror, 3));
