# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The version of a tree, derived, never typed. Its one home is the header's
# TOBRI_VERSION_MAJOR/MINOR/PATCH: the release X.Y.Z. A tree whose
# CHANGELOG.md has entries under "## [Unreleased]" is a snapshot after that
# release and is named
#
#   X.Y.Z+gitYYYYMMDD.HHMMSS.HHHHHHH
#
# from its commit's time (UTC) and the first 7 digits of its id. dpkg and
# rpm (and pacman's vercmp, pkg-config) order it after X.Y.Z, before
# X.Y.(Z+1) and any later release, and successive snapshots by their time.
# Where the commit is not known, it is X.Y.Z+git, which they order after
# X.Y.Z and before every named snapshot.
#
# The commit comes from git when the tree is a checkout (its top level),
# else from cmake/TobriCommit.cmake, which git archive fills in
# (export-subst in .gitattributes), so an unpacked tarball knows it.
#
# Included before project() (CMakeLists.txt), by the dist script, the
# install script (tobri.pc) and the tests: it defines functions only, which
# keep the policies set here wherever they are called.
cmake_policy(VERSION 3.22)

# tobri_header_version(OUT TEXT): X.Y.Z from the header's text.
function(tobri_header_version out text)
    set(version "")
    foreach(part IN ITEMS MAJOR MINOR PATCH)
        if(NOT text MATCHES "\n#define TOBRI_VERSION_${part} +([0-9]+)\n")
            message(FATAL_ERROR "the header defines no TOBRI_VERSION_${part} "
                "as a number: it is the version's one home")
        endif()
        list(APPEND version ${CMAKE_MATCH_1})
    endforeach()
    list(JOIN version "." version)
    set(${out} ${version} PARENT_SCOPE)
endfunction()

# tobri_changelog_state(NEWEST_VAR UNRELEASED_VAR TEXT): the version of the
# newest dated section ("## [X.Y.Z] - YYYY-MM-DD"), and whether the
# "## [Unreleased]" section above it holds any entry (a list item).
function(tobri_changelog_state newest_var unreleased_var text)
    string(REGEX REPLACE "[][;]" "_" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(newest "")
    set(unreleased OFF)
    set(in_unreleased OFF)
    foreach(line IN LISTS lines)
        if(line MATCHES "^## _Unreleased_")
            set(in_unreleased ON)
        elseif(line MATCHES "^## _([0-9]+\\.[0-9]+\\.[0-9]+)_ - [0-9]+-[0-9]+-[0-9]+$")
            set(newest ${CMAKE_MATCH_1})
            break()
        elseif(line MATCHES "^## ")
            set(in_unreleased OFF)
        elseif(in_unreleased AND line MATCHES "^ *[-*] ")
            set(unreleased ON)
        endif()
    endforeach()
    set(${newest_var} "${newest}" PARENT_SCOPE)
    set(${unreleased_var} ${unreleased} PARENT_SCOPE)
endfunction()

# tobri_snapshot_version(OUT RELEASE UNRELEASED COMMIT TIME): RELEASE where
# UNRELEASED is false, else the snapshot's name from the commit id and its
# time (seconds since the epoch), either of them empty where not known.
function(tobri_snapshot_version out release unreleased commit time)
    if(NOT unreleased)
        set(${out} ${release} PARENT_SCOPE)
        return()
    endif()
    if(NOT commit MATCHES "^[0-9a-f]+$" OR NOT time MATCHES "^[0-9]+$")
        set(${out} ${release}+git PARENT_SCOPE)
        return()
    endif()
    # string(TIMESTAMP) gives SOURCE_DATE_EPOCH where it is set.
    set(saved "$ENV{SOURCE_DATE_EPOCH}")
    set(ENV{SOURCE_DATE_EPOCH} ${time})
    string(TIMESTAMP when "%Y%m%d.%H%M%S" UTC)
    set(ENV{SOURCE_DATE_EPOCH} "${saved}")
    string(SUBSTRING ${commit} 0 7 short)
    set(${out} ${release}+git${when}.${short} PARENT_SCOPE)
endfunction()

# tobri_checkout_top(OUT SOURCE_DIR GIT): whether SOURCE_DIR is the top
# of a git checkout; a tree unpacked inside another checkout is not.
function(tobri_checkout_top out source_dir git)
    execute_process(COMMAND ${git} -C ${source_dir} rev-parse --show-toplevel
        RESULT_VARIABLE rc OUTPUT_VARIABLE top ERROR_QUIET
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(top "${top}" REALPATH)
    get_filename_component(here "${source_dir}" REALPATH)
    if(rc EQUAL 0 AND top STREQUAL here)
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# tobri_source_commit(COMMIT_VAR TIME_VAR SOURCE_DIR GIT): the commit of
# the tree, from git where SOURCE_DIR is the top of a checkout, else from
# the file that git archive filled in; empty where neither knows it. A
# tarball unpacked inside another checkout takes its own commit, never
# that checkout's.
function(tobri_source_commit commit_var time_var source_dir git)
    set(commit "")
    set(time "")
    include(${source_dir}/cmake/TobriCommit.cmake)
    if(TOBRI_COMMIT MATCHES "^[0-9a-f]+$")
        set(commit ${TOBRI_COMMIT})
        set(time ${TOBRI_COMMIT_TIME})
    elseif(git)
        tobri_checkout_top(checkout ${source_dir} ${git})
        if(checkout)
            execute_process(COMMAND ${git} -C ${source_dir} log -1 --format=%H%n%ct HEAD
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_QUIET)
            if(rc EQUAL 0 AND out MATCHES "^([0-9a-f]+)\n([0-9]+)")
                set(commit ${CMAKE_MATCH_1})
                set(time ${CMAKE_MATCH_2})
            endif()
        endif()
    endif()
    set(${commit_var} "${commit}" PARENT_SCOPE)
    set(${time_var} "${time}" PARENT_SCOPE)
endfunction()

# tobri_tree_version(OUT SOURCE_DIR GIT): the name of the tree as it lies
# (its header, its CHANGELOG.md, its commit).
function(tobri_tree_version out source_dir git)
    file(READ ${source_dir}/include/tobri.h header)
    file(READ ${source_dir}/CHANGELOG.md changelog)
    tobri_header_version(release "${header}")
    tobri_changelog_state(newest unreleased "${changelog}")
    set(commit "")
    set(time "")
    if(unreleased)
        tobri_source_commit(commit time ${source_dir} "${git}")
    endif()
    tobri_snapshot_version(version ${release} ${unreleased} "${commit}" "${time}")
    set(${out} ${version} PARENT_SCOPE)
endfunction()
