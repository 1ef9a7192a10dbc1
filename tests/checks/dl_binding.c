/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
/* Which definitions libtobri's references to dlopen, dlsym and dlclose are
 * bound to in a host that links it, and what that means for the mode 0.
 *
 *   tobri_dl_binding NAME OFFSET [NAME OFFSET]...
 *
 * Each OFFSET (hexadecimal) is where, from the library's load address,
 * the loader stores the address that NAME is bound to (a GOT or PLT slot,
 * from the library's relocations or, on MIPS, its global GOT entries).
 * After a call through each function has bound it, prints one line per
 * pair: the name, the file of the object that defines the bound function,
 * and every symbol version of the C library whose definition of NAME lies
 * at that address, or "interceptor" for a sanitizer's interceptor of NAME.
 * Last comes "mode 0: opened" or "mode 0: refused": module_open with
 * neither RTLD_LAZY nor RTLD_NOW. */
#define _GNU_SOURCE
#include "tobri.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The versions that glibc has given its dl* functions on Linux targets. */
static const char *const versions[] = {
    "GLIBC_2.0",  "GLIBC_2.1",  "GLIBC_2.2",  "GLIBC_2.2.5",
    "GLIBC_2.3",  "GLIBC_2.4",  "GLIBC_2.17", "GLIBC_2.18",
    "GLIBC_2.27", "GLIBC_2.29", "GLIBC_2.34", "GLIBC_2.36",
};

/* Where a function's code starts. On 64-bit POWER with the ELFv1 ABI a
 * function's address is that of its descriptor, whose first word is the
 * entry point; the loader copies the descriptor into the PLT slot, so the
 * slot starts with the entry point. */
static void *entry_point(void *function)
{
#if defined(__powerpc64__) && (!defined(_CALL_ELF) || _CALL_ELF == 1)
    void *entry = NULL;
    if (function)
        memcpy(&entry, function, sizeof entry);
    return entry;
#else
    return function;
#endif
}

static const char *file_name(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int main(int argc, char **argv)
{
    /* A call through each reference binds it, lazy binding or not. */
    void *libm = module_open("libm.so.6", RTLD_NOW);
    if (!libm || !module_symbol(libm, "cos") || module_close(libm) != 0) {
        fprintf(stderr, "tobri_dl_binding: cannot use libm.so.6\n");
        return 1;
    }

    Dl_info library;
    if (!dladdr(__version__, &library)) {
        fprintf(stderr, "tobri_dl_binding: libtobri not found\n");
        return 1;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const char *name = argv[i];
        void *bound;
        char *slot =
            (char *)library.dli_fbase + strtoull(argv[i + 1], NULL, 16);
        memcpy(&bound, slot, sizeof bound);
        Dl_info where;
        if (!dladdr(bound, &where) || !where.dli_fname) {
            printf("%s: bound to no object\n", name);
            continue;
        }
        printf("%s: %s", name, file_name(where.dli_fname));
        /* A sanitizer's runtime defines the function as an alias of its
         * interceptor, which the process then provides. */
        char interceptor[64];
        snprintf(interceptor, sizeof interceptor, "__interceptor_%s", name);
        if (entry_point(dlsym(RTLD_DEFAULT, interceptor)) == bound)
            printf(" interceptor");
        for (size_t v = 0; v < sizeof versions / sizeof versions[0]; ++v)
            if (entry_point(dlvsym(RTLD_DEFAULT, name, versions[v])) == bound)
                printf(" %s", versions[v]);
        printf("\n");
    }

    void *mode0 = module_open("libm.so.6", 0);
    printf("mode 0: %s\n", mode0 ? "opened" : "refused");
    if (mode0)
        module_close(mode0);
    return 0;
}
