# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Checks that every place that states the version states the same one:
# the header's TOBRI_VERSION_* macros (as the compiler sees them), the
# CMake project, the newest dated section of CHANGELOG.md, libtobri.spec, the
# Debian changelog and the PKGBUILD, the installed CMake package's version
# file, the title line of every manual page, and every text of the manual,
# README.md and docs/ that names a version of the library (see "The texts"
# below); and that the installed pkg-config file has the tree's name (the
# release, or the snapshot after it: cmake/TobriVersion.cmake).
#
#   cmake -DHEADER=include/tobri.h -DC_COMPILER=cc "-DC_FLAGS=..."
#         -DVERSION=<project version> -DPREFIX=<installed prefix>
#         -DLIBDIR=lib -DPKG_CONFIG=pkg-config -DMAN_DIR=man -DNAMES=a,b
#         -DSOURCE_DIR=<source tree> -P version_check.cmake
cmake_policy(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

set(failures "")
macro(differs where what)
    string(APPEND failures "  ${where}: ${what}\n")
endmacro()

# The header, preprocessed: its macros as a consumer's compiler has them.
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
run(macros ${C_COMPILER} ${c_flags} -dM -E -x c ${HEADER})
foreach(part IN ITEMS MAJOR MINOR PATCH STRING)
    if(macros MATCHES "\n#define TOBRI_VERSION_${part} ([^\n]*)\n")
        set(header_${part} "${CMAKE_MATCH_1}")
    else()
        differs("${HEADER}" "no TOBRI_VERSION_${part}")
    endif()
endforeach()
set(header_version "${header_MAJOR}.${header_MINOR}.${header_PATCH}")
if(NOT header_STRING STREQUAL "\"${header_version}\"")
    differs("${HEADER}" "TOBRI_VERSION_STRING is ${header_STRING}, the numbers say ${header_version}")
endif()
foreach(part IN ITEMS MAJOR MINOR PATCH)
    if(NOT header_${part} MATCHES "^(0|[1-9][0-9]*)$")
        differs("${HEADER}" "TOBRI_VERSION_${part} is not a decimal number: ${header_${part}}")
    endif()
endforeach()

if(NOT VERSION STREQUAL header_version)
    differs("CMake project" "${VERSION}, the header says ${header_version}")
endif()

# The release that the header names is the newest that CHANGELOG.md dates.
include(${SOURCE_DIR}/cmake/TobriVersion.cmake)
file(READ ${SOURCE_DIR}/CHANGELOG.md changelog)
tobri_changelog_state(newest unreleased "${changelog}")
if(NOT newest STREQUAL header_version)
    differs("${SOURCE_DIR}/CHANGELOG.md" "the newest dated section is ${newest}, the header says ${header_version}")
endif()

# The packaging names the release: libtobri.spec's Version and the newest entry
# of its %changelog, the newest entry of debian/changelog, the PKGBUILD's
# pkgver.
foreach(check IN ITEMS
        "packaging/libtobri.spec|^Version: +([^ ]+)$"
        "packaging/libtobri.spec|^\\* .* - ([0-9.]+)-[0-9]+$"
        "packaging/debian/changelog|^libtobri \\(([0-9.]+)-[0-9]+\\) "
        "packaging/arch/PKGBUILD|^pkgver=([^ ]+)$")
    string(REPLACE "|" ";" check "${check}")
    list(GET check 0 file)
    list(GET check 1 regex)
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "${regex}")
    if(NOT lines)
        differs("${file}" "no line names the version (${regex})")
        continue()
    endif()
    list(GET lines 0 line)
    string(REGEX MATCH "${regex}" ignored "${line}")
    if(NOT CMAKE_MATCH_1 STREQUAL header_version)
        differs("${file}" "'${line}' names ${CMAKE_MATCH_1}, the header says ${header_version}")
    endif()
endforeach()

set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/${LIBDIR}/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
run(pc_version ${PKG_CONFIG} --modversion tobri)
string(STRIP "${pc_version}" pc_version)
# The tree's name: the release, or with unreleased entries a snapshot of it.
tobri_tree_version(tree_version ${SOURCE_DIR} git)
if(unreleased)
    set(form "^${header_version}\\+git([0-9]+\\.[0-9]+\\.[0-9a-f]+)?$")
else()
    set(form "^${header_version}$")
endif()
if(NOT pc_version STREQUAL tree_version OR NOT pc_version MATCHES "${form}")
    differs("tobri.pc" "${pc_version}, the tree is ${tree_version}")
endif()

# As find_package(tobri <header version> EXACT) reads the version file.
set(PACKAGE_FIND_NAME tobri)
set(PACKAGE_FIND_VERSION ${header_version})
set(PACKAGE_FIND_VERSION_MAJOR ${header_MAJOR})
set(PACKAGE_FIND_VERSION_MINOR ${header_MINOR})
set(PACKAGE_FIND_VERSION_PATCH ${header_PATCH})
set(PACKAGE_FIND_VERSION_COUNT 3)
include(${PREFIX}/${LIBDIR}/cmake/tobri/tobriConfigVersion.cmake)
if(NOT PACKAGE_VERSION STREQUAL header_version OR NOT PACKAGE_VERSION_EXACT)
    differs("tobriConfigVersion.cmake" "${PACKAGE_VERSION}, the header says ${header_version}")
endif()

string(REPLACE "," ";" NAMES "${NAMES}")
foreach(name IN LISTS NAMES)
    set(page "${MAN_DIR}/${name}.3")
    file(STRINGS ${page} title REGEX "^\\.TH ")
    if(NOT title MATCHES "\"libtobri ${header_version}\"")
        differs("${page}" "the title line is ${title}, the header says ${header_version}")
    endif()
endforeach()

# The texts. The pages are plain files, read in place by man -l and the
# docs tests and shipped as they are, so nothing fills the version in:
# this check finds each one that a release leaves behind. A version is
# named by
#   - the TOBRI_VERSION_* macros with a value, as a synopsis shows them;
#   - in the manual, any number of three parts (its pages name no other
#     program's version that way);
#   - in README.md and docs/, a number of three parts after "libtobri"
#     (libtobri-1.1.0.tar.gz, libtobri.so.1.1.0), in a "Version:"
#     field or in the release tag that FetchContent pins (GIT_TAG
#     v1.1.0); other programs' versions, and the library's history
#     ("every export since 1.0.0"), are in no such form.
set(texts "")
foreach(name IN LISTS NAMES)
    list(APPEND texts "${MAN_DIR}/${name}.3")
endforeach()
file(GLOB docs "${SOURCE_DIR}/docs/*.md")
list(APPEND texts "${SOURCE_DIR}/README.md" ${docs})
set(triple "[0-9]+\\.[0-9]+\\.[0-9]+")
foreach(text IN LISTS texts)
    if(NOT EXISTS "${text}")
        differs("${text}" "missing")
        continue()
    endif()
    if(text MATCHES "\\.3$")
        set(names "(^|[^0-9.])${triple}")
    else()
        set(names "(libtobri(\\.so\\.|[- ])|^Version: +|GIT_TAG +v)${triple}")
    endif()
    file(READ "${text}" content)
    # One line per list item: no list separators or brackets in them.
    string(REGEX REPLACE "[][;\\]" "_" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        set(where "${text}:${number}")
        string(REGEX MATCHALL "${names}" found "${line}")
        foreach(match IN LISTS found)
            string(REGEX MATCH "${triple}$" named "${match}")
            if(NOT named STREQUAL header_version)
                differs("${where}" "names ${named}, the header says ${header_version}: ${line}")
            endif()
        endforeach()
        string(REGEX MATCHALL "TOBRI_VERSION_(MAJOR|MINOR|PATCH)[ \t]+[0-9]+"
            macros "${line}")
        foreach(macro IN LISTS macros)
            string(REGEX MATCH "_([A-Z]+)[ \t]+([0-9]+)$" ignored "${macro}")
            if(NOT CMAKE_MATCH_2 STREQUAL header_${CMAKE_MATCH_1})
                differs("${where}" "TOBRI_VERSION_${CMAKE_MATCH_1} is ${CMAKE_MATCH_2}, the header says ${header_${CMAKE_MATCH_1}}: ${line}")
            endif()
        endforeach()
        if(line MATCHES "TOBRI_VERSION_STRING[ \t]+\"([^\"]*)\"" AND
           NOT CMAKE_MATCH_1 STREQUAL header_version)
            differs("${where}" "TOBRI_VERSION_STRING is \"${CMAKE_MATCH_1}\", the header says ${header_version}: ${line}")
        endif()
    endforeach()
endforeach()

if(failures)
    message(FATAL_ERROR "the version differs:\n${failures}")
endif()
list(LENGTH texts count)
message(STATUS "version ${header_version} everywhere, in ${count} texts")
