# SPDX-License-Identifier: MIT
# Checks the manual page tobri(3):
#   - groff formats it without a single warning, with and without tbl;
#   - man -l renders it at 80 columns without a message;
#   - its synopsis holds every declaration of the public header, and every
#     exported function has an entry of its own.
#
#   cmake -DPAGE=man/tobri.3 -DHEADER=include/tobri.h -DGROFF=groff
#         -DMAN=man -DEXPORTS=a;b;c -P man_check.cmake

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
    string(REGEX REPLACE "^TOBRI_EXTERN (TOBRI_WARN_UNUSED_RESULT )?" ""
        decl "${decl}")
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

if(failures)
    message(FATAL_ERROR "tobri(3):\n${failures}")
endif()
