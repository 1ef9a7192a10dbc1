/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
/* The public header as a C99 consumer sees it: compiled with -std=c99
 * -pedantic -Werror, and run. */
#include "tobri.h"

#include <stdio.h>
#include <string.h>

int main(void)
{
    /* The version is readable before any call. */
    if (__version__ == NULL || strcmp(__version__, "rexported") != 0) {
        fprintf(stderr, "unexpected version\n");
        return 1;
    }
    mfree(NULL);
    mfree(strconcat("", ""));
    {
        dlist node;
        node.data = NULL;
        node.next = NULL;
        (void)node;
    }
    {
        void *(*open_fn)(const char *, int) = module_open;
        void *(*symbol_fn)(void *, const char *) = module_symbol;
        int (*close_fn)(void *) = module_close;
        (void)open_fn;
        (void)symbol_fn;
        (void)close_fn;
    }
    puts("c99 consumer ok");
    return 0;
}
