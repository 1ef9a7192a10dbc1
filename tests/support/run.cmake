# SPDX-License-Identifier: MIT
# For the test scripts run with cmake -P.
#
# run(out command args...): runs the command, stores its standard output
# in out, and stops the script, naming the command, its exit status and
# its output, when the command fails.
function(run out)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text
        RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "${command} failed (${rc}):\n${text}${err}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# generator_args(out): the generator of the library's build (GENERATOR),
# with its make program (MAKE_PROGRAM) and toolchain file (TOOLCHAIN_FILE)
# where given, as arguments for configuring another project like it.
function(generator_args out)
    set(args -G "${GENERATOR}")
    if(MAKE_PROGRAM)
        list(APPEND args "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
    endif()
    if(TOOLCHAIN_FILE)
        list(APPEND args "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
    endif()
    set(${out} ${args} PARENT_SCOPE)
endfunction()
