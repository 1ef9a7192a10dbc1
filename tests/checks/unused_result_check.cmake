# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Compiles unused_result.c as C99 and as C++17, once per case, and checks
# that dropping a result that the header marks warns (an error under
# -Werror=unused-result), that keeping every result compiles without any
# warning under -pedantic -Wall -Wextra -Werror, and that the marker falls
# back to __GNUC__, and to nothing, on compilers that lack the tests.
#
#   cmake -DSOURCE=unused_result.c -DINCLUDE_DIR=include -DWORK_DIR=dir
#         -DC_COMPILER=cc "-DC_FLAGS=..." -DCXX_COMPILER=c++
#         "-DCXX_FLAGS=..." [-DTARGET_LIB=lib -DREADELF=readelf]
#         -P unused_result_check.cmake
#
# With TARGET_LIB, each clean object must be for the library's machine.
cmake_policy(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/../support/target.cmake)

file(MAKE_DIRECTORY "${WORK_DIR}")
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
set(c_command ${C_COMPILER} ${c_flags} -x c -std=c99)
set(cxx_command ${CXX_COMPILER} ${cxx_flags} -x c++ -std=c++17)

# What each case expects: "clean" (no diagnostic at all), "warns" (the
# dropped result is reported) or "quiet" (compiles, nothing reported about
# results; the case undefines built-in macros, which compilers remark on).
set(cases
    "clean:"
    "warns:DROP_STRJOIN"
    "warns:DROP_DELETE_NODE"
    "warns:DROP_STRJOIN,WITHOUT_HAS_ATTRIBUTE"
    "quiet:DROP_STRJOIN,WITHOUT_ATTRIBUTES")

set(failures "")
foreach(language IN ITEMS c cxx)
    foreach(case IN LISTS cases)
        string(REPLACE ":" ";" case "${case}")
        list(GET case 0 expect)
        list(GET case 1 names)
        set(defines "")
        set(label "${language}")
        if(names)
            string(REPLACE "," ";" names "${names}")
            foreach(name IN LISTS names)
                list(APPEND defines -D${name})
            endforeach()
            list(JOIN names " " names)
            string(APPEND label " ${names}")
        endif()
        if(expect STREQUAL "clean")
            set(flags -pedantic -Wall -Wextra -Werror)
        else()
            set(flags -Werror=unused-result)
        endif()
        execute_process(
            COMMAND ${${language}_command} ${flags} ${defines}
                -I${INCLUDE_DIR} -c -o ${WORK_DIR}/unused_result.o ${SOURCE}
            RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
        set(diagnostics "${out}${err}")
        set(wrong_target "")
        if(expect STREQUAL "clean" AND TARGET_LIB AND rc EQUAL 0)
            object_for_target(wrong_target "${TARGET_LIB}" "${READELF}"
                ${WORK_DIR}/unused_result.o)
        endif()
        if(expect STREQUAL "clean" AND
           (NOT rc EQUAL 0 OR NOT diagnostics STREQUAL ""))
            string(APPEND failures "  ${label}: not clean (exit ${rc}):\n${diagnostics}")
        elseif(expect STREQUAL "clean" AND TARGET_LIB AND
               NOT "${wrong_target}" STREQUAL "")
            string(APPEND failures "  ${label}: ${wrong_target}\n")
        elseif(expect STREQUAL "warns" AND
               (rc EQUAL 0 OR NOT diagnostics MATCHES "unused-result"))
            string(APPEND failures "  ${label}: the dropped result went unreported (exit ${rc}):\n${diagnostics}")
        elseif(expect STREQUAL "quiet" AND
               (NOT rc EQUAL 0 OR diagnostics MATCHES "unused-result"))
            string(APPEND failures "  ${label}: expected to compile without a result warning (exit ${rc}):\n${diagnostics}")
        else()
            message(STATUS "${label}: ${expect}, as expected")
        endif()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "unused results:\n${failures}")
endif()
