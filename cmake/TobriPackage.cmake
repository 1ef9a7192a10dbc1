# SPDX-License-Identifier: MIT
# Debian packages through CPack (cpack -G DEB in the build tree):
#   libtobri1     the library and its SONAME link (component Runtime);
#   libtobri-dev  the header, the .so link, tobri.pc, the CMake package and
#                 the manual pages (component Development).
# Each carries the licence as /usr/share/doc/<package>/copyright. Whoever
# builds the packages names themselves as the maintainer, at configure time
# (-DCPACK_PACKAGE_CONTACT="Name <address>") or when packaging (cpack -D);
# the default is no address and lintian says so.
set(TOBRI_RUNTIME_PACKAGE libtobri${PROJECT_VERSION_MAJOR})
set(TOBRI_DEV_PACKAGE libtobri-dev)

# Only in the packages: a plain install has the licence in DOCDIR.
foreach(component_package IN ITEMS "Runtime:${TOBRI_RUNTIME_PACKAGE}"
                                   "Development:${TOBRI_DEV_PACKAGE}")
    string(REPLACE ":" ";" component_package "${component_package}")
    list(GET component_package 0 component)
    list(GET component_package 1 package)
    install(FILES LICENSE RENAME copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
        COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

# The Debian architecture of the build's target, from its multiarch
# triplet, unless given (-DCPACK_DEBIAN_PACKAGE_ARCHITECTURE=...). For a
# triplet not listed here it stays empty, and making the packages fails
# (TobriPackageDeps.cmake.in) rather than labelling them with the build
# machine's architecture.
set(tobri_deb_architectures
    x86_64-linux-gnu:amd64 i386-linux-gnu:i386 aarch64-linux-gnu:arm64
    arm-linux-gnueabihf:armhf s390x-linux-gnu:s390x
    powerpc64le-linux-gnu:ppc64el riscv64-linux-gnu:riscv64
    mips64el-linux-gnuabi64:mips64el powerpc64-linux-gnu:ppc64)
if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    foreach(pair IN LISTS tobri_deb_architectures)
        string(REPLACE ":" ";" pair "${pair}")
        list(GET pair 0 triplet)
        if(triplet STREQUAL "${CMAKE_LIBRARY_ARCHITECTURE}")
            list(GET pair 1 CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
        endif()
    endforeach()
endif()
set(TOBRI_DEB_TRIPLET "${CMAKE_LIBRARY_ARCHITECTURE}")

set(CPACK_PACKAGE_NAME libtobri)
set(CPACK_PACKAGE_VENDOR "the libtobri authors")
if(NOT DEFINED CPACK_PACKAGE_CONTACT)
    set(CPACK_PACKAGE_CONTACT "the libtobri authors")
endif()
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_COMPONENTS_ALL Runtime Development)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(tobri_deb_description "libtobri offers plugin modules opened by name, with a fallback
plugin directory; building, trimming and splitting of strings;
command-line argument vectors; and a singly linked list. It has a C ABI
and needs nothing but the C library.

")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${TOBRI_RUNTIME_PACKAGE})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "${PROJECT_DESCRIPTION}
${tobri_deb_description}This package holds the shared library.")
# Its libc6 dependency is set when packaging, from the built library
# (TobriPackageDeps.cmake.in). The shlibs file, and the trigger that
# updates the loader's cache; CPack itself adds maintainer scripts that
# run ldconfig, for every library under /usr/lib.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/cmake/deb/triggers)
# Stripped, as Debian ships libraries (CPack's own -dbgsym packages are
# not well-formed).
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${TOBRI_DEV_PACKAGE})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "${PROJECT_DESCRIPTION} (development files)
${tobri_deb_description}This package holds the header, the pkg-config file, the CMake package
and the manual pages.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${TOBRI_RUNTIME_PACKAGE} (= ${PROJECT_VERSION})")

# At cpack time: the library file of the configuration being packaged,
# for its libc6 dependency.
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/TobriPackageLibrary-$<CONFIG>.cmake
    CONTENT "set(TOBRI_PACKAGE_LIBRARY \"$<TARGET_FILE:tobri>\")\n")
if(NOT CMAKE_READELF)
    find_program(CMAKE_READELF NAMES readelf)
endif()
set(TOBRI_PACKAGE_READELF "${CMAKE_READELF}")
configure_file(cmake/TobriPackageDeps.cmake.in
    ${PROJECT_BINARY_DIR}/TobriPackageDeps.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/TobriPackageDeps.cmake)

# Compressed manual pages and a Debian changelog in the staged packages.
find_program(TOBRI_GZIP NAMES gzip)
set(TOBRI_DEB_CHANGELOG ${PROJECT_SOURCE_DIR}/cmake/deb/changelog.in)
configure_file(cmake/deb/compress.cmake.in
    ${PROJECT_BINARY_DIR}/deb/compress.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/deb/compress.cmake)

# cpack --config CPackSourceConfig.cmake: the tree as checked out.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/\\.git$" "/build/" "/build-[^/]*/"
    "/out/")

include(CPack)
