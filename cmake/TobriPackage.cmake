# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The source package through CPack (cpack --config CPackSourceConfig.cmake
# in the build tree): the release tarball, which the distributions'
# packaging in packaging/ builds from (docs/packaging.md). Binary packages
# are the distributions' own to make: dpkg-buildpackage, rpmbuild.
set(CPACK_PACKAGE_NAME libtobri)
set(CPACK_PACKAGE_VENDOR "the libtobri authors")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# The release date that CHANGELOG.md records for this version ("## [x.y.z]
# - YYYY-MM-DD"): the time of every entry of the source package
# (SOURCE_DATE_EPOCH, unless set), so that two runs give the same bytes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
string(REPLACE "." "\\." tobri_version_regex "${PROJECT_VERSION}")
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md tobri_release REGEX
    "^## \\[${tobri_version_regex}\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
set(tobri_release_epoch "")
if(tobri_release MATCHES "([0-9]+)-([0-9]+)-([0-9]+)$")
    # The days since 1970-01-01 of a date of the proleptic Gregorian
    # calendar (March-based years, so that the leap day ends a year).
    math(EXPR y "${CMAKE_MATCH_1}")
    math(EXPR m "${CMAKE_MATCH_2}")
    math(EXPR d "${CMAKE_MATCH_3}")
    if(m LESS_EQUAL 2)
        math(EXPR y "${y} - 1")
        math(EXPR mp "${m} + 9")
    else()
        math(EXPR mp "${m} - 3")
    endif()
    math(EXPR era "${y} / 400")
    math(EXPR yoe "${y} - ${era} * 400")
    math(EXPR doy "(153 * ${mp} + 2) / 5 + ${d} - 1")
    math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
    math(EXPR tobri_release_epoch "(${era} * 146097 + ${doe} - 719468) * 86400")
endif()
# Read by cpack once it runs (CPACK_PROJECT_CONFIG_FILE).
set(tobri_package_date "")
if(tobri_release_epoch)
    set(tobri_package_date [[
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} @tobri_release_epoch@)
endif()
]])
endif()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/TobriPackageDate.cmake
    CONTENT "${tobri_package_date}" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/TobriPackageDate.cmake)

# cpack --config CPackSourceConfig.cmake: the tree as checked out, without
# the repository, the build trees in it and what a packager's build adds:
# debian/, .pc/ (quilt's record of the patches applied) and the lists that
# rpm's find-debuginfo writes at the top. CPack matches these regular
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
    "${tobri_source_regex}(\\\\.git|\\\\.pc|build|build-[^/]*|out|debian)(/|$)"
    "${tobri_source_regex}(debug[a-z]*|elfbins)\\\\.list$")
string(FIND "${PROJECT_BINARY_DIR}/" "${PROJECT_SOURCE_DIR}/" tobri_at)
if(tobri_at EQUAL 0 AND NOT PROJECT_BINARY_DIR STREQUAL PROJECT_SOURCE_DIR)
    tobri_cpack_regex(tobri_binary_regex "${PROJECT_BINARY_DIR}/")
    list(APPEND CPACK_SOURCE_IGNORE_FILES "${tobri_binary_regex}")
endif()

include(CPack)
