# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Checks the manual pages in man/: tobri(3), the overview, and a page per
# exported name. Each page
#   - has a NAME line of its own, "name \- what it does", on one line;
#   - formats without a single warning under groff -ww (with and without
#     tbl) and mandoc -T lint, and man -l renders it at 80 columns without
#     a message and without a line wider than that;
#   - has the sections of man-pages(7) in their order: a function's page
#     NAME, LIBRARY, SYNOPSIS, DESCRIPTION, RETURN VALUE, ERRORS,
#     ATTRIBUTES (a thread-safety row for the function) and SEE ALSO, which
#     leads back to tobri(3);
#   - shows in its synopsis, as rendered, the header's declaration of its
#     name and of the types that the declaration uses (tobri(3): every
#     declaration), with no gap of two blanks inside a prototype;
#   - has at most one program in EXAMPLES, between .EX and .EE; with
#     C_COMPILER, it compiles cleanly as C99.
# tobri(3) lists every other page with the description of its NAME line.
#
#   cmake -DMAN_DIR=man -DNAMES=tobri,mfree,... -DHEADER=include/tobri.h
#         -DGROFF=groff -DMANDOC=mandoc -DMAN=man [-DC_COMPILER=cc
#         "-DC_FLAGS=..." -DWORK_DIR=dir] [-DTARGET_LIB=lib -DREADELF=readelf]
#         -P man_check.cmake
#
# With TARGET_LIB, each example object must be for the library's machine.
cmake_policy(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/../support/target.cmake)

set(failures "")
macro(fail msg)
    string(APPEND failures "  - ${msg}\n")
endmacro()

string(REPLACE "," ";" NAMES "${NAMES}")

# The pages in MAN_DIR are exactly those of NAMES.
file(GLOB found RELATIVE "${MAN_DIR}" "${MAN_DIR}/*")
foreach(file IN LISTS found)
    string(REGEX REPLACE "\\.3$" "" name "${file}")
    if(NOT name IN_LIST NAMES)
        fail("${MAN_DIR}/${file} is no page of an exported name")
    endif()
endforeach()
foreach(name IN LISTS NAMES)
    if(NOT EXISTS "${MAN_DIR}/${name}.3")
        fail("${name} has no page ${MAN_DIR}/${name}.3")
    endif()
endforeach()

# Stand-ins for the characters that would split CMake lists or open
# brackets in them, in every text compared below.
function(tame out text)
    string(REPLACE ";" "@" text "${text}")
    string(REPLACE "[" "<" text "${text}")
    string(REPLACE "]" ">" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# section(out text heading): the lines under a heading of a rendered page.
function(section out text heading)
    if(text MATCHES "\n${heading}\n(([^\n]*\n)*)")
        set(rest "${CMAKE_MATCH_1}")
        string(REGEX REPLACE "\n[A-Z][A-Z ]*[A-Z]\n.*" "\n" rest "${rest}")
        set(${out} "${rest}" PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

# The header's declarations, by name, with the attribute macros taken out:
# decl_<name> for each exported name, and the two typedefs.
file(READ ${HEADER} header)
tame(header "${header}")
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" code "${header}")
string(REGEX REPLACE "(^|\n)#[^\n]*" "" code "${code}")
string(REGEX MATCHALL "TOBRI_EXTERN [^@]*@" decls "${code}")
if(NOT decls)
    fail("no declarations found in ${HEADER}")
endif()
set(all_decls "")
foreach(decl IN LISTS decls)
    string(REGEX REPLACE "TOBRI_[A-Z0-9_]+(\\([^)]*\\))?[ \t\n]+" "" decl "${decl}")
    string(REGEX REPLACE "[ \t\n]+" " " decl "${decl}")
    string(REGEX REPLACE "\\* " "*" decl "${decl}")
    string(REGEX REPLACE "\\( " "(" decl "${decl}")
    if(NOT decl MATCHES "([A-Za-z_][A-Za-z0-9_]*)\\(")
        string(REGEX MATCH "([A-Za-z_][A-Za-z0-9_]*)@$" ignored "${decl}")
    endif()
    set(decl_${CMAKE_MATCH_1} "${decl}")
    list(APPEND all_decls "${decl}")
endforeach()
string(REGEX MATCH "typedef struct dlist {[^}]*} dlist@" type_dlist "${code}")
string(REGEX MATCH "typedef int \\(\\*dlist_compare_func\\)[^@]*@" type_compare
    "${code}")
foreach(type IN ITEMS type_dlist type_compare)
    if(NOT ${type})
        fail("${HEADER} has no ${type}")
    endif()
    string(REGEX REPLACE "[ \t\n]+" " " ${type} "${${type}}")
    string(REGEX REPLACE "\\* " "*" ${type} "${${type}}")
endforeach()

set(sections_in_order NAME LIBRARY SYNOPSIS CONFIGURATION DESCRIPTION
    OPTIONS "EXIT STATUS" "RETURN VALUE" ERRORS ENVIRONMENT FILES ATTRIBUTES
    VERSIONS STANDARDS HISTORY NOTES CAVEATS BUGS EXAMPLES AUTHORS
    "SEE ALSO")

file(READ "${MAN_DIR}/tobri.3" overview)
tame(overview "${overview}")
if(C_COMPILER)
    separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
    get_filename_component(include_dir "${HEADER}" DIRECTORY)
    file(MAKE_DIRECTORY "${WORK_DIR}")
endif()
set(examples 0)

foreach(name IN LISTS NAMES)
    set(page "${MAN_DIR}/${name}.3")
    if(NOT EXISTS "${page}")
        continue()
    endif()
    if(name STREQUAL "tobri" OR name STREQUAL "__version__")
        set(wanted NAME LIBRARY SYNOPSIS DESCRIPTION "SEE ALSO")
    else()
        set(wanted NAME LIBRARY SYNOPSIS DESCRIPTION "RETURN VALUE" ERRORS
            ATTRIBUTES "SEE ALSO")
    endif()

    foreach(tbl IN ITEMS "" "-t")
        execute_process(COMMAND ${GROFF} -man ${tbl} -ww -z ${page}
            RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
        if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
            fail("${name}: groff -man ${tbl} -ww -z (exit ${rc}):\n${err}")
        endif()
    endforeach()
    execute_process(COMMAND ${MANDOC} -T lint -W style ${page}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
        fail("${name}: mandoc -T lint -W style (exit ${rc}):\n${out}${err}")
    endif()

    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80
            ${MAN} -P cat -l ${page}
        RESULT_VARIABLE rc OUTPUT_VARIABLE rendered ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
        fail("${name}: man -l (exit ${rc}):\n${err}")
        continue()
    endif()
    tame(rendered "${rendered}")
    # A backslash at the end of a line would join it to the next.
    string(REPLACE "\\" "/" rendered "${rendered}")
    string(REGEX MATCHALL "[^\n]+" lines "${rendered}")
    set(headings "")
    foreach(line IN LISTS lines)
        string(LENGTH "${line}" width)
        if(width GREATER 80)
            fail("${name}: a line of ${width} columns: ${line}")
        endif()
        if(line MATCHES "^[A-Z][A-Z ]*[A-Z]$")
            list(APPEND headings "${line}")
        endif()
    endforeach()

    # The sections: the wanted ones there, every one in its place.
    foreach(heading IN LISTS wanted)
        if(NOT heading IN_LIST headings)
            fail("${name}: no section ${heading}")
        endif()
    endforeach()
    set(last -1)
    foreach(heading IN LISTS headings)
        list(FIND sections_in_order "${heading}" at)
        if(at EQUAL -1)
            fail("${name}: section ${heading} is none of man-pages(7)")
        elseif(at LESS_EQUAL last)
            fail("${name}: section ${heading} out of order or twice")
        endif()
        set(last ${at})
    endforeach()

    # NAME: one name, the page's own, and what it does, on one line.
    file(READ ${page} raw)
    tame(source "${raw}")
    if(NOT source MATCHES "\n\\.SH NAME\n${name} \\\\- ([^\n]+)\n\\.SH ")
        fail("${name}: the NAME section is not one line \"${name} \\- ...\"")
        set(description "")
    else()
        set(description "${CMAKE_MATCH_1}")
    endif()

    # The synopsis as rendered, with its lines joined.
    section(synopsis "${rendered}" SYNOPSIS)
    string(REGEX MATCHALL "[^\n]+" synopsis_lines "${synopsis}")
    foreach(line IN LISTS synopsis_lines)
        string(STRIP "${line}" line)
        if(line MATCHES "\\(" AND line MATCHES "[^ ]  +[^ ]")
            fail("${name}: a gap inside a prototype: ${line}")
        endif()
    endforeach()
    string(REGEX REPLACE "[ \t\n]+" " " synopsis " ${synopsis} ")
    string(REGEX REPLACE "\\* " "*" synopsis "${synopsis}")
    string(REGEX REPLACE "\\( " "(" synopsis "${synopsis}")
    if(name STREQUAL "tobri")
        set(shown ${all_decls} "${type_dlist}" "${type_compare}")
    elseif(DEFINED decl_${name})
        set(shown "${decl_${name}}")
        if(decl_${name} MATCHES "dlist \\*")
            list(APPEND shown "${type_dlist}")
        endif()
        if(decl_${name} MATCHES "dlist_compare_func")
            list(APPEND shown "${type_compare}")
        endif()
    else()
        fail("${name}: ${HEADER} does not declare it")
        set(shown "")
    endif()
    foreach(decl IN LISTS shown)
        string(FIND "${synopsis}" " ${decl} " at)
        if(at EQUAL -1)
            fail("${name}: the synopsis lacks ${decl}")
        endif()
    endforeach()

    if(NOT name STREQUAL "tobri")
        if("ATTRIBUTES" IN_LIST wanted)
            section(attributes "${rendered}" ATTRIBUTES)
            if(NOT attributes MATCHES
               "\\|${name}\\(\\) +\\| Thread safety +\\| MT-Safe")
                fail("${name}: ATTRIBUTES has no thread-safety row for ${name}()")
            endif()
        endif()
        if(NOT source MATCHES "\n\\.SH SEE ALSO\n(\\.BR [^\n]*\n)*\\.BR tobri \\(3\\)")
            fail("${name}: SEE ALSO does not lead to tobri(3)")
        endif()
        string(FIND "${overview}" "\n.BR ${name} (3)\n${description}\n" at)
        if(description AND at EQUAL -1)
            fail("tobri(3) does not list ${name}(3) with \"${description}\"")
        endif()
    endif()

    # EXAMPLES: one program, between .EX and .EE.
    if(NOT source MATCHES "\n\\.SH EXAMPLES\n")
        continue()
    endif()
    # From the page as it is: the lines are not taken apart as a list.
    string(REGEX REPLACE ".*\n\\.SH EXAMPLES\n" "" text "${raw}")
    string(REGEX REPLACE "\n\\.SH .*" "\n" text "${text}")
    string(REGEX MATCHALL "\n\\.EX\n" blocks "\n${text}")
    list(LENGTH blocks count)
    if(NOT text MATCHES "(^|\n)\\.EX\n(#include[^\n]*\n([^\n]*\n)*)\\.EE\n"
       OR NOT count EQUAL 1)
        fail("${name}: EXAMPLES holds ${count} blocks, not one program between .EX and .EE")
        continue()
    endif()
    math(EXPR examples "${examples} + 1")
    if(NOT C_COMPILER)
        continue()
    endif()
    set(code "${CMAKE_MATCH_2}")
    string(REPLACE "\\-" "-" code "${code}")
    string(REPLACE "\\e" "\\" code "${code}")
    set(source_file "${WORK_DIR}/${name}.c")
    file(WRITE "${source_file}" "${code}")
    execute_process(
        COMMAND ${C_COMPILER} ${c_flags} -std=c99 -pedantic -Wall -Wextra
            -Wwrite-strings -Werror -I${include_dir} -c
            -o "${WORK_DIR}/${name}.o" "${source_file}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
        fail("${name}: the example (${source_file}) does not compile cleanly:\n${out}${err}")
    elseif(TARGET_LIB)
        object_for_target(wrong "${TARGET_LIB}" "${READELF}" "${WORK_DIR}/${name}.o")
        if(wrong)
            fail("${name}: ${wrong}")
        endif()
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "manual pages:\n${failures}")
endif()
list(LENGTH NAMES count)
message(STATUS "${count} manual pages, ${examples} examples")
