# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The lowest version of the C library's package that a built libtobri
# needs: the highest of
#   - the versions it requires of the C library (readelf -V), and
#   - for each reference that carries no version on purpose (dlopen, dlsym,
#     dlclose: cmake/TobriExports.cmake), the version at which the target's
#     C library defines it by default (name@@GLIBC_x.y). glibc's libc.so.6
#     defines these only from 2.34; before, they were libdl's.
# dpkg-shlibdeps cannot tell the second: a symbols file lists versioned
# names only, so it warns that the references are found in none of the
# libraries and leaves them out of the dependency. packaging/debian/rules
# takes the dependency from here (docs/packaging.md):
#
#   cmake -DLIB=libtobri.so.x.y.z -DLIBC=<the target's libc.so.6>
#         [-DREADELF=readelf] [-DLIBC_SONAME=libc.so.6]
#         [-DLIBC_PACKAGE=libc6] [-DOUTPUT=file] -P TobriLibcDepends.cmake
#
# which prints "libc6 (>= x.y)", or writes it as the substitution variable
# tobri:Depends to OUTPUT (a debian/<package>.substvars).

# tobri_libc_depends(out lib libc readelf soname package)
# readelf's field names ("File:", "Name:") are read in the C locale: a
# translated readelf names none.
function(tobri_libc_depends out lib libc readelf soname package)
    set(readelf ${CMAKE_COMMAND} -E env LC_ALL=C "${readelf}")
    foreach(file IN ITEMS "${lib}" "${libc}")
        if(NOT EXISTS "${file}")
            message(FATAL_ERROR "tobri_libc_depends: no file '${file}'")
        endif()
    endforeach()
    execute_process(COMMAND ${readelf} -V -W "${lib}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE versions ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "readelf -V ${lib} failed: ${err}")
    endif()
    # The requirements on the C library: "File: <soname> Cnt: n" and its
    # entries up to the next file or the end of the section.
    string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" soname_regex "${soname}")
    string(REGEX MATCH "File: ${soname_regex} +Cnt: [0-9]+\n([^F]|F[^i])*" needed
        "${versions}")
    string(REGEX MATCHALL "Name: GLIBC_[0-9.]+" needed "${needed}")
    if(NOT needed)
        message(FATAL_ERROR "${lib} names no GLIBC version of ${soname}:\n${versions}")
    endif()
    set(highest "")
    set(why "")
    foreach(name IN LISTS needed)
        string(REGEX REPLACE "Name: GLIBC_" "" version "${name}")
        if(version VERSION_GREATER highest)
            set(highest "${version}")
            set(why "GLIBC_${version} required")
        endif()
    endforeach()

    # The library's undefined strong references without a version, and the
    # C library's default version of each.
    foreach(file IN ITEMS lib libc)
        execute_process(COMMAND ${readelf} --dyn-syms -W "${${file}}"
            RESULT_VARIABLE rc OUTPUT_VARIABLE ${file}_syms ERROR_VARIABLE err)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "readelf --dyn-syms ${${file}} failed: ${err}")
        endif()
    endforeach()
    string(REGEX MATCHALL "[^\n]+" lines "${lib_syms}")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES " (FUNC|OBJECT|NOTYPE) +GLOBAL +DEFAULT +UND ([^ @]+)$")
            continue()
        endif()
        set(name "${CMAKE_MATCH_2}")
        # What the C library does not define at all is the host's to give
        # (a sanitizer's runtime, which clang leaves to the executable).
        if(NOT libc_syms MATCHES " ${name}@")
            continue()
        endif()
        if(NOT libc_syms MATCHES " ${name}@@GLIBC_([0-9.]+)\n")
            message(FATAL_ERROR "${lib} refers to ${name} without a version, "
                "but ${libc} defines no default version of it")
        endif()
        if(CMAKE_MATCH_1 VERSION_GREATER highest)
            set(highest "${CMAKE_MATCH_1}")
            set(why "${name} defined from GLIBC_${CMAKE_MATCH_1}")
        endif()
    endforeach()
    message(STATUS "libtobri needs ${package} (>= ${highest}): ${why}")
    set(${out} "${package} (>= ${highest})" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT LIB OR NOT LIBC)
        message(FATAL_ERROR "usage: cmake -DLIB=libtobri.so.x.y.z "
            "-DLIBC=<the target's libc.so.6> [-DREADELF=readelf] "
            "[-DLIBC_SONAME=libc.so.6] [-DLIBC_PACKAGE=libc6] [-DOUTPUT=file] "
            "-P ${CMAKE_CURRENT_LIST_FILE}")
    endif()
    if(NOT READELF)
        set(READELF readelf)
    endif()
    if(NOT LIBC_SONAME)
        set(LIBC_SONAME libc.so.6)
    endif()
    if(NOT LIBC_PACKAGE)
        set(LIBC_PACKAGE libc6)
    endif()
    tobri_libc_depends(depends "${LIB}" "${LIBC}" "${READELF}"
        "${LIBC_SONAME}" "${LIBC_PACKAGE}")
    if(OUTPUT)
        file(APPEND "${OUTPUT}" "tobri:Depends=${depends}\n")
    else()
        execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${depends}")
    endif()
endif()
