# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The Debian changelog of a release, made from its section of CHANGELOG.md
# ("## [x.y.z] - YYYY-MM-DD"): each "### Heading" a line of its own, each
# "- item" an entry "* item", the text between as it is, and the trailer
# dated with the release date. cpack's Debian packages take it from here
# (cmake/deb/prepare.cmake.in), and so can a packager's debian/changelog:
#
#   cmake -DCHANGELOG=CHANGELOG.md -DMAINTAINER="Name <address>"
#         [-DVERSION=x.y.z (default: the newest dated release)]
#         [-DPACKAGE=libtobri] [-DDISTRIBUTION=unstable] -DOUTPUT=file
#         -P TobriDebChangelog.cmake

# tobri_release_date(days_out rfc_out year month day): the days since
# 1970-01-01 (a Thursday) of a date of the proleptic Gregorian calendar,
# and the date as RFC 5322 writes it, which dpkg-parsechangelog reads.
function(tobri_release_date days_out rfc_out year month day)
    math(EXPR y "${year}")
    math(EXPR m "${month}")
    math(EXPR d "${day}")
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
    math(EXPR days "${era} * 146097 + ${doe} - 719468")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    math(EXPR weekday "(${days} + 4) % 7")
    math(EXPR m "${month} - 1")
    list(GET weekdays ${weekday} weekday)
    list(GET months ${m} m)
    set(${days_out} ${days} PARENT_SCOPE)
    set(${rfc_out} "${weekday}, ${day} ${m} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# tobri_deb_changelog(out changelog version maintainer [package
# [distribution]]): the text, or a FATAL_ERROR when CHANGELOG.md has no
# dated section for the version. An empty version takes the newest one.
function(tobri_deb_changelog out changelog version maintainer)
    set(package libtobri)
    set(distribution unstable)
    if(ARGC GREATER 4 AND NOT ARGV4 STREQUAL "")
        set(package "${ARGV4}")
    endif()
    if(ARGC GREATER 5 AND NOT ARGV5 STREQUAL "")
        set(distribution "${ARGV5}")
    endif()
    set(dated "^## \\[([0-9]+\\.[0-9]+\\.[0-9]+)\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    file(STRINGS "${changelog}" lines)
    set(inside FALSE)
    set(found FALSE)
    set(body "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^## ")
            if(inside)
                break()
            endif()
            # CMake reads the parentheses first: the match comes alone.
            if(line MATCHES "${dated}")
                set(release "${CMAKE_MATCH_1}")
            else()
                set(release "")
            endif()
            if(NOT release STREQUAL "" AND
                    (version STREQUAL "" OR version STREQUAL release))
                string(REGEX MATCH "${dated}" ignored "${line}")
                set(version "${CMAKE_MATCH_1}")
                set(year "${CMAKE_MATCH_2}")
                set(month "${CMAKE_MATCH_3}")
                set(day "${CMAKE_MATCH_4}")
                set(inside TRUE)
                set(found TRUE)
            endif()
            continue()
        endif()
        if(NOT inside)
            continue()
        endif()
        if(line MATCHES "^### (.*)$")
            string(APPEND body "\n  ${CMAKE_MATCH_1}:\n")
        elseif(line MATCHES "^- (.*)$")
            string(APPEND body "  * ${CMAKE_MATCH_1}\n")
        elseif(line MATCHES "^  (.*)$")
            string(APPEND body "    ${CMAKE_MATCH_1}\n")
        elseif(line STREQUAL "")
            continue()
        else()
            string(APPEND body "  ${line}\n")
        endif()
    endforeach()
    if(NOT found)
        if(version STREQUAL "")
            set(version "any version")
        endif()
        message(FATAL_ERROR "${changelog} has no dated section "
            "\"## [x.y.z] - YYYY-MM-DD\" for ${version}: the Debian "
            "changelog is made from it.")
    endif()
    string(REGEX REPLACE "^\n+" "" body "${body}")
    tobri_release_date(ignored date "${year}" "${month}" "${day}")
    set(${out} "${package} (${version}) ${distribution}; urgency=medium

${body}
 -- ${maintainer}  ${date}
" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    foreach(var IN ITEMS CHANGELOG MAINTAINER OUTPUT)
        if(NOT DEFINED ${var})
            message(FATAL_ERROR "usage: cmake -DCHANGELOG=CHANGELOG.md "
                "-DMAINTAINER=\"Name <address>\" [-DVERSION=x.y.z] "
                "[-DPACKAGE=name] [-DDISTRIBUTION=unstable] -DOUTPUT=file "
                "-P ${CMAKE_CURRENT_LIST_FILE}")
        endif()
    endforeach()
    tobri_deb_changelog(text "${CHANGELOG}" "${VERSION}" "${MAINTAINER}"
        "${PACKAGE}" "${DISTRIBUTION}")
    file(WRITE "${OUTPUT}" "${text}")
endif()
