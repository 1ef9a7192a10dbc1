# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Debian packages through CPack (cpack -G DEB in the build tree), made as
# Debian ships a C library:
#   libtobri1     the library and its SONAME link (component Runtime), with
#                 its shlibs and symbols files and the ldconfig trigger;
#   libtobri-dev  the header, the .so link, tobri.pc, the CMake package and
#                 the manual pages (component Development).
# Both are Multi-Arch: same, so the library goes to the multiarch directory:
# configure with -DCMAKE_INSTALL_PREFIX=/usr (or name
# -DCMAKE_INSTALL_LIBDIR=lib/<triplet>). Each carries the licence as
# /usr/share/doc/<package>/copyright. Whoever builds the packages names
# themselves as the maintainer, "Name <address>", at configure time
# (-DCPACK_PACKAGE_CONTACT=...) or when packaging (cpack -D); there is no
# default, and cpack says so.
set(TOBRI_RUNTIME_PACKAGE libtobri${PROJECT_VERSION_MAJOR})
set(TOBRI_DEV_PACKAGE libtobri-dev)

# The copyright files are written into cpack's staging of each package
# (cmake/deb/prepare.cmake.in), not installed: a plain or component install
# has the licence in DOCDIR and no Debian paths.

# The Debian architecture of the build's target (cmake/TobriTarget.cmake):
# as given (-DCPACK_DEBIAN_PACKAGE_ARCHITECTURE=...), else dpkg-architecture's
# for its multiarch triplet. Where neither tells it stays empty, and making
# the packages fails (TobriPackageDeps.cmake.in) rather than labelling them
# with the build machine's architecture.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${TOBRI_DEB_ARCHITECTURE}")
set(TOBRI_DEB_TRIPLET "${CMAKE_LIBRARY_ARCHITECTURE}")

set(CPACK_PACKAGE_NAME libtobri)
set(CPACK_PACKAGE_VENDOR "the libtobri authors")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_COMPONENTS_ALL Runtime Development)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Multi-Arch: same for both. CPack has a variable for each component's field
# from CMake 3.31; before, it writes each field's value as given, so the
# field rides on the line of another.
if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.31)
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_MULTIARCH same)
    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_MULTIARCH same)
    set(tobri_deb_multiarch "")
else()
    set(tobri_deb_multiarch "\nMulti-Arch: same")
endif()
set(tobri_deb_description "libtobri offers plugin modules opened by name, with a fallback
plugin directory; building, trimming and splitting of strings;
command-line argument vectors; and a singly linked list. It has a C ABI
and needs nothing but the C library.

")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${TOBRI_RUNTIME_PACKAGE})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION "libs${tobri_deb_multiarch}")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "${PROJECT_DESCRIPTION}
${tobri_deb_description}This package holds the shared library.")
# Its libc6 dependency is set when packaging, from the built library
# (TobriPackageDeps.cmake.in). Its control files: shlibs; symbols, every
# export at the release that brought it (1.0.0 for the whole 1.x interface,
# which is fixed: packaging.abi); and the trigger that updates the loader's
# cache. CPack's own shlibs (CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS) would
# come with maintainer scripts that run ldconfig beside the trigger.
set(tobri_symbols_since 1.0.0)
set(tobri_deb_control ${PROJECT_BINARY_DIR}/deb/control/${TOBRI_RUNTIME_PACKAGE})
file(CONFIGURE OUTPUT ${tobri_deb_control}/shlibs CONTENT
    "libtobri ${PROJECT_VERSION_MAJOR} ${TOBRI_RUNTIME_PACKAGE} (>= ${PROJECT_VERSION})\n")
set(tobri_symbols ${TOBRI_EXPORTED_SYMBOLS})
list(SORT tobri_symbols)
set(tobri_symbols_text "libtobri.so.${PROJECT_VERSION_MAJOR} ${TOBRI_RUNTIME_PACKAGE} #MINVER#
* Build-Depends-Package: ${TOBRI_DEV_PACKAGE}
")
foreach(name IN LISTS tobri_symbols)
    string(APPEND tobri_symbols_text " ${name}@Base ${tobri_symbols_since}\n")
endforeach()
file(CONFIGURE OUTPUT ${tobri_deb_control}/symbols CONTENT "${tobri_symbols_text}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${tobri_deb_control}/shlibs
    ${tobri_deb_control}/symbols ${PROJECT_SOURCE_DIR}/cmake/deb/triggers)
# Control files 0644 whatever mode the checkout gave them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${TOBRI_DEV_PACKAGE})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION "libdevel${tobri_deb_multiarch}")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "${PROJECT_DESCRIPTION} (development files)
${tobri_deb_description}This package holds the header, the pkg-config file, the CMake package
and the manual pages.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${TOBRI_RUNTIME_PACKAGE} (= ${PROJECT_VERSION})")

# The release date that CHANGELOG.md records for this version ("## [x.y.z]
# - YYYY-MM-DD"): the file times in the packages (SOURCE_DATE_EPOCH, unless
# set), so that two cpack runs give the same bytes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
string(REPLACE "." "\\." tobri_version_regex "${PROJECT_VERSION}")
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md tobri_release REGEX
    "^## \\[${tobri_version_regex}\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
set(TOBRI_RELEASE_EPOCH "")
if(tobri_release MATCHES "([0-9]+)-([0-9]+)-([0-9]+)$")
    set(tobri_ymd ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
    include(${PROJECT_SOURCE_DIR}/cmake/TobriDebChangelog.cmake)
    tobri_release_date(tobri_days ignored ${tobri_ymd})
    math(EXPR TOBRI_RELEASE_EPOCH "${tobri_days} * 86400")
endif()

# At cpack time: the library file of the configuration being packaged,
# for its libc6 dependency.
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/TobriPackageLibrary-$<CONFIG>.cmake
    CONTENT "set(TOBRI_PACKAGE_LIBRARY \"$<TARGET_FILE:tobri>\")\n")
if(NOT CMAKE_READELF)
    find_program(CMAKE_READELF NAMES readelf)
endif()
set(TOBRI_PACKAGE_READELF "${CMAKE_READELF}")
# The C library: its package's name, SONAME and the target's file of it,
# as cmake/TobriTarget.cmake found them.
set(TOBRI_PACKAGE_LIBC "${TOBRI_LIBC_FILE}")
configure_file(cmake/TobriPackageDeps.cmake.in
    ${PROJECT_BINARY_DIR}/TobriPackageDeps.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/TobriPackageDeps.cmake)

# The staged packages made as debhelper makes them (cmake/deb/prepare.cmake.in):
# the library stripped, the manual pages compressed, the copyright file
# and the Debian changelog added, and every mode set.
if(NOT CMAKE_STRIP)
    find_program(CMAKE_STRIP NAMES strip)
endif()
find_program(TOBRI_GZIP NAMES gzip)
set(TOBRI_DEB_CHANGELOG_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/TobriDebChangelog.cmake)
configure_file(cmake/deb/prepare.cmake.in
    ${PROJECT_BINARY_DIR}/deb/prepare.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/deb/prepare.cmake)

# cpack --config CPackSourceConfig.cmake: the tree as checked out, without
# the repository and the build trees in it. CPack matches these regular
# expressions against absolute paths, so they start at the source tree
# (which may itself lie below a directory named build), and it writes them
# into CPackSourceConfig.cmake as they are, inside a quoted argument: every
# backslash is written twice.
set(CPACK_SOURCE_GENERATOR TGZ)
function(tobri_cpack_regex out path)
    string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\\\\\1" regex "${path}")
    set(${out} "^${regex}" PARENT_SCOPE)
endfunction()
tobri_cpack_regex(tobri_source_regex "${PROJECT_SOURCE_DIR}/")
set(CPACK_SOURCE_IGNORE_FILES
    "${tobri_source_regex}(\\\\.git|build|build-[^/]*|out|debian)(/|$)")
string(FIND "${PROJECT_BINARY_DIR}/" "${PROJECT_SOURCE_DIR}/" tobri_at)
if(tobri_at EQUAL 0 AND NOT PROJECT_BINARY_DIR STREQUAL PROJECT_SOURCE_DIR)
    tobri_cpack_regex(tobri_binary_regex "${PROJECT_BINARY_DIR}/")
    list(APPEND CPACK_SOURCE_IGNORE_FILES "${tobri_binary_regex}")
endif()

include(CPack)
