# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Which definitions libtobri's unversioned references to dlopen, dlsym and
# dlclose are bound to in a host that links it, on this architecture.
#
#   cmake -DHOST=tobri_dl_binding -DLIB=libtobri.so.1.0.0 -DREADELF=readelf
#         -DLIBC=libc.so.6 -DLIBC_FILE=/path/of/the/target/libc.so.6
#         [-DEMULATOR=qemu,-L,prefix] -P dl_binding.cmake
#
# Each must be bound to the C library's definition that a reference without
# a version gets, which is not always the one that a host of today gets by
# dlopen(3): on i386, mips64el, powerpc or m68k it is dlopen@GLIBC_2.0, the
# compatibility entry that takes a mode with neither RTLD_LAZY nor RTLD_NOW
# as RTLD_LAZY.
#
# The slots come from the library's relocations; MIPS has none for its
# calls and keeps them in the global entries of its GOT (readelf -A). On
# ppc64 (ELFv1) a slot holds a copy of the function's descriptor, whose
# entry point the host compares.
cmake_policy(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)
string(REPLACE "," ";" EMULATOR "${EMULATOR}")

# What each reference binds to, from the target's C library (LIBC_FILE):
# glibc's loader gives a reference without a version the definition of
# version index 1 or 2 (the base, or the first version the library
# defines) where there is one, and else its only default (@@) version.
# The host must then name the bound definition's version and every other
# version defined at the same address. Where that definition is not the
# default one, it is an entry kept for programs older than the default:
# glibc's are the dlopen of before 2.1, which takes the mode 0 as
# RTLD_LAZY; so module_open with the mode 0 opens a module there and is
# refused everywhere else.
if(NOT LIBC_FILE OR NOT EXISTS "${LIBC_FILE}")
    message(FATAL_ERROR "the target's C library (LIBC_FILE) is not given "
        "or not there: '${LIBC_FILE}'")
endif()
run(libc_versions ${READELF} -V -W ${LIBC_FILE})
string(REGEX MATCHALL "Index: [0-9]+  Cnt: [0-9]+  Name: [^\n]+" definitions "${libc_versions}")
set(early_versions "")
foreach(definition IN LISTS definitions)
    if(definition MATCHES "^Index: ([12])  Cnt: [0-9]+  Name: ([^ ]+)")
        list(APPEND early_versions "${CMAKE_MATCH_2}")
    endif()
endforeach()
run(libc_symbols ${READELF} --dyn-syms -W ${LIBC_FILE})
set(all_versions "")
foreach(name IN ITEMS dlopen dlsym dlclose)
    string(REGEX MATCHALL "\n *[0-9]+: [0-9a-f]+ [^\n]* ${name}@@?[A-Za-z0-9_.]+" defs "${libc_symbols}")
    set(bound "")
    set(default "")
    foreach(def IN LISTS defs)
        string(REGEX MATCH ": ([0-9a-f]+) .* ${name}@(@?)([A-Za-z0-9_.]+)$" ignored "${def}")
        set(address ${CMAKE_MATCH_1})
        set(version ${CMAKE_MATCH_3})
        list(APPEND ${name}_defs "${address}:${version}")
        list(APPEND all_versions ${version})
        if(CMAKE_MATCH_2)
            set(default ${address})
        endif()
        if(version IN_LIST early_versions)
            set(bound ${address})
        endif()
    endforeach()
    if(NOT bound)
        set(bound ${default})
    endif()
    if(NOT bound)
        message(FATAL_ERROR "${LIBC_FILE} defines no ${name} that an "
            "unversioned reference binds to:\n${defs}")
    endif()
    set(${name}_expected "")
    foreach(def IN LISTS ${name}_defs)
        if(def MATCHES "^${bound}:(.*)")
            list(APPEND ${name}_expected ${CMAKE_MATCH_1})
        endif()
    endforeach()
    list(SORT ${name}_expected)
    if(name STREQUAL "dlopen")
        if(bound STREQUAL default)
            set(mode0 refused)
        else()
            set(mode0 opened)
        endif()
    endif()
    list(JOIN ${name}_expected ", " shown)
    message(STATUS "${name}: an unversioned reference binds to the "
        "definition of ${shown}")
endforeach()
list(REMOVE_DUPLICATES all_versions)
list(JOIN all_versions "," all_versions)

elf_machine(machine ${READELF} ${LIB})

# The GOT slots that the loader fills for the three references: the
# relocations' offsets, or the addresses of MIPS's global GOT entries
# ("Address Access Initial Sym.Val. Type Ndx Name").
run(header ${READELF} -h ${LIB})
if(header MATCHES "Machine: +MIPS")
    run(got ${READELF} -A -W ${LIB})
    string(REGEX MATCH "Global entries:.*" got "${got}")
    set(slot_pattern "(^|\n) *[0-9a-f]+ +-?[0-9]+\\(gp\\) +[0-9a-f]+ +[0-9a-f]+ +FUNC +UND +NAME\n")
    set(where "global GOT entry")
else()
    run(got ${READELF} -r -W ${LIB})
    set(slot_pattern "(^|\n)[0-9a-f]+ +[0-9a-f]+ +R_[A-Z0-9_]+ +[0-9a-f]+ +NAME(@[^ \n]*)?( |\n)")
    set(where "relocation")
endif()
set(pairs "")
foreach(name IN ITEMS dlopen dlsym dlclose)
    string(REPLACE "NAME" "${name}" pattern "${slot_pattern}")
    string(REGEX MATCHALL "${pattern}" slots "${got}")
    if(NOT slots)
        message(FATAL_ERROR "${LIB} has no ${where} for ${name}")
    endif()
    foreach(slot IN LISTS slots)
        string(REGEX MATCH "[0-9a-f]+" offset "${slot}")
        list(APPEND pairs ${name} ${offset})
    endforeach()
endforeach()

run(output ${EMULATOR} ${HOST} ${all_versions} ${pairs})
message(STATUS "${output}")
set(failures "")
set(intercepted FALSE)
foreach(name IN ITEMS dlopen dlsym dlclose)
    string(REGEX MATCHALL "(^|\n)${name}: [^\n]*" lines "${output}")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        # The versions in any order.
        string(REGEX MATCHALL "[^ ]+" words "${line}")
        list(SUBLIST words 2 -1 found_versions)
        list(SORT found_versions)
        list(SUBLIST words 0 2 line_start)
        list(JOIN line_start " " line_start)
        list(JOIN found_versions " " found_versions)
        list(JOIN ${name}_expected " " wanted_versions)
        set(wanted "${name}: ${LIBC} ${wanted_versions}")
        if(line MATCHES "^${name}: [^ ]+ interceptor$")
            # An instrumented build: the sanitizer's runtime provides the
            # function, as the process's definition, and passes the call
            # on to a C library version of its own choosing.
            message(STATUS "${name} is bound to a sanitizer's interceptor")
            set(intercepted TRUE)
        elseif(NOT "${line_start} ${found_versions}" STREQUAL wanted)
            string(APPEND failures "  '${line}', expected '${wanted}'\n")
        endif()
    endforeach()
endforeach()
if(NOT intercepted AND NOT output MATCHES "\nmode 0: ${mode0}\n")
    string(APPEND failures "  module_open with mode 0 was not ${mode0}\n")
endif()
if(failures)
    message(FATAL_ERROR "bindings on ${machine}:\n${failures}")
endif()
