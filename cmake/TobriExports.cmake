# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The library's whole exported interface, grouped by family. The ELF checks
# compare the built library's defined dynamic symbols with this list.
set(TOBRI_EXPORTED_SYMBOLS
    # version record
    __version__

    # release
    mfree

    # plugin modules
    module_open
    module_symbol
    module_close

    # string building and trimming
    strconcat
    strjoin
    strchop
    strchomp

    # string splitting and string vectors
    strsplit
    strfreev

    # command-line argument vectors
    create_cmdline_args

    # singly linked list
    dlist_append
    dlist_prepend
    dlist_next
    dlist_last_node
    dlist_find
    dlist_find_custom
    dlist_delete_node
)

# References that must stay unversioned (see tools/unversion_symbols.cpp).
set(TOBRI_UNVERSIONED_REFERENCES dlopen dlsym dlclose)
