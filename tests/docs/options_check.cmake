# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The options table of docs/packaging.md against the build: every cache
# option of a TOBRI_* name (option(), or set() with CACHE of a type other
# than INTERNAL) in the project's CMake files has its row, and every row
# names an option that is there. tests/packaging/consumer is a project of
# its own; the tools that configure finds (TOBRI_<TOOL>) share one row.
#
#   cmake -DSOURCE_DIR=... -P options_check.cmake
cmake_policy(VERSION 3.22)

file(GLOB_RECURSE files "${SOURCE_DIR}/cmake/*.cmake" "${SOURCE_DIR}/tests/*.cmake"
    "${SOURCE_DIR}/tests/CMakeLists.txt" "${SOURCE_DIR}/examples/CMakeLists.txt"
    "${SOURCE_DIR}/fuzz/CMakeLists.txt" "${SOURCE_DIR}/bench/CMakeLists.txt")
list(APPEND files "${SOURCE_DIR}/CMakeLists.txt")
list(FILTER files EXCLUDE REGEX "/tests/packaging/consumer/")
set(options "")
foreach(file IN LISTS files)
    file(READ "${file}" text)
    string(REGEX MATCHALL "option\\((TOBRI_[A-Z0-9_]+)" found "${text}")
    string(REGEX MATCHALL
        "set\\((TOBRI_[A-Z0-9_]+)[^)]* CACHE +(BOOL|STRING|PATH|FILEPATH)" cached "${text}")
    foreach(entry IN LISTS found cached)
        string(REGEX REPLACE "^[a-z]+\\((TOBRI_[A-Z0-9_]+).*" "\\1" name "${entry}")
        list(APPEND options "${name}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES options)
if(NOT options)
    message(FATAL_ERROR "no TOBRI_* cache option found in ${SOURCE_DIR}")
endif()

file(READ "${SOURCE_DIR}/docs/packaging.md" page)
if(NOT page MATCHES "\n## Cache options\n(.*)")
    message(FATAL_ERROR "docs/packaging.md has no section \"Cache options\"")
endif()
string(REGEX REPLACE "\n## .*" "" table "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "\n\\| `TOBRI_[A-Z0-9_]+` \\|" rows "${table}")
string(REGEX REPLACE "[^;]*`(TOBRI_[A-Z0-9_]+)`[^;]*" "\\1" documented "${rows}")

set(failures "")
foreach(name IN LISTS options)
    if(NOT name IN_LIST documented)
        string(APPEND failures "  - ${name} has no row in the table\n")
    endif()
endforeach()
foreach(name IN LISTS documented)
    if(NOT name IN_LIST options)
        string(APPEND failures "  - the table names ${name}, which the build has not\n")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "docs/packaging.md's cache options:\n${failures}")
endif()
list(LENGTH options count)
message(STATUS "each of the ${count} cache options has its row")
