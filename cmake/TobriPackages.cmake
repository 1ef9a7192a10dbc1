# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The Debian packages that the build and its tests need, as the lists of
# cmake/packages.d name them, the one place that does (.ci/need installs
# them from there; the build only names them). A line holds one or more
# packages; "# brings: NAME..." after them says which programs or files
# they bring (a NAME ending in * stands for every name it begins).
#
#   tobri_package_of(VAR NAME)      the packages whose line brings NAME
#   tobri_package_line(VAR PACKAGE) every package on the line of PACKAGE
#   tobri_package_listed(NAME FILE FOR)  records NAME, found as FILE, for
#       the end of configure (cmake/TobriTestTools.cmake) when no line
#       brings it: a package dropped from the lists is named before a
#       fresh machine misses it
#
# Each sets VAR empty where no line answers (or the tree has no lists).
# A package's name is a hint for whoever lacks a tool: off Debian, nothing
# here fails for want of dpkg.
set(TOBRI_PACKAGES_DIR ${CMAKE_CURRENT_LIST_DIR}/packages.d)

# The lines, once per configure: "packages|brings" each.
function(tobri_packages_lines var)
    get_property(read GLOBAL PROPERTY TOBRI_PACKAGE_LINES_READ)
    if(NOT read)
        set(lines "")
        file(GLOB lists ${TOBRI_PACKAGES_DIR}/*.txt)
        foreach(list IN LISTS lists)
            file(STRINGS ${list} raw)
            foreach(line IN LISTS raw)
                string(REGEX REPLACE "#.*$" "" packages "${line}")
                string(STRIP "${packages}" packages)
                if(packages STREQUAL "")
                    continue()
                endif()
                set(brings "")
                if(line MATCHES "#.*brings:(.*)$")
                    string(STRIP "${CMAKE_MATCH_1}" brings)
                endif()
                string(REGEX REPLACE "[ \t]+" " " packages "${packages}")
                string(REGEX REPLACE "[ \t]+" " " brings "${brings}")
                list(APPEND lines "${packages}|${brings}")
            endforeach()
        endforeach()
        set_property(GLOBAL PROPERTY TOBRI_PACKAGE_LINES "${lines}")
        set_property(GLOBAL PROPERTY TOBRI_PACKAGE_LINES_READ ON)
    endif()
    get_property(lines GLOBAL PROPERTY TOBRI_PACKAGE_LINES)
    set(${var} "${lines}" PARENT_SCOPE)
endfunction()

function(tobri_package_of var name)
    tobri_packages_lines(lines)
    set(found "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^([^|]*)\\|(.*)$" "\\1" packages "${line}")
        string(REGEX REPLACE "^([^|]*)\\|(.*)$" "\\2" brings "${line}")
        separate_arguments(brings UNIX_COMMAND "${brings}")
        foreach(thing IN LISTS brings)
            set(hit OFF)
            if(thing STREQUAL name)
                set(hit ON)
            elseif(thing MATCHES "^(.*)\\*$")
                string(FIND "${name}" "${CMAKE_MATCH_1}" at)
                if(at EQUAL 0)
                    set(hit ON)
                endif()
            endif()
            if(hit)
                list(APPEND found ${packages})
                break()
            endif()
        endforeach()
    endforeach()
    string(REPLACE " " ";" found "${found}")
    list(REMOVE_DUPLICATES found)
    set(${var} "${found}" PARENT_SCOPE)
endfunction()

function(tobri_package_line var package)
    tobri_packages_lines(lines)
    set(found "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "\\|.*$" "" packages "${line}")
        string(REPLACE " " ";" packages "${packages}")
        if(package IN_LIST packages)
            set(found ${packages})
            break()
        endif()
    endforeach()
    set(${var} "${found}" PARENT_SCOPE)
endfunction()

function(tobri_package_listed name file for)
    tobri_package_of(package ${name})
    if(package OR NOT EXISTS ${TOBRI_PACKAGES_DIR})
        return()
    endif()
    # Which package it is, as dpkg knows its file, where there is a dpkg.
    file(REAL_PATH "${file}" real)
    set(owner "")
    find_program(dpkg_query NAMES dpkg-query NO_CACHE)
    foreach(path IN ITEMS "${file}" "${real}")
        string(REGEX REPLACE "^/usr/" "/" unmerged "${path}")
        foreach(candidate IN ITEMS "${path}" "${unmerged}")
            if(dpkg_query AND NOT owner)
                execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
                        ${dpkg_query} -S "${candidate}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_QUIET)
                if(rc EQUAL 0 AND out MATCHES "^([^:, ]+)")
                    set(owner "Debian package ${CMAKE_MATCH_1}, ")
                endif()
            endif()
        endforeach()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY TOBRI_UNLISTED
        "  ${name} (${owner}${file}), for ${for}")
endfunction()
