/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
/* Which definitions libtobri's references to dlopen, dlsym and dlclose are
 * bound to in a host that links it, and what that means for the mode 0.
 *
 *   tobri_dl_binding VERSIONS NAME OFFSET [NAME OFFSET]...
 *
 * VERSIONS are the C library's versions of the functions, with commas.
 * Each OFFSET (hexadecimal) is where, from the library's load address,
 * the loader stores the address that NAME is bound to (a GOT or PLT slot,
 * from the library's relocations or, on MIPS, its global GOT entries).
 * After a call through each function has bound it, prints one line per
 * pair: the name, the file of the object that defines the bound function,
 * and every one of VERSIONS whose definition of NAME lies at that address, or
 * "interceptor" for a sanitizer's interceptor of NAME. Last comes "mode 0:
 * opened" or "mode 0: refused": module_open with neither RTLD_LAZY nor
 * RTLD_NOW. */
#define _GNU_SOURCE
#include "tobri.h"

#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Where a function's code starts. On 64-bit POWER with the ELFv1 ABI a
 * function's address is that of its descriptor, whose first word is the
 * entry point; the loader copies the descriptor into the PLT slot, so the
 * slot starts with the entry point. On PA-RISC an address with bit 1 set
 * is that of a descriptor (a plabel) too. */
static void *entry_point(void *function)
{
#if defined(__powerpc64__) && (!defined(_CALL_ELF) || _CALL_ELF == 1)
    void *entry = NULL;
    if (function)
        memcpy(&entry, function, sizeof entry);
    return entry;
#elif defined(__hppa__)
    void *entry = function;
    if ((uintptr_t)function & 2)
        memcpy(&entry, (void *)((uintptr_t)function & ~(uintptr_t)3),
               sizeof entry);
    return entry;
#else
    return function;
#endif
}

/* What the slot that the loader filled for a function holds: its address,
 * except on 64-bit SPARC, whose PLT entries are code that the loader
 * rewrites into a jump to the function: a branch (ba,a), a sethi and jmpl
 * pair for an address below 4 GiB, or a call, each relative to its own
 * address where relative. The unbound entry's branch to the PLT's start
 * (ba,a,pt %xcc) is none of these. NULL for an entry of another form. */
static void *bound_address(char *slot)
{
#if defined(__sparc__) && defined(__arch64__)
    uint32_t insn[5];
    memcpy(insn, slot, sizeof insn);
    for (int i = 0; i < 4; ++i) {
        uintptr_t at = (uintptr_t)slot + 4 * (uintptr_t)i;
        int64_t disp;
        if ((insn[i] & 0xffc00000u) == 0x30800000u) { /* ba,a */
            disp = (int32_t)(insn[i] << 10) >> 10;
        } else if ((insn[i] & 0xfff80000u) == 0x30480000u) { /* ba,a,pt %icc */
            disp = (int32_t)(insn[i] << 13) >> 13;
        } else if ((insn[i] & 0xffc00000u) == 0x03000000u &&
                   (insn[i + 1] & 0xfffffc00u) == 0x81c06000u) {
            /* sethi %hi(f), %g1; jmpl %g1 + %lo(f), %g0 */
            return (void *)(uintptr_t)(((uint64_t)(insn[i] & 0x3fffff) << 10) |
                                       (insn[i + 1] & 0x3ff));
        } else if ((insn[i] & 0xc0000000u) == 0x40000000u) { /* call */
            disp = (int32_t)(insn[i] << 2) >> 2;
        } else {
            continue;
        }
        return (void *)(at + (uintptr_t)(disp * 4));
    }
    return NULL;
#else
    void *bound;
    memcpy(&bound, slot, sizeof bound);
    return bound;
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
    void *libc = module_open(TOBRI_LIBC_SONAME, RTLD_NOW);
    if (!libc || !module_symbol(libc, "puts") || module_close(libc) != 0) {
        fprintf(stderr, "tobri_dl_binding: cannot use " TOBRI_LIBC_SONAME "\n");
        return 1;
    }
    if (argc < 2) {
        fprintf(stderr, "usage: tobri_dl_binding VERSIONS NAME OFFSET...\n");
        return 2;
    }

    Dl_info library;
    if (!dladdr(__version__, &library)) {
        fprintf(stderr, "tobri_dl_binding: libtobri not found\n");
        return 1;
    }
    for (int i = 2; i + 1 < argc; i += 2) {
        const char *name = argv[i];
        char *slot =
            (char *)library.dli_fbase + strtoull(argv[i + 1], NULL, 16);
        void *bound = bound_address(slot);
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
        /* Looked up through the library: a reference of this program's
         * own to dlsym would, where executables are not position
         * independent (m68k), make its PLT entry the canonical address
         * of dlsym, which dlvsym then returns in place of the C
         * library's. */
        if (entry_point(module_symbol(RTLD_DEFAULT, interceptor)) == bound)
            printf(" interceptor");
        char version[64];
        for (const char *v = argv[1]; *v;) {
            size_t n = strcspn(v, ",");
            if (n < sizeof version) {
                memcpy(version, v, n);
                version[n] = '\0';
                if (entry_point(dlvsym(RTLD_DEFAULT, name, version)) == bound)
                    printf(" %s", version);
            }
            v += n + (v[n] == ',');
        }
        printf("\n");
    }

    void *mode0 = module_open(TOBRI_LIBC_SONAME, 0);
    printf("mode 0: %s\n", mode0 ? "opened" : "refused");
    if (mode0)
        module_close(mode0);
    return 0;
}
