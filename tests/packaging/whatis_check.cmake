# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Indexes the manual with mandb and looks every name up with whatis, in
# two scratch manual trees: a copy of the installed one (the page and its
# stubs, as a user has it) and one that holds the page alone, where only
# its NAME line can make whatis find a function.
#
#   cmake -DPREFIX=<installed prefix> -DMANDIR=share/man -DPAGE=man/tobri.3
#         -DWORK_DIR=dir -DMANDB=mandb -DWHATIS=whatis -DNAMES=a,b,c
#         -P whatis_check.cmake
cmake_policy(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

string(REPLACE "," ";" NAMES "${NAMES}")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/page/man3")
file(COPY "${PREFIX}/${MANDIR}/" DESTINATION "${WORK_DIR}/installed")
file(COPY "${PAGE}" DESTINATION "${WORK_DIR}/page/man3")
# An empty configuration: no system manual tree, no cache elsewhere.
file(WRITE "${WORK_DIR}/man_db.conf" "")
set(config -C "${WORK_DIR}/man_db.conf")

set(failures "")
foreach(tree IN ITEMS installed page)
    set(manpath "${WORK_DIR}/${tree}")
    run(ignored ${CMAKE_COMMAND} -E env LC_ALL=C
        ${MANDB} ${config} --user-db --create --quiet "${manpath}")
    foreach(name IN LISTS NAMES)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
                ${WHATIS} ${config} -M "${manpath}" ${name}
            RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
        if(NOT rc EQUAL 0 OR NOT out MATCHES
           "(^|\n)(tobri|${name}) \\(3\\) +- support routines")
            string(APPEND failures
                "  ${tree}: whatis ${name} (exit ${rc}): ${out}${err}")
        endif()
    endforeach()
    # A name that the page does not list stays unknown.
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
            ${WHATIS} ${config} -M "${manpath}" tobri_no_such_function
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
        string(APPEND failures "  ${tree}: whatis finds any name at all\n")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "mandb and whatis:\n${failures}")
endif()
list(LENGTH NAMES count)
message(STATUS "whatis finds all ${count} names, installed and from NAME alone")
