# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# What the build learns of its target from the toolchain and the target's
# own files, never from a list of architectures:
#
#   TOBRI_TARGET_C_OPTIONS, TOBRI_TARGET_CXX_OPTIONS
#       the options by which CMake tells the compiler its target, sysroot
#       and external toolchain (CMAKE_<LANG>_COMPILER_TARGET and the like),
#       for the compiler calls that the test scripts make themselves;
#   TOBRI_LIBC          which C library that is: glibc, whose headers
#                       define __GLIBC__, or musl, which defines no macro
#                       of its own (the only other one the project builds
#                       for); the same for the C and the C++ compiler;
#   TOBRI_LIBC_SONAME   the C library that a program for the target links
#                       (libc.so.6; libc.so.6.1 on alpha; libc.so for musl);
#   TOBRI_LIBC_FILE     that library's file on this machine, as the linker
#                       found it;
#   TOBRI_LIBC_PACKAGE  the Debian package that ships it on the target;
#   TOBRI_DEB_ARCHITECTURE  the Debian architecture: the configured
#       CPACK_DEBIAN_PACKAGE_ARCHITECTURE, else dpkg-architecture's for the
#       multiarch triplet; empty where neither tells.
foreach(lang C CXX)
    set(options "")
    if(CMAKE_${lang}_COMPILER_TARGET AND CMAKE_${lang}_COMPILE_OPTIONS_TARGET)
        list(APPEND options "${CMAKE_${lang}_COMPILE_OPTIONS_TARGET}${CMAKE_${lang}_COMPILER_TARGET}")
    endif()
    if(CMAKE_SYSROOT AND CMAKE_${lang}_COMPILE_OPTIONS_SYSROOT)
        list(APPEND options "${CMAKE_${lang}_COMPILE_OPTIONS_SYSROOT}${CMAKE_SYSROOT}")
    endif()
    if(CMAKE_${lang}_COMPILER_EXTERNAL_TOOLCHAIN AND CMAKE_${lang}_COMPILE_OPTIONS_EXTERNAL_TOOLCHAIN)
        list(APPEND options "${CMAKE_${lang}_COMPILE_OPTIONS_EXTERNAL_TOOLCHAIN}${CMAKE_${lang}_COMPILER_EXTERNAL_TOOLCHAIN}")
    endif()
    set(TOBRI_TARGET_${lang}_OPTIONS ${options})
endforeach()

# Which C library: its headers tell, through each compiler. An older
# command line or build tree may give TOBRI_LIBC; it must agree.
include(CheckSymbolExists)
include(CheckCXXSymbolExists)
check_symbol_exists(__GLIBC__ features.h TOBRI_C_LIBC_IS_GLIBC)
check_cxx_symbol_exists(__GLIBC__ features.h TOBRI_CXX_LIBC_IS_GLIBC)
foreach(lang C CXX)
    if(TOBRI_${lang}_LIBC_IS_GLIBC)
        set(tobri_${lang}_libc glibc)
    else()
        set(tobri_${lang}_libc musl)
    endif()
endforeach()
if(NOT tobri_C_libc STREQUAL tobri_CXX_libc)
    message(FATAL_ERROR "The C compiler (${CMAKE_C_COMPILER}) builds for "
        "${tobri_C_libc}, the C++ compiler (${CMAKE_CXX_COMPILER}) for "
        "${tobri_CXX_libc}: the library's C++ must see the headers of the C "
        "library that it links. For musl, name musl-gcc for both "
        "(CC=musl-gcc CXX=musl-gcc): the library's C++ includes C headers only.")
endif()
if(DEFINED TOBRI_LIBC AND NOT TOBRI_LIBC STREQUAL tobri_C_libc)
    message(FATAL_ERROR "TOBRI_LIBC is '${TOBRI_LIBC}', but the compilers "
        "build for ${tobri_C_libc}: the C library is learned from the "
        "compilers; leave TOBRI_LIBC out (or remove it from the cache)")
endif()
set(TOBRI_LIBC ${tobri_C_libc})

# The C library's file: the one that a shared library built here as
# libtobri is built (compiler, target, flags) needs, where the linker took
# it from (--trace names every file it reads; the compiler's own search
# path may lead elsewhere: musl-gcc's GCC option file gives the linker musl's
# directory, which gcc -print-file-name does not search). Kept until any
# of them changes.
separate_arguments(tobri_probe_flags UNIX_COMMAND
    "${CMAKE_C_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS}")
set(tobri_probe_command ${CMAKE_C_COMPILER} ${TOBRI_TARGET_C_OPTIONS}
    ${tobri_probe_flags})
set(tobri_probe_link ${tobri_probe_command} -shared -fPIC -Wl,--trace)
string(SHA256 tobri_probe_key "${tobri_probe_link}")
if(NOT tobri_probe_key STREQUAL "${TOBRI_LIBC_PROBE_KEY}")
    set(dir ${PROJECT_BINARY_DIR}/CMakeFiles/tobri_libc_probe)
    file(MAKE_DIRECTORY ${dir})
    file(WRITE ${dir}/probe.c "#include <stdio.h>\nint tobri_probe(void) { return puts(\"\"); }\n")
    execute_process(COMMAND ${tobri_probe_link} ${dir}/probe.c -o ${dir}/probe.so
        RESULT_VARIABLE rc OUTPUT_VARIABLE trace ERROR_VARIABLE link_err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cannot link a shared library to learn the "
            "target's C library:\n${trace}${link_err}")
    endif()
    execute_process(COMMAND ${CMAKE_READELF} -d -W ${dir}/probe.so
        RESULT_VARIABLE rc OUTPUT_VARIABLE dynamic ERROR_VARIABLE out)
    if(NOT rc EQUAL 0 OR NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[(libc\\.[^]\n]*)\\]")
        message(FATAL_ERROR "no C library among the needed libraries of a "
            "shared library built for the target:\n${dynamic}${out}")
    endif()
    set(soname "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" soname_regex "${soname}")
    if("\n${trace}\n${link_err}\n" MATCHES "[\n(]([^\n()]*/${soname_regex})[\n)]")
        set(file "${CMAKE_MATCH_1}")
    else()
        # A linker that traces otherwise: the compiler's search path.
        execute_process(COMMAND ${tobri_probe_command} -print-file-name=${soname}
            OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    if(IS_ABSOLUTE "${file}" AND EXISTS "${file}")
        file(REAL_PATH "${file}" file)
    else()
        set(file "")
    endif()
    set(TOBRI_LIBC_SONAME "${soname}" CACHE INTERNAL "")
    set(TOBRI_LIBC_FILE "${file}" CACHE INTERNAL "")
    set(TOBRI_LIBC_PROBE_KEY "${tobri_probe_key}" CACHE INTERNAL "")
    unset(TOBRI_LIBC_OWNER CACHE)
endif()
message(STATUS "The target's C library: ${TOBRI_LIBC}, ${TOBRI_LIBC_SONAME} (${TOBRI_LIBC_FILE})")

# The Debian architecture.
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    set(TOBRI_DEB_ARCHITECTURE "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
else()
    set(TOBRI_DEB_ARCHITECTURE "")
    find_program(TOBRI_DPKG_ARCHITECTURE NAMES dpkg-architecture)
    if(TOBRI_DPKG_ARCHITECTURE AND CMAKE_LIBRARY_ARCHITECTURE)
        execute_process(COMMAND ${TOBRI_DPKG_ARCHITECTURE}
                -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
            RESULT_VARIABLE rc OUTPUT_VARIABLE arch ERROR_QUIET
            OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(rc EQUAL 0)
            set(TOBRI_DEB_ARCHITECTURE "${arch}")
        endif()
    endif()
endif()

# The C library's package: the one that owns its file here, as dpkg knows
# it; a cross build's copy comes from <package>-<arch>-cross. Without dpkg's
# record, Debian's naming of library packages: libc.so.6.1 is libc6.1.
if(NOT DEFINED TOBRI_LIBC_OWNER AND TOBRI_LIBC_FILE)
    find_program(TOBRI_DPKG_QUERY_TARGET NAMES dpkg-query)
    set(owner "")
    # With a merged /usr, dpkg knows /lib/... for the file in /usr/lib/...
    string(REGEX REPLACE "^/usr/lib/" "/lib/" unmerged "${TOBRI_LIBC_FILE}")
    foreach(path IN ITEMS "${TOBRI_LIBC_FILE}" "${unmerged}")
        if(TOBRI_DPKG_QUERY_TARGET AND NOT owner)
            execute_process(COMMAND ${TOBRI_DPKG_QUERY_TARGET} -S "${path}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_QUIET)
            if(rc EQUAL 0 AND out MATCHES "^([^:, ]+)")
                set(owner "${CMAKE_MATCH_1}")
            endif()
        endif()
    endforeach()
    set(TOBRI_LIBC_OWNER "${owner}" CACHE INTERNAL "")
endif()
set(TOBRI_LIBC_PACKAGE "${TOBRI_LIBC_OWNER}")
if(TOBRI_DEB_ARCHITECTURE)
    string(REGEX REPLACE "-${TOBRI_DEB_ARCHITECTURE}-cross$" ""
        TOBRI_LIBC_PACKAGE "${TOBRI_LIBC_PACKAGE}")
endif()
if(TOBRI_LIBC_PACKAGE)
    set(tobri_libc_package_said "${TOBRI_LIBC_PACKAGE}")
elseif(TOBRI_LIBC_SONAME MATCHES "^(lib.*[^0-9])\\.so\\.([0-9.]+)$")
    set(TOBRI_LIBC_PACKAGE "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    set(tobri_libc_package_said "${TOBRI_LIBC_PACKAGE}, by Debian's naming")
else()
    set(tobri_libc_package_said "unknown")
endif()
# Off Debian neither may be known, and nothing needs them there: the
# reason, rather than an empty name.
if(TOBRI_DEB_ARCHITECTURE)
    set(tobri_arch_said "${TOBRI_DEB_ARCHITECTURE}")
elseif(NOT TOBRI_DPKG_ARCHITECTURE)
    set(tobri_arch_said "unknown (no dpkg-architecture to ask, Debian package dpkg-dev)")
elseif(NOT CMAKE_LIBRARY_ARCHITECTURE)
    set(tobri_arch_said "unknown (the compiler names no multiarch triplet)")
else()
    set(tobri_arch_said "unknown (dpkg-architecture knows no ${CMAKE_LIBRARY_ARCHITECTURE})")
endif()
message(STATUS "The target's Debian architecture: ${tobri_arch_said}; "
    "its C library's package: ${tobri_libc_package_said}")
