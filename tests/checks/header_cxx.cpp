// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// The public header as a C++ consumer sees it.
#include "tobri.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

static_assert(std::is_standard_layout<dlist>::value, "dlist is a C record");
static_assert(sizeof(dlist) == 2 * sizeof(void *), "dlist is data and next");

int main()
{
    if (std::strcmp(__version__, "rexported") != 0)
        return 1;
    mfree(nullptr);
    mfree(strconcat("", ""));
    void *(*open_fn)(const char *, int) = module_open;
    (void)open_fn;
    std::puts("c++ consumer ok");
    return 0;
}
