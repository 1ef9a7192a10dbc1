# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Checks that every place that states the version states the same one:
# the header's TOBRI_VERSION_* macros (as the compiler sees them), the
# CMake project, the installed pkg-config file, the installed CMake
# package's version file and the title line of every manual page.
#
#   cmake -DHEADER=include/tobri.h -DC_COMPILER=cc "-DC_FLAGS=..."
#         -DVERSION=<project version> -DPREFIX=<installed prefix>
#         -DLIBDIR=lib -DPKG_CONFIG=pkg-config -DMAN_DIR=man -DNAMES=a,b
#         -P version_check.cmake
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

set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/${LIBDIR}/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
run(pc_version ${PKG_CONFIG} --modversion tobri)
string(STRIP "${pc_version}" pc_version)
if(NOT pc_version STREQUAL header_version)
    differs("tobri.pc" "${pc_version}, the header says ${header_version}")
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

if(failures)
    message(FATAL_ERROR "the version differs:\n${failures}")
endif()
message(STATUS "version ${header_version} everywhere")
