# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The release tarball: cmake --build BUILD --target dist makes
# BUILD/libtobri-VERSION.tar.gz, whose top directory is libtobri-VERSION/
# and which holds exactly the files of the commit checked out (git archive
# of HEAD), and BUILD/libtobri-VERSION.tar.gz.sha256 beside it, as
# sha256sum writes it. VERSION is the commit's (cmake/TobriVersion.cmake):
# its header's release, or the snapshot after it.
#
# Its bytes are the same from any clone, path, umask, time zone and git
# configuration: every entry is dated with the commit's time and owned by
# root, files 0644 and directories 0755 (tar.umask), the text as committed
# (no line-end conversion, no attributes but the commit's own), and gzip
# -n records neither a name nor a time.
#
# Included by CMakeLists.txt, it adds the target; run with cmake -P
# -DSOURCE_DIR=... -DOUT_DIR=... it makes the tarball. Outside a git
# checkout (a tree unpacked from a tarball, a copy) it stops and says why.

if(NOT CMAKE_SCRIPT_MODE_FILE)
    tobri_tree_version(TOBRI_TREE_VERSION ${PROJECT_SOURCE_DIR} git)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
    if(TOBRI_TREE_VERSION STREQUAL PROJECT_VERSION)
        message(STATUS "libtobri ${TOBRI_TREE_VERSION}")
    else()
        message(STATUS "libtobri ${TOBRI_TREE_VERSION}: a snapshot after "
            "${PROJECT_VERSION} (CHANGELOG.md has unreleased entries)")
    endif()
    add_custom_target(dist
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DOUT_DIR=${PROJECT_BINARY_DIR} -P ${CMAKE_CURRENT_LIST_FILE}
        COMMENT "Making the release tarball of the commit checked out"
        USES_TERMINAL VERBATIM)
    return()
endif()

cmake_policy(VERSION 3.22)
set(ENV{LC_ALL} C)
include(${CMAKE_CURRENT_LIST_DIR}/TobriVersion.cmake)

macro(git out)
    execute_process(COMMAND git -C ${SOURCE_DIR} ${ARGN}
        RESULT_VARIABLE rc OUTPUT_VARIABLE ${out} ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "dist: git ${ARGN} (${rc}): ${err}")
    endif()
endmacro()

# The commit checked out, at the top of this very tree: never that of a
# checkout around an unpacked tarball.
tobri_checkout_top(checkout ${SOURCE_DIR} git)
if(NOT checkout)
    message(FATAL_ERROR "dist: ${SOURCE_DIR} is no git checkout (an unpacked "
        "tarball or a copy): the release tarball is made from a commit, "
        "with git, in a clone of the repository.")
endif()

git(header show HEAD:include/tobri.h)
git(changelog show HEAD:CHANGELOG.md)
git(commit log -1 --format=%H%n%ct HEAD)
string(REGEX MATCH "^([0-9a-f]+)\n([0-9]+)" commit "${commit}")
set(commit_id ${CMAKE_MATCH_1})
set(commit_time ${CMAKE_MATCH_2})
tobri_header_version(release "${header}")
tobri_changelog_state(newest unreleased "${changelog}")
if(NOT newest STREQUAL release)
    message(FATAL_ERROR "dist: the header says ${release}, the newest dated "
        "section of CHANGELOG.md ${newest}: a release dates its section and "
        "sets the header (docs/releasing.md)")
endif()
tobri_snapshot_version(version ${release} ${unreleased}
    "${commit_id}" "${commit_time}")
set(name libtobri-${version})

git(changed status --porcelain --untracked-files=no)
if(changed)
    message(WARNING "dist: the tarball holds the commit ${commit_id}; "
        "these changes are not committed and not in it:\n${changed}")
endif()

# gzip takes options from GZIP; none here.
unset(ENV{GZIP})
set(tarball ${OUT_DIR}/${name}.tar.gz)
execute_process(
    COMMAND git -c tar.umask=0022 -c core.autocrlf=false -c core.eol=lf
        -c core.attributesFile=/dev/null -C ${SOURCE_DIR}
        archive --format=tar --prefix=${name}/ HEAD
    COMMAND gzip -n -9
    OUTPUT_FILE ${tarball}.part
    RESULTS_VARIABLE results ERROR_VARIABLE err)
if(NOT results MATCHES "^0;0$")
    file(REMOVE ${tarball}.part)
    message(FATAL_ERROR "dist: git archive | gzip (${results}): ${err}")
endif()
file(RENAME ${tarball}.part ${tarball})
file(SHA256 ${tarball} sum)
file(WRITE ${tarball}.sha256 "${sum}  ${name}.tar.gz\n")
message(STATUS "dist: ${tarball}")
message(STATUS "dist: ${tarball}.sha256: ${sum}")
