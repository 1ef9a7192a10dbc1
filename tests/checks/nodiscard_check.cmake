# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Where the language has [[nodiscard]] (C++17, C23), a (void) cast drops a
# marked result without a word, under -pedantic -Wall -Wextra -Werror, and
# a plain drop still warns: with the build's compilers and with clang.
# GCC's warn_unused_result, which older standards get, ignores the cast;
# that is why the header prefers the standard attribute.
#
#   cmake -DSOURCE=nodiscard.c -DINCLUDE_DIR=include -DWORK_DIR=dir
#         -DC_COMPILER=cc "-DC_FLAGS=..." -DCXX_COMPILER=c++ "-DCXX_FLAGS=..."
#         [-DCLANG=clang] -P nodiscard_check.cmake
cmake_policy(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

file(MAKE_DIRECTORY "${WORK_DIR}")
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")

set(failures "")
# check(label compiler...): the cast case and the plain drop.
function(check label)
    foreach(case IN ITEMS cast DROP)
        set(defines "")
        if(case STREQUAL "DROP")
            set(defines -DDROP)
        endif()
        execute_process(
            COMMAND ${ARGN} -pedantic -Wall -Wextra -Werror ${defines}
                -I${INCLUDE_DIR} -c -o ${WORK_DIR}/nodiscard.o ${SOURCE}
            RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
        set(diagnostics "${out}${err}")
        if(case STREQUAL "cast" AND (NOT rc EQUAL 0 OR NOT diagnostics STREQUAL ""))
            string(APPEND failures
                "  ${label}: the (void) cast is not clean (exit ${rc}):\n${diagnostics}")
        elseif(case STREQUAL "DROP" AND
               (rc EQUAL 0 OR NOT diagnostics MATCHES "unused-result"))
            string(APPEND failures
                "  ${label}: the dropped result went unreported (exit ${rc}):\n${diagnostics}")
        else()
            message(STATUS "${label}, ${case}: as expected")
        endif()
    endforeach()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

check("the build's C compiler, C23" ${C_COMPILER} ${c_flags} -x c -std=c2x)
check("the build's C++ compiler, C++17"
    ${CXX_COMPILER} ${cxx_flags} -x c++ -std=c++17)
if(CLANG)
    check("clang, C23" ${CLANG} -x c -std=c2x)
    check("clang, C++17" ${CLANG} -x c++ -std=c++17)
endif()
if(failures)
    message(FATAL_ERROR "[[nodiscard]]:\n${failures}")
endif()
