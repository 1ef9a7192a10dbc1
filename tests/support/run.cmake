# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# For the test scripts run with cmake -P. Every script that runs a tool
# includes this file first.
#
# Every tool run from here on answers in the C locale: what the scripts
# read (readelf's field names, a compiler's warnings, dates, reuse's
# report) is the tools' own English, whatever locale the suite runs in.
set(ENV{LC_ALL} C)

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

# elf_machine(machine readelf file): readelf's name of the machine of an
# ELF file, with its class and byte order, and ARM's float ABI where the
# flags name the hard-float one: "PowerPC64 (ELF64, big endian)". The byte
# order tells ppc64el from ppc64, and the float ABI armhf from armel.
function(elf_machine machine readelf file)
    run(header ${readelf} -h ${file})
    string(REGEX MATCH "Machine: +([^\n]*[^ \n])" ignored "${header}")
    set(name "${CMAKE_MATCH_1}")
    string(REGEX MATCH "Class: +(ELF[0-9]+)" ignored "${header}")
    set(class "${CMAKE_MATCH_1}")
    string(REGEX MATCH "Data: +[^\n]*, ([a-z]+ endian)" ignored "${header}")
    set(order "${CMAKE_MATCH_1}")
    set(float_abi "")
    if(header MATCHES "Flags: +[^\n]*hard-float ABI")
        set(float_abi ", hard-float")
    endif()
    set(${machine} "${name} (${class}, ${order}${float_abi})" PARENT_SCOPE)
endfunction()

# copy_source_tree(source dest [dir...]): copies the source tree as checked
# out into dest: without the repository, the build directories named as
# .gitignore names them, every build tree inside it (a directory that
# holds a CMakeCache.txt, such as debhelper's obj-<triplet>) and the dirs
# given (the calling test's own binary directory). A build tree copied
# along would hold the copy itself.
function(copy_source_tree source dest)
    file(REAL_PATH "${source}" source)
    file(GLOB entries LIST_DIRECTORIES true "${source}/*" "${source}/.*")
    list(FILTER entries EXCLUDE REGEX "/(build|build-[^/]*|out|\\.git|\\.\\.?)$")
    set(skipped "")
    foreach(dir IN LISTS ARGN)
        if(EXISTS "${dir}")
            file(REAL_PATH "${dir}" dir)
            list(APPEND skipped "${dir}")
        endif()
    endforeach()
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
            file(GLOB_RECURSE caches LIST_DIRECTORIES false
                "${entry}/CMakeCache.txt")
            foreach(cache IN LISTS caches)
                get_filename_component(tree "${cache}" DIRECTORY)
                list(APPEND skipped "${tree}")
            endforeach()
        endif()
    endforeach()
    set(excludes "")
    foreach(dir IN LISTS skipped)
        list(REMOVE_ITEM entries "${dir}")
        string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" regex "${dir}")
        list(APPEND excludes REGEX "^${regex}$" EXCLUDE)
    endforeach()
    file(MAKE_DIRECTORY "${dest}")
    if(entries)
        file(COPY ${entries} DESTINATION "${dest}" ${excludes})
    endif()
endfunction()
