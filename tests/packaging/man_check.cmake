# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Checks the manual page tobri(3):
#   - groff formats it without a single warning, with and without tbl;
#   - man -l renders it at 80 columns without a message;
#   - its synopsis holds every declaration of the public header, and every
#     exported function has an entry of its own;
#   - with C_COMPILER, each example that is a whole program compiles
#     cleanly as C99.
#
#   cmake -DPAGE=man/tobri.3 -DHEADER=include/tobri.h -DGROFF=groff
#         -DMAN=man -DEXPORTS=a;b;c [-DC_COMPILER=cc "-DC_FLAGS=..."
#         -DWORK_DIR=dir] -P man_check.cmake
cmake_policy(VERSION 3.22)

set(failures "")
macro(fail msg)
    string(APPEND failures "  - ${msg}\n")
endmacro()

foreach(tbl IN ITEMS "" "-t")
    execute_process(COMMAND ${GROFF} -man ${tbl} -ww -z ${PAGE}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
        fail("groff -man ${tbl} -ww -z (exit ${rc}):\n${err}")
    endif()
endforeach()

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C MANWIDTH=80
        ${MAN} -P cat -l ${PAGE}
    RESULT_VARIABLE rc OUTPUT_VARIABLE rendered ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    fail("man -l (exit ${rc}):\n${err}")
elseif(NOT rendered MATCHES "\nNAME\n +tobri, +mfree, [^-]* - +support +routines")
    fail("man -l shows no NAME line:\n${rendered}")
endif()

# Semicolons would split CMake lists: stand-ins for them in both texts.
file(READ ${HEADER} header)
file(READ ${PAGE} page)
string(REPLACE ";" "@" header "${header}")
string(REPLACE ";" "@" page "${page}")

# The synopsis as plain text: its lines without the requests.
string(REGEX MATCH "\n\\.SH SYNOPSIS\n(.*)\n\\.SH DESCRIPTION" synopsis "${page}")
set(synopsis "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n)\\.[^\n]*" "" synopsis "${synopsis}")
string(REGEX REPLACE "[ \t\n]+" " " synopsis " ${synopsis} ")
# "char **\nname(" in the header is "char **name(" in the synopsis.
string(REGEX REPLACE "\\* " "*" synopsis "${synopsis}")

# The header's declarations: every exported name and the typedefs.
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" code "${header}")
string(REGEX REPLACE "(^|\n)#[^\n]*" "" code "${code}")
string(REGEX MATCHALL "TOBRI_EXTERN [^@]*@" decls "${code}")
string(REGEX MATCHALL "typedef [^{@]*@|typedef struct [^}]*}[^@]*@" types
    "${code}")
if(NOT decls)
    fail("no declarations found in ${HEADER}")
endif()
foreach(decl IN LISTS decls types)
    # The header's attribute macros (TOBRI_WARN_UNUSED_RESULT, ...) are
    # not in the synopsis.
    string(REGEX REPLACE "^TOBRI_EXTERN ([A-Z_]+ )*" "" decl "${decl}")
    string(REGEX REPLACE "[ \t\n]+" " " decl "${decl}")
    string(REGEX REPLACE "\\* " "*" decl "${decl}")
    string(FIND "${synopsis}" " ${decl} " at)
    if(at EQUAL -1)
        string(REPLACE "@" ";" decl "${decl}")
        fail("synopsis lacks: ${decl}")
    endif()
endforeach()

foreach(name IN LISTS EXPORTS)
    if(name STREQUAL "__version__")
        set(entry "\n\\.TP\n\\.B __version__\n")
    else()
        set(entry "\n\\.TP\n\\.BI \"[^\"\n]*[ *]${name}\\(")
    endif()
    if(NOT page MATCHES "${entry}")
        fail("no entry of its own for ${name}")
    endif()
endforeach()

# The examples that are whole programs compile as C99 without a warning
# (an error under -Werror: a dropped result, for one).
if(C_COMPILER)
    separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
    get_filename_component(include_dir "${HEADER}" DIRECTORY)
    file(MAKE_DIRECTORY "${WORK_DIR}")
    file(READ ${PAGE} text)
    string(FIND "${text}" "\n.SH EXAMPLES\n" at)
    string(SUBSTRING "${text}" ${at} -1 text)
    set(count 0)
    while(TRUE)
        string(FIND "${text}" "\n.EX\n" begin)
        if(begin EQUAL -1)
            break()
        endif()
        math(EXPR begin "${begin} + 5")
        string(SUBSTRING "${text}" ${begin} -1 text)
        string(FIND "${text}" "\n.EE\n" end)
        string(SUBSTRING "${text}" 0 ${end} code)
        string(SUBSTRING "${text}" ${end} -1 text)
        if(NOT code MATCHES "^#include")
            continue()
        endif()
        math(EXPR count "${count} + 1")
        string(REPLACE "\\-" "-" code "${code}")
        string(REPLACE "\\e" "\\" code "${code}")
        set(source "${WORK_DIR}/example${count}.c")
        file(WRITE "${source}" "${code}\n")
        execute_process(
            COMMAND ${C_COMPILER} ${c_flags} -std=c99 -pedantic -Wall -Wextra
                -Werror -I${include_dir} -c -o "${WORK_DIR}/example.o"
                "${source}"
            RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
        if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
            fail("example ${count} (${source}) does not compile cleanly:\n${out}${err}")
        endif()
    endwhile()
    if(count LESS 3)
        fail("only ${count} examples found to compile")
    endif()
endif()

if(failures)
    message(FATAL_ERROR "tobri(3):\n${failures}")
endif()
