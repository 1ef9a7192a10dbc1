// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
#include "library_caller.h"

#include <dlfcn.h>

// Nothing here may be instrumented or use the C library's string
// functions: it runs while a sanitizer's runtime is still setting up.
#define LIBRARY_CALLER_PLAIN                                                   \
    __attribute__((no_sanitize("address", "thread", "undefined")))

namespace
{

LIBRARY_CALLER_PLAIN bool contains(const char *text, const char *part)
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

} // namespace

namespace library_caller
{

LIBRARY_CALLER_PLAIN bool called_by_library(const void *caller)
{
    Dl_info info{};
    return dladdr(caller, &info) != 0 && info.dli_fname &&
           contains(info.dli_fname, "libtobri.so");
}

} // namespace library_caller
