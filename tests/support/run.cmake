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

# elf_arch(out readelf file): the architecture of an ELF file as named in
# this project (x86_64, i386, aarch64, s390x), or its machine as readelf
# names it when the project has no name for it.
function(elf_arch out readelf file)
    run(header ${readelf} -h ${file})
    if(header MATCHES "Machine: +Advanced Micro Devices X86-64")
        set(arch x86_64)
    elseif(header MATCHES "Machine: +Intel 80386")
        set(arch i386)
    elseif(header MATCHES "Machine: +AArch64")
        set(arch aarch64)
    elseif(header MATCHES "Machine: +IBM S/390")
        set(arch s390x)
    else()
        string(REGEX MATCH "Machine: +([^\n]*)" arch "${header}")
        set(arch "${CMAKE_MATCH_1}")
    endif()
    set(${out} "${arch}" PARENT_SCOPE)
endfunction()
