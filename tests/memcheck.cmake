# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Runs an existing build's test suite under valgrind's memcheck:
#
#   ctest -V -S tests/memcheck.cmake -DBUILD_DIR=build/default [-DJOBS=n]
#
# Every test runs as "valgrind --error-exitcode=1 --leak-check=full ...":
# any memory error or leak fails that test, and the run. Tests that replace
# the allocator find valgrind running and skip themselves.
if(NOT BUILD_DIR)
    message(FATAL_ERROR "memcheck: pass -DBUILD_DIR=<configured build tree>")
endif()
get_filename_component(CTEST_BINARY_DIRECTORY "${BUILD_DIR}" ABSOLUTE)
get_filename_component(CTEST_SOURCE_DIRECTORY "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT JOBS AND DEFINED ENV{CTEST_PARALLEL_LEVEL})
    set(JOBS $ENV{CTEST_PARALLEL_LEVEL})
endif()
if(NOT JOBS)
    cmake_host_system_information(RESULT JOBS QUERY NUMBER_OF_LOGICAL_CORES)
endif()

find_program(CTEST_MEMORYCHECK_COMMAND NAMES valgrind)
if(NOT CTEST_MEMORYCHECK_COMMAND)
    message(FATAL_ERROR "memcheck: valgrind not found (configure names its package)")
endif()
set(CTEST_MEMORYCHECK_TYPE Valgrind)
set(CTEST_MEMORYCHECK_SUPPRESSIONS_FILE ${CMAKE_CURRENT_LIST_DIR}/valgrind.supp)
set(CTEST_MEMORYCHECK_COMMAND_OPTIONS
    "--error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes --num-callers=30")
# Scripted tests that run a program of ours (the examples) run it under
# the same check, with an exit status that the programs never use, so that
# an error or leak on a failure path is not taken for the expected exit 1.
separate_arguments(memcheck_options UNIX_COMMAND
    "${CTEST_MEMORYCHECK_COMMAND_OPTIONS}")
list(TRANSFORM memcheck_options REPLACE "^--error-exitcode=.*" "--error-exitcode=97")
set(ENV{TOBRI_MEMCHECK}
    "${CTEST_MEMORYCHECK_COMMAND};${memcheck_options};--suppressions=${CTEST_MEMORYCHECK_SUPPRESSIONS_FILE}")
set(CTEST_SITE "local")
set(CTEST_BUILD_NAME "memcheck")

ctest_start(Experimental QUIET)
# Tests labelled "script" (their command is a script or a compiler) run
# nothing of ours under valgrind, which does not follow child processes:
# the ELF checks (readelf and nm), the compile tests of the header, and the
# scripts of the build, packaging, manual, tool and CI tests. They run in the
# default preset. The examples' script runs its programs under the check
# itself (above). The memcheck test runs this very script.
ctest_memcheck(PARALLEL_LEVEL ${JOBS}
    EXCLUDE_LABEL "^(script|memcheck)$"
    RETURN_VALUE failed
    DEFECT_COUNT defects
    CAPTURE_CMAKE_ERROR cmake_error)
if(NOT failed EQUAL 0 OR NOT defects EQUAL 0 OR NOT cmake_error EQUAL 0)
    message(FATAL_ERROR
        "memcheck: ${defects} memory defects; failed tests or errors (${failed}/${cmake_error}); "
        "logs under ${CTEST_BINARY_DIRECTORY}/Testing/Temporary")
endif()
message("memcheck: 0 memory defects")
