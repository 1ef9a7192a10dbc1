# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The post-link tool on the library it has already edited:
#
#   cmake -DTOOL=tobri_unversion -DLIB=libtobri.so.1.0.0 -DWORK_DIR=dir
#         -DSYMBOLS=dlopen;dlsym;dlclose -P unversion_check.cmake
#
# A second run has nothing to change and leaves the file untouched, its
# time stamp included (so nothing that depends on it rebuilds); a symbol
# that the file does not refer to fails the run and changes nothing either.
include(${CMAKE_CURRENT_LIST_DIR}/support/run.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(copy ${WORK_DIR}/libtobri.so)
file(COPY_FILE ${LIB} ${copy})
# An old time stamp, so that any write shows.
run(ignored touch -d @86400 ${copy})
file(SHA256 ${copy} before)

function(expect_untouched what)
    file(SHA256 ${copy} after)
    file(TIMESTAMP ${copy} stamp "%s" UTC)
    if(NOT after STREQUAL before OR NOT stamp STREQUAL "86400")
        message(FATAL_ERROR "${what} changed ${copy} (time stamp ${stamp})")
    endif()
endfunction()

run(ignored ${TOOL} ${copy} ${SYMBOLS})
expect_untouched("a second run")

execute_process(COMMAND ${TOOL} ${copy} ${SYMBOLS} no_such_symbol
    RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "no_such_symbol is not an undefined dynamic symbol")
    message(FATAL_ERROR "an unknown symbol did not fail the tool (${rc}): ${err}")
endif()
expect_untouched("a failed run")
