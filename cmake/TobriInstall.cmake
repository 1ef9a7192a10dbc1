# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Install rules: the shared library with its links, the header, the
# pkg-config file, the CMake package that exports tobri::tobri, the
# manual pages, and the licence. The stub that the library is linked
# against (TobriUnversioned.cmake) is not installed.
include(CMakePackageConfigHelpers)

set(TOBRI_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tobri)
set(TOBRI_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS tobri EXPORT tobriTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        COMPONENT Runtime
        NAMELINK_COMPONENT Development)
install(FILES include/tobri.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)
# A component of its own: the distributions' packages carry the licence
# their own way instead (packaging/).
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Licence)

# CMake package.
install(EXPORT tobriTargets
    NAMESPACE tobri::
    DESTINATION ${TOBRI_CMAKE_PACKAGE_DIR}
    COMPONENT Development)
configure_package_config_file(cmake/tobriConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/tobriConfig.cmake
    INSTALL_DESTINATION ${TOBRI_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(
    ${CMAKE_CURRENT_BINARY_DIR}/tobriConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/tobriConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/tobriConfigVersion.cmake
    DESTINATION ${TOBRI_CMAKE_PACKAGE_DIR}
    COMPONENT Development)

# pkg-config file. By default its paths are absolute, the prefix given at
# install time (cmake --install --prefix, else CMAKE_INSTALL_PREFIX), as
# distributions' files are: pkg-config then leaves the system's include
# and library directories out of the flags it gives, and a host's rpath
# names the libdir itself. TOBRI_RELOCATABLE_PC derives them from where the
# file lies instead (${pcfiledir}, which is <libdir>/pkgconfig), for a tree
# that is unpacked or moved elsewhere; pkg-config --define-prefix, which
# takes the prefix two levels up, cannot misplace the multiarch libdir
# then. An absolute CMAKE_INSTALL_LIBDIR leaves the prefix no fixed place
# relative to the file, so the paths stay absolute there. The file is
# written when installing, when the prefix is known.
option(TOBRI_RELOCATABLE_PC
    "Derive tobri.pc's paths from its own place (\${pcfiledir})" OFF)
foreach(dir IN ITEMS LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
        set(tobri_pc_${dir} "${CMAKE_INSTALL_${dir}}")
    else()
        set(tobri_pc_${dir} "@CMAKE_INSTALL_PREFIX@/${CMAKE_INSTALL_${dir}}")
    endif()
endforeach()
set(tobri_pc_prefix "@CMAKE_INSTALL_PREFIX@")
set(tobri_pc_libdir "${tobri_pc_LIBDIR}")
set(tobri_pc_includedir "${tobri_pc_INCLUDEDIR}")
if(TOBRI_RELOCATABLE_PC AND NOT IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    file(RELATIVE_PATH tobri_pc_up "/prefix/${TOBRI_PKGCONFIG_DIR}" "/prefix")
    string(REGEX REPLACE "/$" "" tobri_pc_up "${tobri_pc_up}")
    set(tobri_pc_prefix "\${pcfiledir}/${tobri_pc_up}")
    set(tobri_pc_libdir "\${pcfiledir}/..")
    if(NOT IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
        set(tobri_pc_includedir "\${pcfiledir}/${tobri_pc_up}/${CMAKE_INSTALL_INCLUDEDIR}")
    endif()
endif()
# Its Version is the tree's name (cmake/TobriVersion.cmake), a snapshot's
# too, derived when installing, so that it names the commit installed.
set(tobri_pc_version "@tobri_pc_version@")
configure_file(cmake/tobri.pc.in ${CMAKE_CURRENT_BINARY_DIR}/tobri.pc.in @ONLY)
install(CODE "include(\"${PROJECT_SOURCE_DIR}/cmake/TobriVersion.cmake\")
    tobri_tree_version(tobri_pc_version \"${PROJECT_SOURCE_DIR}\" git)
    configure_file(\"${CMAKE_CURRENT_BINARY_DIR}/tobri.pc.in\"
    \"${CMAKE_CURRENT_BINARY_DIR}/tobri.pc\" @ONLY)"
    COMPONENT Development)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tobri.pc
    DESTINATION ${TOBRI_PKGCONFIG_DIR} COMPONENT Development)

# The manual: the overview tobri(3) and a page of its own for every
# exported name.
set(TOBRI_MAN_PAGES "")
foreach(name IN ITEMS tobri ${TOBRI_EXPORTED_SYMBOLS})
    list(APPEND TOBRI_MAN_PAGES man/${name}.3)
endforeach()
install(FILES ${TOBRI_MAN_PAGES}
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT Development)
