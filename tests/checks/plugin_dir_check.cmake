# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# A configure given -DTOBRI_PLUGIN_DIR stops: the library would fall back
# to its fixed directory all the same. It names the value, and the section
# of docs/packaging.md that says why the directory is fixed, which must be
# there.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... [-DMAKE_PROGRAM=...]
#         [-DTOOLCHAIN_FILE=...] -DC_COMPILER=... -DCXX_COMPILER=...
#         -P plugin_dir_check.cmake
cmake_policy(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

set(given /usr/lib64/tobri)
generator_args(generator)
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} ${generator}
        -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
        -DBUILD_TESTING=OFF -DTOBRI_PLUGIN_DIR=${given}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
# CMake wraps the message's lines.
string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
if(rc EQUAL 0)
    message(FATAL_ERROR "configure with -DTOBRI_PLUGIN_DIR=${given} "
        "succeeded:\n${out}${err}")
endif()
if(NOT said MATCHES "TOBRI_PLUGIN_DIR is given [(]'${given}'[)]")
    message(FATAL_ERROR "configure failed without naming "
        "TOBRI_PLUGIN_DIR=${given}:\n${out}${err}")
endif()
if(NOT said MATCHES "\"([^\"]+)\" in docs/packaging.md")
    message(FATAL_ERROR "configure refused TOBRI_PLUGIN_DIR without naming "
        "the section of docs/packaging.md:\n${out}${err}")
endif()
set(section "${CMAKE_MATCH_1}")
file(STRINGS ${SOURCE_DIR}/docs/packaging.md headings REGEX "^#+ ")
if(NOT "${headings}" MATCHES "(^|;)#+ ${section}(;|$)")
    message(FATAL_ERROR "configure names the section \"${section}\" of "
        "docs/packaging.md, which has none of that name")
endif()
message(STATUS "-DTOBRI_PLUGIN_DIR=${given} refused, naming \"${section}\" "
    "in docs/packaging.md")
