# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Checks that the test suite runs in the locale that the build was
# configured for (TOBRI_TEST_LOCALE, set by the presets that run the suite
# in another language), and that the tools speak another language there
# than in the C locale: a run in a locale that is not installed, or that
# is English, shows nothing of what the suite reads.
#
#   LC_ALL=de_DE.UTF-8 cmake -DLOCALE=de_DE.UTF-8 -P locale_check.cmake

# The suite's locale, before run.cmake sets the C locale for the tools.
set(given "$ENV{LC_ALL}")
include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

if(NOT given STREQUAL LOCALE)
    message(FATAL_ERROR "the tests run with LC_ALL='${given}', not in "
        "${LOCALE}, the locale that the build was configured for "
        "(TOBRI_TEST_LOCALE)")
endif()
set(format "+%A, %B")
run(c_day date -u -d @0 "${format}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=${LOCALE}
        date -u -d @0 "${format}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE day ERROR_VARIABLE err)
string(STRIP "${c_day}" c_day)
string(STRIP "${day}" day)
if(NOT rc EQUAL 0 OR day STREQUAL c_day)
    message(FATAL_ERROR "date names 1 January 1970 '${day}' in ${LOCALE}, "
        "as in the C locale (exit ${rc}) ${err}: the locale is not "
        "installed (Debian package locales-all) or is English, and the "
        "suite shows nothing by running in it")
endif()
message(STATUS "the suite runs in ${LOCALE}, where 1 January 1970 is "
    "'${day}' ('${c_day}' in the C locale)")
