/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
/* Loads the library by path at run time, reads the version without calling
 * any function, and unloads it: nothing may be written on the way. This
 * program does not link the library. */
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    FILE *sink;
    int saved;
    void *lib;
    const char *const *version;
    long written;
    int ok;

    if (argc != 2) {
        fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    sink = tmpfile();
    saved = dup(2);
    if (!sink || saved < 0)
        return 2;
    fflush(stderr);
    dup2(fileno(sink), 2);

    lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    version = lib ? (const char *const *)dlsym(lib, "__version__") : NULL;
    ok = version && *version && strcmp(*version, "rexported") == 0;
    if (lib)
        dlclose(lib);

    fflush(stderr);
    dup2(saved, 2);
    written = ftell(sink);
    if (!lib) {
        fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    if (!ok) {
        fprintf(stderr, "__version__ does not read \"rexported\"\n");
        return 1;
    }
    if (written != 0) {
        fprintf(stderr, "loading and unloading wrote %ld bytes\n", written);
        return 1;
    }
    puts("loaded, read \"rexported\", unloaded; nothing written");
    return 0;
}
