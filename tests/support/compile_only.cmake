# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Runs a compiler command, given after the script, with "-c -o OBJECT",
# and checks that it succeeds and that the object is for the machine of
# LIB:
#
#   cmake -DLIB=libtobri.so.1.0.0 -DREADELF=readelf -DOBJECT=file.o
#         -P compile_only.cmake COMPILER ARGS...
cmake_policy(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/target.cmake)

set(command "")
set(after_script FALSE)
foreach(i RANGE 1 ${CMAKE_ARGC})
    if(i EQUAL CMAKE_ARGC)
        break()
    endif()
    if(after_script)
        list(APPEND command "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "-P")
        math(EXPR next "${i} + 1")
        set(skip ${next})
    endif()
    if(DEFINED skip AND i EQUAL skip)
        set(after_script TRUE)
    endif()
endforeach()
if(NOT command)
    message(FATAL_ERROR "no compiler command given after the script")
endif()
get_filename_component(dir "${OBJECT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
execute_process(COMMAND ${command} -c -o "${OBJECT}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
list(JOIN command " " text)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${text} failed (${rc}):\n${out}")
endif()
# The command only where it failed: a build log's reader (blhc) takes a
# compile line for one of the build's, with its flags.
message(STATUS "compiled: ${OBJECT}\n${out}")
object_for_target(wrong "${LIB}" "${READELF}" "${OBJECT}")
if(wrong)
    message(FATAL_ERROR "${text}: ${wrong}")
endif()
