# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Runs HOST PLUGIN LINE and checks its exit status (EXPECT_RC), its whole
# standard output against the file EXPECT_OUT, if given, and its standard
# error against the regular expression EXPECT_ERR, if given.
#
# When the environment variable TOBRI_MEMCHECK holds a command (a list),
# the host runs under it: the memcheck run puts valgrind there, with an
# exit status of its own for memory errors and leaks, so that the host
# itself is checked and not only this script. In a cross build, EMULATOR
# (its words joined with commas) runs the host.
set(launcher "$ENV{TOBRI_MEMCHECK}")
string(REPLACE "," ";" EMULATOR "${EMULATOR}")
execute_process(
    COMMAND ${launcher} ${EMULATOR} "${HOST}" "${PLUGIN}" "${LINE}"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
message(STATUS "exit status ${rc}\n-- stdout:\n${out}-- stderr:\n${err}")
if(NOT rc STREQUAL EXPECT_RC)
    if(launcher)
        list(JOIN launcher " " launcher)
        set(rc "${rc} under ${launcher}")
    endif()
    message(FATAL_ERROR "exit status ${rc}, expected ${EXPECT_RC}")
endif()
if(DEFINED EXPECT_OUT)
    file(READ ${EXPECT_OUT} expected)
    if(NOT out STREQUAL expected)
        message(FATAL_ERROR "stdout differs from ${EXPECT_OUT}")
    endif()
endif()
if(DEFINED EXPECT_ERR AND NOT err MATCHES "${EXPECT_ERR}")
    message(FATAL_ERROR "stderr does not match \"${EXPECT_ERR}\"")
endif()
