# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Checks what the built library records for the platform's loader.
#
#   cmake -DLIB=libtobri.so.1.0.0 -DREADELF=readelf -DNM=nm
#         -DEXPORTS=a;b;c -DUNVERSIONED=dlopen;dlsym;dlclose
#         -DLIBC=libc.so.6 -DLIBC_FILE=/path/to/the/target/libc.so.6
#         [-DLIBC_VERSIONS=ON] -P elf_check.cmake
#
# LIBC is the C library's SONAME and LIBC_FILE its file for the target;
# LIBC_VERSIONS=OFF says that it has no symbol versions (musl), and the
# library then has no version records.
#
# Fails with a message naming every rule that does not hold. Skipped,
# with the reason, for a library built with a sanitizer or for coverage.

set(failures "")
macro(fail msg)
    string(APPEND failures "  - ${msg}\n")
endmacro()

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/instrumented.cmake)

instrumented_by(runtime_symbol ${LIB} ${READELF})
if(runtime_symbol)
    message("ELF checks skipped: ${LIB} is instrumented (it has "
        "${runtime_symbol}); the runtime brings needed libraries, symbols "
        "and initialisers of its own")
    return()
endif()

if(NOT LIBC)
    message(FATAL_ERROR "the C library's SONAME (LIBC) is not given")
endif()
if(NOT DEFINED LIBC_VERSIONS)
    set(LIBC_VERSIONS ON)
endif()

# 1. The C library is the only library needed; the SONAME is set.
run(dynamic ${READELF} -d -W ${LIB})
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[([^]\n]*)\\]" needed_lines "${dynamic}")
set(needed "")
foreach(line IN LISTS needed_lines)
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" lib "${line}")
    list(APPEND needed "${lib}")
endforeach()
if(NOT needed STREQUAL LIBC)
    fail("DT_NEEDED is '${needed}', expected exactly '${LIBC}'")
endif()
if(NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[libtobri\\.so\\.1\\]")
    fail("SONAME is not libtobri.so.1")
endif()

# 2. The defined dynamic symbols are exactly the exported interface.
run(defined ${NM} -D --defined-only ${LIB})
string(REGEX MATCHALL "[^\n]+" defined_lines "${defined}")
set(defined_names "")
foreach(line IN LISTS defined_lines)
    string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
    string(REGEX REPLACE "@.*" "" name "${name}")
    list(APPEND defined_names "${name}")
endforeach()
list(SORT defined_names)
set(expected ${EXPORTS})
list(SORT expected)
if(NOT defined_names STREQUAL expected)
    set(extra ${defined_names})
    list(REMOVE_ITEM extra ${expected})
    set(missing ${expected})
    list(REMOVE_ITEM missing ${defined_names})
    fail("defined dynamic symbols differ: extra '${extra}', missing '${missing}'")
endif()

# 3. __version__ is a writable data object.
if(NOT defined MATCHES "(^|\n)[0-9a-fA-F]+ D __version__(\n|$)")
    fail("__version__ is not in initialised writable data (nm type D)")
endif()

# 4. The dynamic-loading references carry no symbol version, the library
#    defines none, and every version requirement that remains is used by
#    some symbol, but for the linker's marker of packed relative
#    relocations.
run(dynsyms ${READELF} --dyn-syms -W ${LIB})
foreach(sym IN LISTS UNVERSIONED)
    if(NOT dynsyms MATCHES " UND ${sym}(\n|$)")
        if(dynsyms MATCHES " UND ${sym}@([^ \n]*)")
            fail("${sym} is bound to version ${CMAKE_MATCH_1}")
        else()
            fail("${sym} is not an undefined dynamic symbol")
        endif()
    endif()
endforeach()
run(versions ${READELF} -V -W ${LIB})
# The library defines no version of its own: its names stay unversioned.
# gold writes a base entry, which names the file and no version, for any
# version script; every other entry is a version.
string(REGEX MATCHALL "Rev: [0-9]+  Flags: [^\n]*" definitions "${versions}")
foreach(entry IN LISTS definitions)
    if(NOT entry MATCHES "Flags: BASE  Index: 1  Cnt: 1  Name: libtobri\\.so\\.1$")
        fail("the library defines a symbol version: '${entry}'")
    endif()
endforeach()
if(NOT LIBC_VERSIONS AND versions MATCHES "Version [a-z]+ section")
    fail("symbol version records, with a C library that has none:\n${versions}")
endif()
string(REGEX MATCHALL "Name: [A-Za-z0-9_.]+  Flags" required "${versions}")
foreach(entry IN LISTS required)
    string(REGEX REPLACE "Name: ([^ ]+).*" "\\1" version "${entry}")
    # A library linked with -z pack-relative-relocs needs GLIBC_ABI_DT_RELR
    # of the C library: no symbol carries it, but a C library that cannot
    # apply DT_RELR lacks it, and refuses the library instead of loading it
    # wrong. It belongs only to a library that has DT_RELR.
    if(version STREQUAL "GLIBC_ABI_DT_RELR")
        if(dynamic MATCHES "\\(RELR\\)")
            message(STATUS "version requirement ${version}: the marker of "
                "the packed relative relocations (DT_RELR) that the library has")
        else()
            fail("version requirement ${version}, the marker of packed "
                "relative relocations, but the library has no DT_RELR")
        endif()
        continue()
    endif()
    string(REPLACE "." "\\." version_re "${version}")
    if(NOT dynsyms MATCHES "@${version_re}[ \n]")
        fail("version requirement ${version} is used by no symbol")
    endif()
endforeach()

# 5. Loading and unloading run nothing: no initialiser or finaliser
#    entry of any kind, not even the start files' ones.
foreach(tag INIT FINI INIT_ARRAY FINI_ARRAY PREINIT_ARRAY)
    if(dynamic MATCHES "\\(${tag}\\)")
        fail("the dynamic section has a DT_${tag} entry")
    endif()
endforeach()
run(sections ${READELF} -S -W ${LIB})
string(REGEX MATCHALL "\\.(init|fini|preinit_array|init_array|fini_array|ctors|dtors)(\\.[^ \n]*)? "
    init_sections "${sections}")
if(init_sections)
    list(TRANSFORM init_sections STRIP)
    list(JOIN init_sections ", " init_sections)
    fail("initialiser or finaliser sections present: ${init_sections}")
endif()
run(all_syms ${NM} ${LIB})
if(all_syms MATCHES "_GLOBAL__sub_I_|_GLOBAL__sub_D_")
    fail("static constructors or destructors present")
endif()

# 6. Once loaded and bound, the relocated data is read-only (a GNU_RELRO
#    segment), and the library asks for a stack that is not executable
#    (GNU_STACK, RW): without the header a loader may take the stack as
#    executable. MIPS keeps its GOT writable, which its loader fills, and
#    its dynamic section read-only: a library whose writable segment holds
#    nothing else than the GOT and its own variables has nothing for a
#    GNU_RELRO segment to cover, and the linker makes none.
run(segments ${READELF} -l -W ${LIB})
if(NOT segments MATCHES "\n +GNU_RELRO ")
    # The sections of the segments, in the order of the program headers.
    string(REGEX MATCHALL "\n  [A-Z_]+ +0x[^\n]*" headers "${segments}")
    string(REGEX MATCH "Segment Sections\\.\\.\\.\n(.*)" mapping "${segments}")
    string(REGEX MATCHALL "[^\n]+" mapping "${CMAKE_MATCH_1}")
    set(writable "")
    set(index 0)
    foreach(header IN LISTS headers)
        if(header MATCHES "^\n  LOAD [^\n]* RW ")
            list(GET mapping ${index} sections)
            string(REGEX REPLACE "^ *[0-9]+ +" "" sections "${sections}")
            string(REGEX MATCHALL "[^ ]+" sections "${sections}")
            list(APPEND writable ${sections})
        endif()
        math(EXPR index "${index} + 1")
    endforeach()
    set(stays_writable .data .bss)
    run(header ${READELF} -h ${LIB})
    if(header MATCHES "Machine: +MIPS")
        list(APPEND stays_writable .got)
    endif()
    list(REMOVE_ITEM writable ${stays_writable})
    if(writable)
        list(JOIN writable ", " writable)
        fail("no GNU_RELRO segment: ${writable} stay writable")
    endif()
endif()
if(NOT segments MATCHES "\n +GNU_STACK ")
    fail("no GNU_STACK header: the stack's permissions are left to the loader")
elseif(NOT segments MATCHES "\n +GNU_STACK +[^\n]* RW +(0x)?[0-9a-f]+\n")
    string(REGEX MATCH "\n +GNU_STACK [^\n]*" stack "${segments}")
    string(STRIP "${stack}" stack)
    fail("the stack is not marked read-write only: '${stack}'")
endif()

# 7. No segment is both writable and executable, unless the ABI makes it
#    so: on SPARC and PA-RISC the data segment, which holds the PLT, is
#    executable in every library, the C library's own included. What the
#    target's C library does tells which ABI this is.
if(NOT LIBC_FILE OR NOT EXISTS "${LIBC_FILE}")
    fail("the target's C library (LIBC_FILE) is not given or not there: "
        "'${LIBC_FILE}'; its segments tell whether the ABI allows a "
        "writable and executable one")
else()
    # The file is the C library that the library needs: by its SONAME, or
    # by its name where it has none (musl's libc.so).
    execute_process(COMMAND ${READELF} -d -W ${LIBC_FILE}
        RESULT_VARIABLE rc OUTPUT_VARIABLE libc_dynamic ERROR_VARIABLE err)
    get_filename_component(libc_name "${LIBC_FILE}" NAME)
    if(libc_dynamic MATCHES "\\(SONAME\\)[^\n]*\\[([^]\n]*)\\]")
        set(libc_name "${CMAKE_MATCH_1}")
    endif()
    if(NOT rc EQUAL 0)
        fail("the target's C library (LIBC_FILE) ${LIBC_FILE} is no shared "
            "object (readelf -d: exit ${rc}): ${err}")
    elseif(NOT libc_name STREQUAL LIBC)
        fail("the target's C library (LIBC_FILE) ${LIBC_FILE} is "
            "${libc_name}, not ${LIBC} that the library needs")
    endif()
    set(wx_pattern "\n  LOAD [^\n]* RWE ")
    if(segments MATCHES "${wx_pattern}")
        run(libc_segments ${READELF} -l -W ${LIBC_FILE})
        string(REGEX MATCH "${wx_pattern}[^\n]*" wx "${segments}")
        string(STRIP "${wx}" wx)
        if(libc_segments MATCHES "${wx_pattern}")
            message(STATUS "a writable and executable segment, as the ABI "
                "makes the data segment and as ${LIBC_FILE} has it: '${wx}'")
        else()
            fail("a writable and executable segment, which the C library "
                "(${LIBC_FILE}) has not: '${wx}'")
        endif()
    endif()
endif()

if(failures)
    message(FATAL_ERROR "ELF checks failed for ${LIB}:\n${failures}")
endif()
message(STATUS "ELF checks passed for ${LIB}")
