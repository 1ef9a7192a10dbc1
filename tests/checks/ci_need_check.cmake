# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# .ci/run stops, saying why, when it cannot read its package lists, and
# goes on to the test run when it can. Each case runs a copy of .ci/run in
# a scratch tree whose .ci/cmake4 and tests/run-all are stubs, and whose
# only listed package is dpkg, which every Debian machine has; apt-get and
# npm are stubs that fail, first in PATH: nothing is installed and nothing
# else is run.
#
#   cmake -DCI_RUN=.../.ci/run -DWORK_DIR=... -P ci_run_check.cmake
cmake_policy(VERSION 3.22)

set(reached "stub run-all reached")

# name | what packages.d holds | whether the run goes on | what it says
set(cases
    "readable lists|list,comments|yes|"
    "a dangling link|list,dangling|no|ci: cannot read the package lists"
    "a directory named as a list|list,directory|no|ci: cannot read the package lists"
    "no list at all||no|ci: cannot read the package lists"
    "comments only|comments|no|ci: .ci/packages.d lists no package")

set(problems "")
set(number 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 name)
    list(GET case 1 entries)
    list(GET case 2 goes_on)
    list(GET case 3 says)
    string(REPLACE "," ";" entries "${entries}")

    math(EXPR number "${number} + 1")
    set(tree "${WORK_DIR}/${number}")
    file(REMOVE_RECURSE "${tree}")
    file(MAKE_DIRECTORY "${tree}/.ci/packages.d")
    file(COPY "${CI_RUN}" DESTINATION "${tree}/.ci")
    set(refuse "#!/bin/sh\necho \"stub \$0: not in this test\" >&2\nexit 1\n")
    foreach(stub IN ITEMS
            ".ci/cmake4|#!/bin/sh\nexit 0\n"
            "tests/run-all|#!/bin/sh\necho '${reached}'\n"
            "bin/apt-get|${refuse}"
            "bin/npm|${refuse}")
        string(REGEX MATCH "^([^|]*)[|](.*)$" ignored "${stub}")
        file(WRITE "${tree}/${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
        file(CHMOD "${tree}/${CMAKE_MATCH_1}"
            PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    endforeach()
    set(lists "${tree}/.ci/packages.d")
    foreach(entry IN LISTS entries)
        if(entry STREQUAL "list")
            file(WRITE "${lists}/base.txt" "# the package manager\ndpkg\n")
        elseif(entry STREQUAL "comments")
            file(WRITE "${lists}/notes.txt" "# nothing here\n\n   \n")
        elseif(entry STREQUAL "dangling")
            file(CREATE_LINK "${tree}/no-such-file" "${lists}/gone.txt" SYMBOLIC)
        elseif(entry STREQUAL "directory")
            file(MAKE_DIRECTORY "${lists}/subdir.txt")
        endif()
    endforeach()

    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "PATH=${tree}/bin:$ENV{PATH}" "${tree}/.ci/run"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(said "${out}${err}")
    string(FIND "${said}" "${reached}" at)
    set(case_problems "")
    if(goes_on STREQUAL "yes")
        if(NOT rc EQUAL 0 OR at EQUAL -1)
            set(case_problems "stopped (exit ${rc}) before the test run")
        endif()
    else()
        if(rc EQUAL 0 OR NOT at EQUAL -1)
            set(case_problems "went on to the test run (exit ${rc})")
        endif()
    endif()
    if(says)
        string(FIND "${said}" "${says}" at)
        if(at EQUAL -1)
            string(APPEND case_problems " without saying \"${says}\"")
        endif()
    endif()
    if(case_problems)
        string(APPEND problems "  ${name}: ${case_problems}:\n${said}\n")
    else()
        message(STATUS "${name}: exit ${rc}")
    endif()
endforeach()
if(problems)
    message(FATAL_ERROR ".ci/run:\n${problems}")
endif()
