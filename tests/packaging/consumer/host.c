/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
/* A small C host built against an installed (or embedded) libtobri. It
 * uses each family once, releases everything it gets, and prints the file
 * that the loader took the library from, which the test compares with the
 * tree it meant to build against. PLUGIN_DIR is the plugin directory as
 * the host's build learnt it (tobri.pc's plugindir, the CMake package's
 * TOBRI_PLUGIN_DIR): module_open's fallback must look there. */
#define _GNU_SOURCE
#include <tobri.h>

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

static int fail(const char *what)
{
    fprintf(stderr, "host: %s\n", what);
    return 1;
}

int main(void)
{
    Dl_info info;
    int argc = 0;
    char **argv;
    char *text;
    dlist *list = NULL;
    int one = 1, two = 2;
    const char *why;
    const char *at;

    if (strcmp(__version__, "rexported") != 0)
        return fail("unexpected version string");

    argv = create_cmdline_args("  host -v plugin.so", &argc);
    if (!argv || argc != 3 || strcmp(argv[0], "host") != 0 ||
        strcmp(argv[2], "plugin.so") != 0 || argv[3] != NULL)
        return fail("create_cmdline_args");
    strfreev(argv);

    text = strjoin(strconcat("lib", "tobri"), __version__);
    if (!text || strcmp(text, "libtobri rexported") != 0)
        return fail("strconcat and strjoin");
    mfree(text);

    list = dlist_append(list, &one);
    list = dlist_prepend(list, &two);
    if (!list || dlist_find(list, &one) != dlist_last_node(list))
        return fail("dlist");
    while (list)
        list = dlist_delete_node(list, list);

    /* A plugin that is nowhere: the fallback, the last attempt, is what
     * the loader's error names, as a whole path. */
    if (module_open("tobri_consumer_absent.so", RTLD_NOW))
        return fail("module_open opened a plugin that is nowhere");
    why = dlerror();
    at = why ? strstr(why, PLUGIN_DIR "/tobri_consumer_absent.so") : NULL;
    if (PLUGIN_DIR[0] != '/' || !at || (at != why && at[-1] != ' ')) {
        fprintf(stderr,
                "host: the plugin directory is %s, but the fallback "
                "tried: %s\n",
                PLUGIN_DIR, why ? why : "(no error)");
        return 1;
    }
    printf("plugin directory %s\n", PLUGIN_DIR);

    /* The string, not the variable: a copy relocation may have moved the
     * variable into the executable, but it points into the library. */
    if (!dladdr(__version__, &info) || !info.dli_fname)
        return fail("dladdr found no library for the version string");
    printf("libtobri loaded from %s\n", info.dli_fname);
    return 0;
}
