# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Checks that CTest runs every case of every GoogleTest executable, in the
# way that TOBRI_TEST_EACH_CASE chooses:
#
#   cmake -DCTEST=ctest -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch dir>
#         -DEXECUTABLES=<exe>,<exe>... -DEACH_CASE=ON|OFF
#         -P gtest_registration.cmake
#
# ON: each executable has tests of one case each (--gtest_filter naming a
# single case) and none that runs it whole. OFF: each has exactly one
# test, which runs it whole. An executable with no test at all fails
# either way: its cases would silently not run.
cmake_policy(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

# ctest writes Testing/Temporary/LastTest.log into the tree it lists, even
# with -N; a tree of its own that takes in the build's tests keeps the log
# of the run that holds this test whole.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/CTestTestfile.cmake" "subdirs(\"${BUILD_DIR}\")\n")
run(listing ${CTEST} -N -V --test-dir "${WORK_DIR}")

# "<n>: Test command: <program> <arguments>", one line per test.
string(REGEX MATCHALL "[0-9]+: Test command: [^\n]*" commands "${listing}")
if(NOT commands)
    message(FATAL_ERROR "ctest -N -V listed no test command:\n${listing}")
endif()

string(REPLACE "," ";" executables "${EXECUTABLES}")
set(faults "")
foreach(exe IN LISTS executables)
    set(cases 0)
    set(whole 0)
    set(other "")
    # The program, or an emulator's argument, is the path, quoted or not.
    string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" exe_regex "${exe}")
    foreach(line IN LISTS commands)
        if(NOT line MATCHES "[ \"]${exe_regex}(\"| |$)")
            continue()
        endif()
        if(line MATCHES "--gtest_filter=([^\" ]*)")
            set(filter "${CMAKE_MATCH_1}")
            if(filter MATCHES "[*?:]" OR filter STREQUAL "")
                list(APPEND other "${filter}")
            else()
                math(EXPR cases "${cases} + 1")
            endif()
        else()
            math(EXPR whole "${whole} + 1")
        endif()
    endforeach()
    get_filename_component(name "${exe}" NAME)
    set(counts "${cases} tests of one case, ${whole} of the whole executable")
    if(other)
        list(JOIN other ", " other)
        list(APPEND faults "${name}: filters that name more than one case: ${other}")
    elseif(EACH_CASE AND (cases EQUAL 0 OR NOT whole EQUAL 0))
        list(APPEND faults "${name}: ${counts}; each case should be a test")
    elseif(NOT EACH_CASE AND (NOT cases EQUAL 0 OR NOT whole EQUAL 1))
        list(APPEND faults "${name}: ${counts}; the executable should be one test")
    else()
        message(STATUS "${name}: ${counts}")
    endif()
endforeach()
if(faults)
    list(JOIN faults "\n  " faults)
    message(FATAL_ERROR "TOBRI_TEST_EACH_CASE is ${EACH_CASE}, but:\n  ${faults}")
endif()
