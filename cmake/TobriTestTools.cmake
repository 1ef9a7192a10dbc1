# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The tools that parts of the test suite need. Without a tool, the tests
# that need it are left out, the library and the other tests still build,
# and configuring ends by naming what was left out and why. With
# TOBRI_REQUIRE_TEST_TOOLS a missing tool is a configure error instead, so
# that no run passes with a test silently left out (the presets turn it
# on). The package that brings a tool is the one that cmake/packages.d says
# (cmake/TobriPackages.cmake).
# A tool is sought only where its tests apply. Debian's programs (dpkg*,
# apt*, dh*, lintian, mmdebstrap, autopkgtest, reprotest and the like)
# serve only the debian distribution tests (tests/distribution,
# -DTOBRI_DISTRIBUTION_TESTS=debian), which build the packages from
# packaging/debian: the suite itself needs none of them, so that it
# configures and runs on a machine without them (the rpm variant runs it
# with all of them hidden, tests/distribution/without-debian.sh).
option(TOBRI_REQUIRE_TEST_TOOLS
    "Fail to configure when a tool of the test suite is missing" OFF)

include(TobriPackages)

# tobri_package_hint(VAR THING): "Debian package P" for the package of
# cmake/packages.d that brings THING, or that no line there brings it.
function(tobri_package_hint var thing)
    tobri_package_of(package "${thing}")
    if(package)
        list(JOIN package " " package)
        set(${var} "Debian package ${package}" PARENT_SCOPE)
        set_property(GLOBAL APPEND PROPERTY TOBRI_MISSING_PACKAGES ${package})
    else()
        set(${var} "which no line of cmake/packages.d brings" PARENT_SCOPE)
    endif()
endfunction()

# tobri_test_tool_missing(THING TESTS)
# Records that TESTS (a description) are left out because THING (a
# program or a file) was not found.
function(tobri_test_tool_missing thing tests)
    if(ARGC GREATER 2)
        message(FATAL_ERROR "tobri_test_tool_missing(${thing} ...): the "
            "package comes from cmake/packages.d (# brings: ${thing})")
    endif()
    tobri_package_hint(hint "${thing}")
    set_property(GLOBAL APPEND PROPERTY TOBRI_LEFT_OUT
        "  ${tests}: needs ${thing} (${hint})")
endfunction()

# tobri_find_test_program(VAR NAMES name... TESTS description)
# find_program for a tool of the tests; records it as missing when it is
# not found. The caller tests VAR. Found or not, the first name must be
# one that a line of cmake/packages.d brings, so that a package dropped
# from the lists is named here before a fresh machine misses it.
function(tobri_find_test_program var)
    cmake_parse_arguments(arg "" "TESTS" "NAMES" ${ARGN})
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "tobri_find_test_program(${var} ...): "
            "${arg_UNPARSED_ARGUMENTS}: the package comes from cmake/packages.d "
            "(# brings: NAME)")
    endif()
    find_program(${var} NAMES ${arg_NAMES})
    list(GET arg_NAMES 0 name)
    if(NOT ${var})
        tobri_test_tool_missing("${name}" "${arg_TESTS}")
        return()
    endif()
    tobri_package_listed(${name} "${${var}}" "${arg_TESTS}")
endfunction()

# Says what was left out; an error under TOBRI_REQUIRE_TEST_TOOLS. Called
# once, after every test has been added.
function(tobri_report_test_tools)
    get_property(unlisted GLOBAL PROPERTY TOBRI_UNLISTED)
    if(unlisted)
        list(REMOVE_DUPLICATES unlisted)
        list(JOIN unlisted "\n" unlisted)
        set(text "no line of cmake/packages.d brings these tools "
            "(a fresh machine would lack them): add their packages there, "
            "a tool's with \"# brings: NAME\"\n${unlisted}")
        if(TOBRI_REQUIRE_TEST_TOOLS)
            message(FATAL_ERROR ${text})
        endif()
        message(WARNING ${text})
    endif()
    get_property(left_out GLOBAL PROPERTY TOBRI_LEFT_OUT)
    if(NOT left_out)
        return()
    endif()
    get_property(packages GLOBAL PROPERTY TOBRI_MISSING_PACKAGES)
    list(REMOVE_DUPLICATES packages)
    list(SORT packages)
    list(JOIN left_out "\n" left_out)
    list(JOIN packages " " packages)
    string(CONCAT text "tests left out, for want of their tools:\n"
        "${left_out}\nInstall the tools with\n  apt-get install ${packages}\n")
    if(TOBRI_REQUIRE_TEST_TOOLS)
        message(FATAL_ERROR "${text}"
            "or set TOBRI_REQUIRE_TEST_TOOLS=OFF to build without those tests.")
    endif()
    message(WARNING "${text}"
        "or set BUILD_TESTING=OFF to build the library alone.")
endfunction()
