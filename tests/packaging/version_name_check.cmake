# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The name of a tree as cmake/TobriVersion.cmake derives it, on the
# CHANGELOG fixtures (tests/fixtures/changelog): a release where no entry
# waits under "## [Unreleased]", else a snapshot named by the commit's
# time in UTC, whatever the time zone, and its id.
#
# With -DMODE=order it checks instead that the tools that order versions
# order the names as they should: each release before its snapshots,
# those by their time, all before the next release. DPKG, RPM and VERCMP
# (pacman's) are those found; with none, it says so and is skipped.
#
#   cmake -DMODULE=cmake/TobriVersion.cmake -DFIXTURES=tests/fixtures/changelog
#         [-DMODE=order -DDPKG=dpkg -DRPM=rpm -DVERCMP=vercmp]
#         -P version_name_check.cmake
cmake_policy(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)
include(${MODULE})

# Far from UTC, where a local date would be another day.
set(ENV{TZ} Pacific/Kiritimati)
set(id 0123456789abcdef0123456789abcdef01234567)
set(problems "")

if(NOT MODE STREQUAL "order")
    # fixture|commit|time|newest dated section|name
    foreach(case IN ITEMS
            "released.md|${id}|1799043727|1.2.0|1.2.0"
            "released.md|||1.2.0|1.2.0"
            "empty-unreleased.md|${id}|1799043727|1.2.0|1.2.0"
            "unreleased.md|${id}|1799043727|1.2.0|1.2.0+git20270104.062207.0123456"
            "unreleased.md|${id}|1799971199|1.2.0|1.2.0+git20270114.235959.0123456"
            "unreleased.md|||1.2.0|1.2.0+git")
        string(REPLACE "|" ";" case "${case}")
        list(GET case 0 fixture)
        list(GET case 1 commit)
        list(GET case 2 time)
        list(GET case 3 want_newest)
        list(GET case 4 want)
        file(READ ${FIXTURES}/${fixture} text)
        tobri_changelog_state(newest unreleased "${text}")
        tobri_snapshot_version(name 1.2.0 ${unreleased} "${commit}" "${time}")
        if(NOT newest STREQUAL want_newest OR NOT name STREQUAL want)
            string(APPEND problems "  ${fixture}, commit '${commit}' at '${time}': "
                "newest section ${newest}, name ${name}; wanted ${want_newest}, ${want}\n")
        endif()
    endforeach()

    # The header as the version's home: its three numbers, and a header
    # without one of them is refused rather than read as another version.
    tobri_header_version(version "x\n#define TOBRI_VERSION_MAJOR 10\n#define TOBRI_VERSION_MINOR 0\n#define TOBRI_VERSION_PATCH 12\n")
    if(NOT version STREQUAL "10.0.12")
        string(APPEND problems "  the header's 10.0.12 read as ${version}\n")
    endif()
    if(problems)
        message(FATAL_ERROR "the version's name is wrong:\n${problems}")
    endif()
    message(STATUS "every CHANGELOG fixture named as it should be")
    return()
endif()

# The names as derived, oldest first: a release, its snapshots (without a
# known commit; then by time, on one day and across midnight, whatever
# their ids), the next releases.
set(names "")
foreach(case IN ITEMS "1.2.0|OFF||" "1.2.0|ON||" "1.2.0|ON|fedcba9876|1799043727"
        "1.2.0|ON|0123456789|1799047200" "1.2.0|ON|fffffff000|1799107199"
        "1.2.0|ON|0000000000|1799107200" "1.2.1|OFF||" "1.3.0|OFF||" "2.0.0|OFF||")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 release)
    list(GET case 1 unreleased)
    list(GET case 2 commit)
    list(GET case 3 time)
    tobri_snapshot_version(name ${release} ${unreleased} "${commit}" "${time}")
    list(APPEND names ${name})
endforeach()
set(pairs "")
list(LENGTH names count)
math(EXPR last "${count} - 2")
foreach(i RANGE ${last})
    math(EXPR j "${i} + 1")
    list(GET names ${i} older)
    list(GET names ${j} newer)
    list(APPEND pairs "${older}|${newer}")
endforeach()
set(tools "")
foreach(pair IN LISTS pairs)
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 older)
    list(GET pair 1 newer)
    if(DPKG)
        execute_process(COMMAND ${DPKG} --compare-versions ${older} lt ${newer}
            RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            string(APPEND problems "  dpkg: ${older} is not older than ${newer}\n")
        endif()
    endif()
    if(RPM)
        run(cmp ${RPM} --eval "%{lua: print(rpm.vercmp('${older}', '${newer}'))}")
        string(STRIP "${cmp}" cmp)
        if(NOT cmp STREQUAL "-1")
            string(APPEND problems "  rpm: ${older} is not older than ${newer} (${cmp})\n")
        endif()
    endif()
    if(VERCMP)
        run(cmp ${VERCMP} ${older} ${newer})
        string(STRIP "${cmp}" cmp)
        if(NOT cmp STREQUAL "-1")
            string(APPEND problems "  vercmp: ${older} is not older than ${newer} (${cmp})\n")
        endif()
    endif()
endforeach()
foreach(tool IN ITEMS DPKG RPM VERCMP)
    if(${tool})
        list(APPEND tools ${${tool}})
    endif()
endforeach()
if(NOT tools)
    message(STATUS "version order skipped: neither dpkg, rpm nor pacman's vercmp is here")
    return()
endif()
if(problems)
    message(FATAL_ERROR "the names are out of order:\n${problems}")
endif()
list(JOIN tools ", " tools)
message(STATUS "releases and snapshots in order for ${tools}")
