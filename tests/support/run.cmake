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
# this project names it (the directories of abi/), or "" for another;
# machine gets readelf's name of the machine, the file's class and byte
# order (and ARM's float ABI). The byte order tells ppc64el from ppc64, and the
# float ABI armhf from armel, which share their machine and class.
function(elf_arch arch machine readelf file)
    # readelf's machine, class and byte order, and the project's name for
    # them; "+hard-float" where the flags must name the hard-float ABI.
    set(arch_names
        "Advanced Micro Devices X86-64|ELF64|little endian=x86_64"
        "Intel 80386|ELF32|little endian=i386"
        "AArch64|ELF64|little endian=aarch64"
        "IBM S/390|ELF64|big endian=s390x"
        "ARM|ELF32|little endian+hard-float=armhf"
        "RISC-V|ELF64|little endian=riscv64"
        "PowerPC64|ELF64|little endian=ppc64el"
        "MIPS R3000|ELF64|little endian=mips64el"
        "PowerPC64|ELF64|big endian=ppc64"
        "ARM|ELF32|little endian=armel"
        "MIPS R3000|ELF32|little endian=mipsel"
        "MIPS R3000|ELF32|big endian=mips"
        "MIPS R3000|ELF64|big endian=mips64"
        "PowerPC|ELF32|big endian=powerpc"
        "Sparc v9|ELF64|big endian=sparc64"
        "HPPA|ELF32|big endian=hppa"
        "MC68000|ELF32|big endian=m68k"
        "Alpha|ELF64|little endian=alpha"
        "Advanced Micro Devices X86-64|ELF32|little endian=x32"
        "Renesas / SuperH SH|ELF32|little endian=sh4")
    run(header ${readelf} -h ${file})
    string(REGEX MATCH "Machine: +([^\n]*[^ \n])" ignored "${header}")
    set(name "${CMAKE_MATCH_1}")
    string(REGEX MATCH "Class: +(ELF[0-9]+)" ignored "${header}")
    set(class "${CMAKE_MATCH_1}")
    string(REGEX MATCH "Data: +[^\n]*, ([a-z]+ endian)" ignored "${header}")
    set(order "${CMAKE_MATCH_1}")
    set(key "${name}|${class}|${order}")
    set(float_abi "")
    if(header MATCHES "Flags: +[^\n]*hard-float ABI")
        string(APPEND key "+hard-float")
        set(float_abi ", hard-float")
    endif()
    set(found "")
    foreach(entry IN LISTS arch_names)
        string(REGEX MATCH "^(.*)=(.*)$" ignored "${entry}")
        if(CMAKE_MATCH_1 STREQUAL key)
            set(found "${CMAKE_MATCH_2}")
        endif()
    endforeach()
    set(${arch} "${found}" PARENT_SCOPE)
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
