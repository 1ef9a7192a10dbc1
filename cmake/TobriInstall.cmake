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
# A component of its own: the Debian packages carry the licence as their
# copyright files instead (TobriPackage.cmake).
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

# pkg-config file. Its paths are derived from where it lies (${pcfiledir},
# which is <libdir>/pkgconfig), so that an installed or unpacked tree works
# wherever it is, and pkg-config --define-prefix, which takes the prefix
# two levels up, cannot misplace the multiarch libdir. An absolute
# CMAKE_INSTALL_LIBDIR leaves the prefix no fixed place relative to the
# file: then the prefix is the one given at install time (cmake --install
# --prefix), so the file is written when installing.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(tobri_pc_prefix "@CMAKE_INSTALL_PREFIX@")
else()
    file(RELATIVE_PATH tobri_pc_up "/prefix/${TOBRI_PKGCONFIG_DIR}" "/prefix")
    set(tobri_pc_prefix "\${pcfiledir}/${tobri_pc_up}")
endif()
set(tobri_pc_libdir "\${pcfiledir}/..")
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
    set(tobri_pc_includedir "${CMAKE_INSTALL_INCLUDEDIR}")
elseif(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(tobri_pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
else()
    set(tobri_pc_includedir "\${pcfiledir}/${tobri_pc_up}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(cmake/tobri.pc.in ${CMAKE_CURRENT_BINARY_DIR}/tobri.pc.in @ONLY)
install(CODE "configure_file(\"${CMAKE_CURRENT_BINARY_DIR}/tobri.pc.in\"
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
