# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# What the pages say where they once said otherwise than the library does,
# and the facts that have one page for their home. Each row names a file
# of the tree, whether a pattern must or must not be in it, and why. The
# manual pages are read as text: their requests, font escapes and line
# breaks are undone first, so that a pattern matches however the source
# wraps it.
#
#   cmake -DSOURCE_DIR=... -P docs_claims.cmake
cmake_policy(VERSION 3.22)

# file ~ has|lacks ~ pattern (a CMake regex) ~ why
set(claims
    "README.md~lacks~inside the plugin directory~dlerror() describes the last attempt made, which is not the fallback for a NULL name or one too long for it"
    "man/module_open.3~has~or the first attempt where there was no second~dlerror() after a skipped fallback"
    "man/module_open.3~has~An empty name opens the main program~an empty name opens the main program"
    "man/module_open.3~has~SYNOPSIS #include <tobri.h> #include <dlfcn.h>~the flags need <dlfcn.h>"
    "man/module_open.3~lacks~as many bytes more as the name is long~a figure without a limit"
    "man/module_open.3~has~BUGS .*cannot be turned off~the progress lines cannot be turned off"
    "man/module_open.3~has~BUGS .*reason why the name itself failed is lost~the first reason is lost"
    "man/module_open.3~has~BUGS .*PTHREAD_STACK_MIN .*names up to about [0-9,]+ bytes work~where the limit of a long name lies"
    "man/module_close.3~has~BUGS A NULL handle is outside the contract~a NULL handle crashes in the loader"
    "man/create_cmdline_args.3~has~BUGS .*trailing newline .*tabs stay~a trailing newline or tabs stay in the arguments"
    "man/mfree.3~has~-Wmismatched-dealloc.*mfree\\(malloc\\(n\\)\\)~GCC warns on mfree of the host's own malloc"
    "man/dlist_append.3~lacks~dlist_last_node \\(3\\) tells~the last node's data does not tell whether the item was added"
    "include/tobri.h~lacks~dlist_last_node tells~the last node's data does not tell whether the item was added"
    "man/dlist_last_node.3~lacks~tells whether the item was added~the last node's data does not tell whether the item was added"
    "man/dlist_append.3~has~ERRORS .*The last node does: on success it is the new node~how to tell a failed append has its home on dlist_append(3)"
    "include/tobri.h~lacks~compare the last node~how to tell a failed append has its home on dlist_append(3)"
    "include/tobri.h~lacks~trying default path~the progress texts are written out on module_open(3)"
    "man/module_open.3~has~Error loading plugin NAME from VALUE, trying default path~the progress texts are written out on module_open(3)"
    "man/tobri.3~has~\\[\\[nodiscard\\]\\]~a (void) cast silences the marker in C++17 and C23"
    "man/tobri.3~lacks~GLIBC_2~the architectures' bindings are in docs/abi.md"
    "docs/abi.md~has~dlopen@GLIBC_2.2.5~the architectures' bindings are in docs/abi.md"
    "man/tobri.3~lacks~Handed out by~the release of each result is on its own page"
    "README.md~lacks~Released by~the release of each result is on its own page"
    "README.md~lacks~(^| |`)sudo [-a-z./]~a command as root works where the reader is root and there is no sudo, as on a minimal Debian"
    "man/tobri.3~lacks~signed char~the whitespace rule is on strchomp(3)"
    "man/create_cmdline_args.3~lacks~signed char~the whitespace rule is on strchomp(3)"
    "README.md~lacks~signed char~the whitespace rule is on strchomp(3)"
    "man/strchomp.3~has~signed char~the whitespace rule is on strchomp(3)"
    "man/tobri.3~lacks~no list header~the list is described on dlist_append(3)"
    "README.md~lacks~no header, count~the list is described on dlist_append(3)"
    "man/dlist_append.3~has~no list header~the list is described on dlist_append(3)"
    "man/module_open.3~has~BUGS .*LD_LIBRARY_PATH crashes such a thread even for a short name~a long entry of LD_LIBRARY_PATH overflows a small stack for any name"
    "man/tobri.3~has~more for a long name or a long entry of LD_LIBRARY_PATH~the stack figure holds for short entries of LD_LIBRARY_PATH only"
    "man/module_open.3~has~NOTES .*nothing normalises them.*never from untrusted input~names reach both attempts as given"
    "man/module_open.3~has~BUGS .*SIGPIPE .*waits until the reader drains it.*lines in the data file~standard error may be a pipe or a data file"
    "man/module_open.3~has~NOTES .*fork \\(2\\) .*loader lock~a forked child of a threaded host can hang in dlopen"
    "man/module_close.3~has~BUGS .*already closed is outside the contract~closing twice reads freed memory"
    "man/module_symbol.3~has~NULL handle is no module.*global scope~a NULL handle looks in the global scope"
    "man/tobri.3~has~Lists end: ~a list ends"
    "man/dlist_append.3~has~BUGS A list with a cycle~a walk through a cycle never ends")
foreach(page IN ITEMS dlist_delete_node dlist_find dlist_find_custom
        dlist_last_node dlist_next dlist_prepend)
    list(APPEND claims
        "man/${page}.3~lacks~they stay the caller's~the list is described on dlist_append(3)")
endforeach()
foreach(page IN ITEMS dlist_delete_node dlist_find dlist_find_custom
        dlist_last_node)
    list(APPEND claims
        "man/${page}.3~has~BUGS On a list with a cycle~a walk through a cycle never ends")
endforeach()

set(failures "")
foreach(claim IN LISTS claims)
    string(REPLACE "~" ";" claim "${claim}")
    list(GET claim 0 file)
    list(GET claim 1 kind)
    list(GET claim 2 pattern)
    list(GET claim 3 why)
    if(NOT EXISTS "${SOURCE_DIR}/${file}")
        string(APPEND failures "  - ${file} is missing: ${why}\n")
        continue()
    endif()
    file(READ "${SOURCE_DIR}/${file}" text)
    if(file MATCHES "\\.3$")
        # Requests (".SH ", ".BR ", ...) and comments go; the words stay.
        string(REGEX REPLACE "(^|\n)\\.\\\\\"[^\n]*" "\n" text "${text}")
        string(REGEX REPLACE "(^|\n)\\.[A-Za-z]+ ?" "\n" text "${text}")
        string(REGEX REPLACE "\\\\f[BIRP]" "" text "${text}")
        string(REPLACE "\\-" "-" text "${text}")
        string(REPLACE "\\e" "\\" text "${text}")
        string(REPLACE "\\ " " " text "${text}")
        string(REPLACE "\"" "" text "${text}")
    endif()
    string(REGEX REPLACE "[ \n]+" " " text "${text}")
    if(text MATCHES "${pattern}")
        set(found TRUE)
    else()
        set(found FALSE)
    endif()
    if(kind STREQUAL "has" AND NOT found)
        string(APPEND failures "  - ${file} does not say /${pattern}/: ${why}\n")
    elseif(kind STREQUAL "lacks" AND found)
        string(APPEND failures "  - ${file} still says /${pattern}/: ${why}\n")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "the pages against the library:\n${failures}")
endif()
message(STATUS "every claim holds")
