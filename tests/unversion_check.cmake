# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The post-link tool on files, as the build runs it:
#
#   cmake -DTOOL=tobri_unversion -DLIB=libtobri.so.1.0.0
#         -DDL_USER=libtobri_dl_user.so -DWORK_DIR=dir
#         -DSYMBOLS=dlopen;dlsym;dlclose [-DLIBC_VERSIONS=OFF]
#         -P unversion_check.cmake
#
# On the library it has already edited, a second run has nothing to change
# and leaves the file untouched, its time stamp included (so nothing that
# depends on it rebuilds); a symbol that the file does not refer to fails
# the run and changes nothing either. On a library that it has not edited
# (DL_USER), the edit keeps the file's mode and leaves no other file
# behind; where the C library has no symbol versions (LIBC_VERSIONS=OFF,
# musl), there is nothing to edit and the file stays as it is. Every
# failure names its cause and leaves the file as it was: a path that
# cannot be opened or read, a file that is no ELF file, and a write that
# fails (under a file size limit). tests/unversion_edit_test.cpp has the
# corrupt ELF files.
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

# expect_failure(what error-regex command...): exit 1, the cause on stderr.
function(expect_failure what pattern)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 1 OR NOT err MATCHES "${pattern}")
        message(FATAL_ERROR "${what}: exit ${rc}, expected 1 and a message "
            "matching '${pattern}':\n${err}")
    endif()
endfunction()

# The files in WORK_DIR other than those named: a temporary file left
# behind shows here.
function(expect_only_files)
    file(GLOB present RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
    list(SORT present)
    set(expected ${ARGN})
    list(SORT expected)
    if(NOT present STREQUAL expected)
        message(FATAL_ERROR "${WORK_DIR} holds '${present}', expected '${expected}'")
    endif()
endfunction()

run(ignored ${TOOL} ${copy} ${SYMBOLS})
expect_untouched("a second run")

expect_failure("an unknown symbol" "no_such_symbol is not an undefined dynamic symbol"
    ${TOOL} ${copy} ${SYMBOLS} no_such_symbol)
expect_untouched("a failed run")

expect_failure("a missing file" "cannot open ${WORK_DIR}/missing.so: No such file or directory"
    ${TOOL} ${WORK_DIR}/missing.so ${SYMBOLS})
expect_failure("a directory" "cannot read ${WORK_DIR}: Is a directory"
    ${TOOL} ${WORK_DIR} ${SYMBOLS})
expect_failure("a device" "/dev/null is not a regular file"
    ${TOOL} /dev/null ${SYMBOLS})
file(WRITE ${WORK_DIR}/text.so "This is a text file.\n")
expect_failure("a text file" "text.so: not an ELF file"
    ${TOOL} ${WORK_DIR}/text.so ${SYMBOLS})

# A library as the linker left it: edited, with its mode kept.
set(fresh ${WORK_DIR}/libdl_user.so)
file(COPY_FILE ${DL_USER} ${fresh})
file(CHMOD ${fresh} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ)
file(SHA256 ${fresh} unedited)
run(ignored ${TOOL} ${fresh} ${SYMBOLS})
file(SHA256 ${fresh} edited)
run(mode stat -c %a ${fresh})
if(DEFINED LIBC_VERSIONS AND NOT LIBC_VERSIONS)
    if(NOT edited STREQUAL unedited)
        message(FATAL_ERROR "the tool changed ${fresh}, which has no versions")
    endif()
    expect_only_files(libtobri.so libdl_user.so text.so)
    return()
endif()
if(edited STREQUAL unedited OR NOT mode STREQUAL "640\n")
    message(FATAL_ERROR "the edit of ${fresh} changed nothing or its mode (${mode})")
endif()
expect_only_files(libtobri.so libdl_user.so text.so)

# A write that fails half-way: under a file size limit of one block the
# tool says why and leaves the library and the directory as they were.
file(COPY_FILE ${DL_USER} ${fresh})
expect_failure("a write beyond the file size limit" "cannot write ${fresh}[.].*: File too large"
    sh -c "ulimit -f 1 && exec \"$0\" \"$@\"" ${TOOL} ${fresh} ${SYMBOLS})
file(SHA256 ${fresh} after_failure)
if(NOT after_failure STREQUAL unedited)
    message(FATAL_ERROR "a failed write changed ${fresh}")
endif()
expect_only_files(libtobri.so libdl_user.so text.so)
