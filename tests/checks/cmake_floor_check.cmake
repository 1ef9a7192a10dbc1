# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The oldest CMake that builds and installs libtobri is the one README
# names, and nothing that a configure or a test reaches asks for a newer
# one: every cmake_minimum_required (the top level, the -z defs probe
# that try_compile builds, the consumer project of the packaging tests)
# and every cmake_policy(VERSION) of the scripts run with cmake -P.
# Beside the versions asked for, the commands and keywords that came after
# the floor and are easily reached for: the newer CMake that runs this
# accepts them whatever version a file asks for.
#
#   cmake -DSOURCE_DIR=... -DREADME=... -P cmake_floor_check.cmake
#
# Build trees (a directory holding CMakeCache.txt), the presets' build/
# (which also holds unpacked copies of the tree) and .git are skipped.
cmake_policy(VERSION 3.22)

file(READ "${README}" readme)
string(REGEX MATCHALL "CMake[ \n]+[0-9][0-9.]*[ \n]+or[ \n]+later" claims "${readme}")
if(NOT claims)
    message(FATAL_ERROR "${README} names no oldest CMake (\"CMake X or later\")")
endif()
set(floor "")
foreach(claim IN LISTS claims)
    string(REGEX MATCH "[0-9][0-9.]*" version "${claim}")
    if(floor AND NOT version VERSION_EQUAL floor)
        message(FATAL_ERROR "${README} names CMake ${floor} and ${version}")
    endif()
    set(floor "${version}")
endforeach()

# The tree, walked without entering a build tree or .git.
set(files "")
set(dirs "${SOURCE_DIR}")
while(dirs)
    list(POP_FRONT dirs dir)
    file(GLOB entries LIST_DIRECTORIES true "${dir}/*" "${dir}/.*")
    foreach(entry IN LISTS entries)
        if(IS_SYMLINK "${entry}")
            continue()
        elseif(IS_DIRECTORY "${entry}")
            if(NOT EXISTS "${entry}/CMakeCache.txt" AND NOT entry MATCHES "/\\.git$"
               AND NOT entry STREQUAL "${SOURCE_DIR}/build")
                list(APPEND dirs "${entry}")
            endif()
        elseif(entry MATCHES "(/CMakeLists\\.txt|\\.cmake|\\.cmake\\.in)$")
            list(APPEND files "${entry}")
        endif()
    endforeach()
endwhile()
list(SORT files)

# Newer than 3.22: regex@version@what, the regex matched in lower case
# with comments removed.
set(newer
    "(^|[^a-z_])block[ \t]*\\(@3.25@block()"
    "(^|[^a-z_])return[ \t]*\\([^)]*propagate@3.25@return(PROPAGATE)"
    "try_compile[ \t\n]*\\([ \t\n]*[^ \t\n)]+[ \t\n]+(project|sources)[ \t\n]@3.25@try_compile without a binary directory"
    "try_compile[ \t\n]*\\([^)]*(source_from_(content|var|file)|no_cache)@3.25@try_compile(SOURCE_FROM_* / NO_CACHE)"
    "get_message_log_level@3.25@cmake_language(GET_MESSAGE_LOG_LEVEL)"
    "[ \t\n]path_equal[ \t\n]@3.24@if(PATH_EQUAL)"
    "\\$<path(_equal)?:@3.24@$<PATH:...>"
    "\\$<link_(library|group):@3.24@$<LINK_LIBRARY:...>, $<LINK_GROUP:...>"
    "compile_warning_as_error@3.24@COMPILE_WARNING_AS_ERROR"
    "[ \t\n\"]--fresh[ \t\n\")]@3.24@cmake --fresh")

set(problems "")
set(listed "")
set(count 0)
foreach(file IN LISTS files)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
    file(READ "${file}" text)
    string(TOLOWER "${text}" text)
    string(REGEX REPLACE "#[^\n]*" "" text "${text}")

    string(REGEX MATCHALL
        "(cmake_minimum_required|cmake_policy)[ \t\n]*\\([ \t\n]*version[ \t\n]+[0-9][0-9.]*"
        asks "${text}")
    foreach(ask IN LISTS asks)
        string(REGEX MATCH "^[a-z_]+" command "${ask}")
        string(REGEX MATCH "[0-9][0-9.]*$" version "${ask}")
        string(APPEND listed "  ${name}: ${command} ${version}\n")
        math(EXPR count "${count} + 1")
        if(version VERSION_GREATER floor)
            string(APPEND problems
                "  ${name}: ${command}(VERSION ${version}), above ${floor}\n")
        endif()
    endforeach()
    # A project of its own (a try_compile project, a consumer, the top
    # level) says which CMake it is written for; CMake 4 refuses one that
    # does not.
    if(text MATCHES "(^|\n)[ \t]*project[ \t]*\\(" AND
       NOT text MATCHES "cmake_minimum_required[ \t\n]*\\(")
        string(APPEND problems "  ${name}: project() without cmake_minimum_required\n")
    endif()
    if(name STREQUAL "CMakeLists.txt")
        string(REGEX MATCH "cmake_minimum_required[ \t\n]*\\([ \t\n]*version[ \t\n]+([0-9][0-9.]*)"
            ignored "${text}")
        if(NOT CMAKE_MATCH_1 VERSION_EQUAL floor)
            string(APPEND problems "  CMakeLists.txt asks for CMake "
                "${CMAKE_MATCH_1}, README names ${floor}\n")
        endif()
    endif()
    # This file names them all.
    if(file STREQUAL CMAKE_CURRENT_LIST_FILE)
        set(newer_here "")
    else()
        set(newer_here ${newer})
    endif()
    foreach(entry IN LISTS newer_here)
        string(REGEX MATCH "^(.*)@([0-9.]+)@(.*)$" ignored "${entry}")
        set(regex "${CMAKE_MATCH_1}")
        set(version "${CMAKE_MATCH_2}")
        set(what "${CMAKE_MATCH_3}")
        if(version VERSION_GREATER floor AND text MATCHES "${regex}")
            string(APPEND problems "  ${name}: ${what} needs CMake ${version}\n")
        endif()
    endforeach()
endforeach()

message(STATUS "CMake ${floor} or later; the versions asked for:\n${listed}")
if(count EQUAL 0)
    message(FATAL_ERROR "no cmake_minimum_required found under ${SOURCE_DIR}")
endif()
if(problems)
    message(FATAL_ERROR "above CMake ${floor}:\n${problems}")
endif()
