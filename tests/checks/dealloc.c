/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
/* Compiled as C and as C++ by dealloc_check.cmake, once per case:
 *
 *   (none)            every result goes back the way the header pairs it:
 *                     compiles without a warning, also under -fanalyzer
 *   FREE_VECTOR       free() on a vector of strsplit
 *   MFREE_VECTOR      mfree() on a vector of create_cmdline_args
 *   STRFREEV_STRING   strfreev() on a string of strconcat
 *   MFREE_HOST_BLOCK  mfree() on a block of the host's own malloc: correct
 *                     at run time, but the pairing warns (the header says so)
 *   LEAK_STRING       a result of strconcat that is never released, for
 *                     -fanalyzer
 *   LEAK_VECTOR       the same for a vector of strsplit
 *   AS_GCC_10         a compiler that reports GCC 10, which lacks the
 *                     pairing: the header still compiles, and nothing is
 *                     paired
 */
#if defined(AS_GCC_10)
#undef __GNUC__
#define __GNUC__ 10
#endif

#include "tobri.h"

#include <stdlib.h>
#include <string.h>

int keep_everything(const char *line);
int misuse(const char *line);

/* Each result to its own release; a string also to free, and a block of
 * the host's own malloc grown by strjoin. */
int keep_everything(const char *line)
{
    int argc = 0;
    char **argv = create_cmdline_args(line, &argc);
    char **pieces = strsplit(line, ",");
    char *text = strconcat("text:", line);
    char *own = (char *)malloc(8);
    int status = 1;

    if (argv && pieces && text && own) {
        char *grown = strjoin(text, argv[0]);
        if (grown) {
            text = grown;
            strcpy(own, "own");
            grown = strjoin(own, text);
            if (grown) {
                own = grown;
                status = (int)strlen(own) + argc + (pieces[0] != NULL);
            }
        }
    }
    mfree(text);
    free(own);
    strfreev(pieces);
    strfreev(argv);
    return status;
}

int misuse(const char *line)
{
    int status = 0;
#if defined(FREE_VECTOR)
    free(strsplit(line, ","));
#endif
#if defined(MFREE_VECTOR)
    {
        int argc = 0;
        char **argv = create_cmdline_args(line, &argc);
        mfree(argv);
        status += argc;
    }
#endif
#if defined(STRFREEV_STRING)
    /* The cast only keeps the type check out of the way. */
    strfreev((char **)(void *)strconcat(line, "!"));
#endif
#if defined(MFREE_HOST_BLOCK)
    mfree(malloc(strlen(line) + 1));
#endif
#if defined(LEAK_STRING)
    {
        char *text = strconcat(line, "!");
        status += text != NULL;
    }
#endif
#if defined(LEAK_VECTOR)
    {
        char **pieces = strsplit(line, ",");
        status += pieces != NULL;
    }
#endif
    (void)line;
    return status;
}
