# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# One linter over the files of the tree that it reads: those that git
# tracks or would track (untracked files not ignored count, so that a new
# file is checked before it is committed).
#   clang-format  the C and C++ sources, by extension, against .clang-format
#   shellcheck    the shell scripts: a .sh or .bash name, or a #! line
#                 naming sh, bash, dash or ksh; the sourced files they name
#                 are followed from each script's directory
#   mandoc        every file of man/, with mandoc -T lint
# A tree without git, or a list without a file, cannot be checked: the
# check fails and says so.
#
#   cmake -DMODE=clang-format|shellcheck|mandoc -DTOOL=program -DGIT=git
#         -DSOURCE_DIR=... -P lint_check.cmake
cmake_policy(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

execute_process(
    COMMAND ${GIT} -C ${SOURCE_DIR} -c core.quotePath=off
        ls-files --cached --others --exclude-standard
    RESULT_VARIABLE rc OUTPUT_VARIABLE listed ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${MODE}: cannot list the files of ${SOURCE_DIR} "
        "with git (exit ${rc}), so nothing is checked: ${err}")
endif()
# A name that would split or join the entries of a CMake list cannot be
# told apart here.
string(REGEX MATCHALL "[^\n]*[][;][^\n]*" odd "${listed}")
if(odd)
    message(FATAL_ERROR "${MODE}: cannot check files whose names hold a "
        "bracket or a semicolon: ${odd}")
endif()
string(REPLACE "\n" ";" listed "${listed}")

set(files "")
foreach(file IN LISTS listed)
    # Listed but deleted in the working tree, or a submodule.
    if(file STREQUAL "" OR NOT EXISTS "${SOURCE_DIR}/${file}" OR
       IS_DIRECTORY "${SOURCE_DIR}/${file}")
        continue()
    endif()
    if(MODE STREQUAL "clang-format")
        if(file MATCHES "\\.(c|h|cc|cpp|cxx|hh|hpp)$")
            list(APPEND files "${file}")
        endif()
    elseif(MODE STREQUAL "shellcheck")
        if(file MATCHES "\\.(sh|bash)$")
            list(APPEND files "${file}")
            continue()
        endif()
        file(READ "${SOURCE_DIR}/${file}" head LIMIT 128)
        if(head MATCHES "^#![ \t]*(/usr)?/bin/(env[ \t]+)?(sh|bash|dash|ksh)([ \t\r\n]|$)")
            list(APPEND files "${file}")
        endif()
    elseif(MODE STREQUAL "mandoc")
        if(file MATCHES "^man/")
            list(APPEND files "${file}")
        endif()
    else()
        message(FATAL_ERROR "MODE is ${MODE}: none of clang-format, shellcheck, mandoc")
    endif()
endforeach()
list(LENGTH files count)
if(count EQUAL 0)
    message(FATAL_ERROR "${MODE}: git lists no file for it in ${SOURCE_DIR}, "
        "so nothing is checked")
endif()

if(MODE STREQUAL "clang-format")
    set(command ${TOOL} --dry-run -Werror
        --style=file:${SOURCE_DIR}/.clang-format ${files})
elseif(MODE STREQUAL "shellcheck")
    # Warnings and errors; its info and style notes are advice that a
    # script may rightly not take.
    set(command ${TOOL} --severity=warning --external-sources
        --source-path=SCRIPTDIR ${files})
else()
    set(command ${TOOL} -T lint -W style ${files})
endif()
execute_process(COMMAND ${command} WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "${MODE} (exit ${rc}) over ${count} files:\n${out}${err}")
endif()
message(STATUS "${MODE}: ${count} files, not a finding")
