# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# .ci/need stops, saying why, when it cannot read the package lists that
# it is given, and succeeds when it can and all is there. Each case runs a
# copy of .ci/need in a scratch tree whose .ci/cmake4 is a stub, and whose
# only listed package is dpkg, which every Debian machine has; apt-get and
# npm are stubs that fail, first in PATH: nothing is installed.
#
#   cmake -DCI_NEED=.../.ci/need -DWORK_DIR=... -P ci_need_check.cmake
cmake_policy(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

# name | what packages.d holds | the lists named | whether it succeeds |
# what it says
set(cases
    "readable lists|list,comments|base,notes|yes|"
    "a dangling link|list,dangling|base,gone|no|need: cannot read the package lists"
    "a directory named as a list|list,directory|base,subdir|no|need: cannot read the package lists"
    "no such list||base|no|need: cannot read the package lists"
    "comments only|comments|notes|no|lists no package")

set(problems "")
set(number 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 name)
    list(GET case 1 entries)
    list(GET case 2 named)
    list(GET case 3 goes_on)
    list(GET case 4 says)
    string(REPLACE "," ";" entries "${entries}")
    string(REPLACE "," ";" named "${named}")

    math(EXPR number "${number} + 1")
    set(tree "${WORK_DIR}/${number}")
    file(REMOVE_RECURSE "${tree}")
    file(MAKE_DIRECTORY "${tree}/cmake/packages.d")
    file(COPY "${CI_NEED}" DESTINATION "${tree}/.ci")
    set(refuse "#!/bin/sh\necho \"stub \$0: not in this test\" >&2\nexit 1\n")
    foreach(stub IN ITEMS
            ".ci/cmake4|#!/bin/sh\nexit 0\n"
            "bin/apt-get|${refuse}"
            "bin/npm|${refuse}")
        string(REGEX MATCH "^([^|]*)[|](.*)$" ignored "${stub}")
        file(WRITE "${tree}/${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
        file(CHMOD "${tree}/${CMAKE_MATCH_1}"
            PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    endforeach()
    set(lists "${tree}/cmake/packages.d")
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
        COMMAND ${CMAKE_COMMAND} -E env "PATH=${tree}/bin:$ENV{PATH}" "${tree}/.ci/need" ${named}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(said "${out}${err}")
    set(case_problems "")
    if(goes_on STREQUAL "yes" AND NOT rc EQUAL 0)
        set(case_problems "failed (exit ${rc})")
    elseif(goes_on STREQUAL "no" AND rc EQUAL 0)
        set(case_problems "succeeded")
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
    message(FATAL_ERROR ".ci/need:\n${problems}")
endif()
