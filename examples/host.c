/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
/*
 * tobri_host - runs a plugin's entry point with an argument vector.
 *
 *   tobri_host PLUGIN "COMMAND LINE"
 *
 * Turns COMMAND LINE into an argument vector with create_cmdline_args,
 * opens PLUGIN with module_open, looks up its entry point
 *
 *   int plugin_main(int argc, char **argv);
 *
 * with module_symbol, calls it with the vector and its count, and then
 * gives everything back with strfreev and module_close. Exits with 0 when
 * the plugin returns 0, and with 1 after a message on any failure.
 */
#include "tobri.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

typedef int (*plugin_main_fn)(int argc, char **argv);

static const char entry_point[] = "plugin_main";

int main(int argc, char **argv)
{
    char **args;
    int count = 0;
    void *module;
    void *symbol;
    plugin_main_fn plugin_main;
    int status;

    if (argc != 3) {
        fprintf(stderr, "usage: %s PLUGIN \"COMMAND LINE\"\n", argv[0]);
        return 1;
    }

    args = create_cmdline_args(argv[2], &count);
    if (!args) {
        fprintf(stderr, "tobri_host: cannot build the argument vector\n");
        return 1;
    }

    module = module_open(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        /* dlerror() tells why the fallback into the plugin directory
         * failed; a second dlopen of the name tells the loader's reason
         * for the name itself, an undefined symbol say (module_open(3),
         * BUGS). */
        const char *why = dlerror();
        void *again;
        fprintf(stderr, "tobri_host: cannot open plugin %s: %s\n", argv[1],
                why ? why : "unknown error");
        again = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        if (again)
            dlclose(again);
        else
            fprintf(stderr, "tobri_host: %s\n", dlerror());
        strfreev(args);
        return 1;
    }

    symbol = module_symbol(module, entry_point);
    if (!symbol) {
        fprintf(stderr, "tobri_host: plugin %s has no entry point %s\n",
                argv[1], entry_point);
        strfreev(args);
        module_close(module);
        return 1;
    }
    /* An object pointer cannot be cast to a function pointer in ISO C;
     * copying the bytes is what POSIX dlsym users do. */
    memcpy(&plugin_main, &symbol, sizeof plugin_main);

    status = plugin_main(count, args);
    fflush(stdout);
    strfreev(args);

    if (module_close(module) != 0) {
        fprintf(stderr, "tobri_host: cannot close plugin %s\n", argv[1]);
        return 1;
    }
    if (status != 0) {
        fprintf(stderr, "tobri_host: plugin %s returned %d\n", argv[1], status);
        return 1;
    }
    printf("tobri_host: plugin returned 0\n");
    return 0;
}
