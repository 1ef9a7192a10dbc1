# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The tools that parts of the test suite need. Without a tool, the tests
# that need it are left out, the library and the other tests still build,
# and configuring ends by naming what was left out and why. With
# TOBRI_REQUIRE_TEST_TOOLS a missing tool is a configure error instead, so
# that no run passes with a test silently left out (the presets and
# tests/run-all turn it on).
# A tool is sought only where its tests apply. Debian's packaging tools
# (dpkg-buildpackage, dpkg-deb, dpkg-gensymbols, lintian, mmdebstrap,
# autopkgtest) serve only the debian distribution tests
# (tests/distribution, -DTOBRI_DISTRIBUTION_TESTS=debian), which build the
# packages from packaging/debian: the suite itself needs none of them, so
# that it configures and runs on a machine without them (the rpm variant
# shows it).
option(TOBRI_REQUIRE_TEST_TOOLS
    "Fail to configure when a tool of the test suite is missing" OFF)

# tobri_test_tool_missing(WHAT PACKAGE TESTS)
# Records that TESTS (a description) are left out because WHAT, which the
# Debian package PACKAGE brings, was not found.
function(tobri_test_tool_missing what package tests)
    set_property(GLOBAL APPEND PROPERTY TOBRI_LEFT_OUT
        "  ${tests}: needs ${what} (Debian package ${package})")
    set_property(GLOBAL APPEND PROPERTY TOBRI_MISSING_PACKAGES ${package})
endfunction()

# tobri_find_test_program(VAR NAMES name... PACKAGE pkg TESTS description)
# find_program for a tool of the tests; records it as missing when it is
# not found. The caller tests VAR.
function(tobri_find_test_program var)
    cmake_parse_arguments(arg "" "PACKAGE;TESTS" "NAMES" ${ARGN})
    find_program(${var} NAMES ${arg_NAMES})
    if(NOT ${var})
        list(GET arg_NAMES 0 name)
        tobri_test_tool_missing("${name}" "${arg_PACKAGE}" "${arg_TESTS}")
    endif()
endfunction()

# Says what was left out; an error under TOBRI_REQUIRE_TEST_TOOLS. Called
# once, after every test has been added.
function(tobri_report_test_tools)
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
