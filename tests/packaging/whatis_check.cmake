# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The installed manual as a user searches it: indexes a copy of the
# installed manual tree with mandb, with a configuration of its own (no
# system tree, no cache elsewhere), and then
#   - whatis NAME shows NAME's own page with the description of its NAME
#     line, and that page alone;
#   - apropos finds each page by what it does: every word of the table
#     below finds the pages listed with it, and every page is found by one
#     of them;
#   - a name or a word that no page has finds nothing.
#
#   cmake -DPREFIX=<installed prefix> -DMANDIR=share/man -DWORK_DIR=dir
#         -DMANDB=mandb -DWHATIS=whatis -DAPROPOS=apropos -DNAMES=a,b,c
#         -P whatis_check.cmake
cmake_policy(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

# What a user looks for, and the pages that it must find.
set(searches
    "split=strsplit,create_cmdline_args"
    "string vector=strsplit,strfreev"
    "command line=create_cmdline_args"
    "linked list=dlist_append,dlist_prepend,dlist_next,dlist_last_node,dlist_find,dlist_find_custom,dlist_delete_node"
    "comparison function=dlist_find_custom"
    "plugin=tobri,module_open,module_symbol,module_close"
    "symbol=module_symbol"
    "trim=strchomp"
    "whitespace=strchomp"
    "last byte=strchop"
    "concatenate=strconcat"
    "append=strjoin"
    "release=mfree,strfreev,dlist_delete_node"
    "memory=mfree"
    "version=__version__")

string(REPLACE "," ";" NAMES "${NAMES}")
set(tree "${WORK_DIR}/man")
file(REMOVE_RECURSE "${WORK_DIR}")
file(COPY "${PREFIX}/${MANDIR}/" DESTINATION "${tree}")
file(WRITE "${WORK_DIR}/man_db.conf" "")
set(config -C "${WORK_DIR}/man_db.conf")
run(ignored ${MANDB} ${config} --user-db --create --quiet "${tree}")

set(failures "")
foreach(name IN LISTS NAMES)
    file(STRINGS "${tree}/man3/${name}.3" line REGEX "^${name} \\\\- ")
    if(NOT line MATCHES "^${name} \\\\- (.+)$")
        string(APPEND failures "  ${name}.3 has no NAME line \"${name} \\- ...\"\n")
        continue()
    endif()
    set(description "${CMAKE_MATCH_1}")
    execute_process(COMMAND ${WHATIS} ${config} --long -M "${tree}" ${name}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REGEX REPLACE " +" " " shown "${out}")
    if(NOT rc EQUAL 0 OR NOT shown STREQUAL "${name} (3) - ${description}\n")
        string(APPEND failures
            "  whatis ${name} (exit ${rc}) shows, not \"${name} (3) - ${description}\":\n${out}${err}")
    endif()
endforeach()

set(unfound ${NAMES})
foreach(search IN LISTS searches)
    string(REGEX MATCH "^([^=]+)=(.*)$" ignored "${search}")
    set(words "${CMAKE_MATCH_1}")
    string(REPLACE "," ";" wanted "${CMAKE_MATCH_2}")
    execute_process(COMMAND ${APROPOS} ${config} --long -M "${tree}" "${words}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    foreach(name IN LISTS wanted)
        if(NOT out MATCHES "(^|\n)${name} \\(3\\) +- ")
            string(APPEND failures
                "  apropos \"${words}\" (exit ${rc}) does not find ${name}(3):\n${out}${err}")
        endif()
        list(REMOVE_ITEM unfound ${name})
    endforeach()
endforeach()
if(unfound)
    string(APPEND failures "  no search of this test finds: ${unfound}\n")
endif()

foreach(tool IN ITEMS WHATIS APROPOS)
    execute_process(
        COMMAND ${${tool}} ${config} -M "${tree}" tobri_no_such_word
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
        string(APPEND failures "  ${tool} finds a word that no page has\n")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "whatis and apropos in the installed manual:\n${failures}")
endif()
list(LENGTH NAMES count)
list(LENGTH searches searched)
message(STATUS "whatis finds each of ${count} pages, ${searched} apropos searches find theirs")
