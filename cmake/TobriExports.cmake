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

# References that must stay unversioned (see TobriUnversioned.cmake).
set(TOBRI_UNVERSIONED_REFERENCES dlopen dlsym dlclose)

# tobri_export_only_interface(target): the linker exports the names above
# and nothing else. Hidden visibility already keeps the library's own
# helpers in; the script also keeps out what a linker defines itself:
# gold exports __bss_start, _edata and _end unless told otherwise. The
# script is anonymous, so the names stay unversioned and the library
# defines no version (gold still writes its base entry, which names the
# file and no version).
function(tobri_export_only_interface target)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map)
    list(JOIN TOBRI_EXPORTED_SYMBOLS ";\n        " names)
    file(CONFIGURE OUTPUT ${script} CONTENT
        "{\n    global:\n        ${names};\n    local:\n        *;\n};\n")
    target_link_options(${target} PRIVATE -Wl,--version-script=${script})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()
