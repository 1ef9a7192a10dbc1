# SPDX-FileCopyrightText: 2026 the libtobri authors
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

# elf_arch(arch machine readelf file): the architecture of an ELF file as
# this project names it (x86_64, i386, aarch64, s390x: the directories of
# abi/), or "" for another; machine gets readelf's name of the machine and
# the file's class, for messages.
function(elf_arch arch machine readelf file)
    # readelf's machine and class, and the project's name for them.
    set(arch_names
        "Advanced Micro Devices X86-64|ELF64=x86_64"
        "Intel 80386|ELF32=i386"
        "AArch64|ELF64=aarch64"
        "IBM S/390|ELF64=s390x")
    run(header ${readelf} -h ${file})
    string(REGEX MATCH "Machine: +([^\n]*[^ \n])" ignored "${header}")
    set(name "${CMAKE_MATCH_1}")
    string(REGEX MATCH "Class: +(ELF[0-9]+)" ignored "${header}")
    set(class "${CMAKE_MATCH_1}")
    set(found "")
    foreach(entry IN LISTS arch_names)
        string(REGEX MATCH "^(.*)=(.*)$" ignored "${entry}")
        if(CMAKE_MATCH_1 STREQUAL "${name}|${class}")
            set(found "${CMAKE_MATCH_2}")
        endif()
    endforeach()
    set(${arch} "${found}" PARENT_SCOPE)
    set(${machine} "${name} (${class})" PARENT_SCOPE)
endfunction()
