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
