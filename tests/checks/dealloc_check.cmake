# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Compiles dealloc.c as C99 and as C++17, once per case, and checks the
# header's pairing of results with their release functions: where the
# compiler has it (GCC 11 and later), a result given to the wrong function
# warns (-Wmismatched-dealloc, in -Wall), correct use compiles clean under
# -Werror, and -fanalyzer reports a leaked string or vector and nothing in
# correct use; a compiler without it (an older GCC, clang) still compiles
# the header and reports nothing about it.
#
#   cmake -DSOURCE=dealloc.c -DINCLUDE_DIR=include -DWORK_DIR=dir
#         -DC_COMPILER=cc -DC_COMPILER_ID=GNU -DC_COMPILER_VERSION=12.2
#         "-DC_FLAGS=..." -DCXX_COMPILER=c++ "-DCXX_FLAGS=..."
#         [-DCLANG=clang] -P dealloc_check.cmake
#
# CLANG, when given, compiles the cases once more, as a compiler that has
# __has_attribute(malloc) but not the pairing.
#
# With TARGET_LIB (and READELF), each clean object must be for the
# library's machine; CLANG_FLAGS give clang its target.
cmake_policy(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/../support/target.cmake)

file(MAKE_DIRECTORY "${WORK_DIR}")
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
set(pairing OFF)
if(C_COMPILER_ID STREQUAL "GNU" AND C_COMPILER_VERSION VERSION_GREATER_EQUAL 11)
    set(pairing ON)
endif()

set(mismatches FREE_VECTOR MFREE_VECTOR STRFREEV_STRING MFREE_HOST_BLOCK)
set(failures "")

# check(label expect command...): expect is "clean" (no diagnostic at
# all), "mismatch" (a -Wmismatched-dealloc warning), "leak" (an
# -Wanalyzer-malloc-leak warning) or "quiet" (compiles; nothing about the
# pairing or a leak).
function(check label expect)
    execute_process(COMMAND ${ARGN} -I${INCLUDE_DIR} -c
            -o ${WORK_DIR}/dealloc.o ${SOURCE}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(diagnostics "${out}${err}")
    set(bad "")
    if(expect STREQUAL "clean")
        if(NOT rc EQUAL 0 OR NOT diagnostics STREQUAL "")
            set(bad "not clean")
        elseif(TARGET_LIB)
            object_for_target(bad "${TARGET_LIB}" "${READELF}" ${WORK_DIR}/dealloc.o)
        endif()
    elseif(expect STREQUAL "mismatch")
        if(NOT diagnostics MATCHES "-Wmismatched-dealloc")
            set(bad "the mismatch went unreported")
        endif()
    elseif(expect STREQUAL "leak")
        if(NOT diagnostics MATCHES "-Wanalyzer-malloc-leak")
            set(bad "the leak went unreported")
        endif()
    elseif(NOT rc EQUAL 0 OR diagnostics MATCHES "mismatched-dealloc|analyzer")
        set(bad "expected to compile without a pairing diagnostic")
    endif()
    if(bad)
        set(failures "${failures}  ${label}: ${bad} (exit ${rc}):\n${diagnostics}"
            PARENT_SCOPE)
    else()
        message(STATUS "${label}: ${expect}, as expected")
    endif()
endfunction()

set(clean_flags -pedantic -Wall -Wextra -Werror)
# The pairing is checked after the front end: with -flto in the flags, an
# object file would hold no code yet, and the warnings would wait for the
# link.
foreach(language IN ITEMS c cxx)
    if(language STREQUAL "c")
        set(command ${C_COMPILER} ${c_flags} -fno-lto -x c -std=c99)
    else()
        set(command ${CXX_COMPILER} ${cxx_flags} -fno-lto -x c++ -std=c++17)
    endif()
    check("${language}" clean ${command} ${clean_flags})
    foreach(case IN LISTS mismatches)
        if(pairing)
            check("${language} ${case}" mismatch ${command} -Wall -D${case})
        else()
            check("${language} ${case}" quiet ${command} -Wall -D${case})
        endif()
    endforeach()
    check("${language} AS_GCC_10 FREE_VECTOR" quiet
        ${command} -Wall -DAS_GCC_10 -DFREE_VECTOR)
endforeach()

# The analyzer, for C (GCC 12's analyzer is not meant for C++ yet).
if(pairing)
    set(command ${C_COMPILER} ${c_flags} -fno-lto -x c -std=c99 -fanalyzer)
    check("c -fanalyzer" clean ${command} ${clean_flags})
    foreach(case IN ITEMS LEAK_STRING LEAK_VECTOR)
        check("c -fanalyzer ${case}" leak ${command} -D${case})
    endforeach()
endif()

if(CLANG)
    foreach(language IN ITEMS c c++)
        separate_arguments(clang_flags UNIX_COMMAND "${CLANG_FLAGS}")
        set(command ${CLANG} ${clang_flags} -x ${language})
        check("clang ${language}" clean ${command} ${clean_flags})
        list(TRANSFORM mismatches PREPEND -D OUTPUT_VARIABLE defines)
        list(JOIN mismatches " " names)
        check("clang ${language} ${names}" quiet ${command} -Wall ${defines})
    endforeach()
endif()

if(failures)
    message(FATAL_ERROR "release pairing:\n${failures}")
endif()
