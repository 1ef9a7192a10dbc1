/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
/*
 * echo_args - an example plugin for tobri_host: prints the argument vector
 * that it is given, one argument a line, and returns 0.
 */
#include <stdio.h>

int plugin_main(int argc, char **argv);

int plugin_main(int argc, char **argv)
{
    int i;

    printf("echo_args: %d argument%s\n", argc, argc == 1 ? "" : "s");
    for (i = 0; i < argc; ++i)
        printf("echo_args: argv[%d] = \"%s\"\n", i, argv[i]);
    printf("echo_args: argv[%d] is %s\n", argc,
           argv[argc] ? "not NULL" : "NULL");
    return 0;
}
