# SPDX-License-Identifier: MIT
# Compares the built library's ABI with the recorded baseline, or records
# a new baseline.
#
#   cmake -DMODE=check|update -DLIB=libtobri.so.1.0.0 -DHEADERS=include
#         -DBASELINE_DIR=abi -DSOURCE_DIR=<project> -DABIDW=abidw
#         -DABIDIFF=abidiff -DREADELF=readelf -P abi_check.cmake
#
# The baseline of an architecture is BASELINE_DIR/<arch>/libtobri.so.1.abi.
# A check fails on every difference that abidiff reports, compatible ones
# (an added function, for instance) included: the 1.0 interface is fixed.
# It is skipped, with the reason, when the build has no debug information
# or is for an architecture other than x86-64 and i386.
cmake_policy(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

run(header ${READELF} -h ${LIB})
if(header MATCHES "Machine: +Advanced Micro Devices X86-64")
    set(arch x86_64)
elseif(header MATCHES "Machine: +Intel 80386")
    set(arch i386)
else()
    string(REGEX MATCH "Machine: +[^\n]*" machine "${header}")
    message("ABI check skipped: no baseline is kept for ${machine}")
    return()
endif()
set(baseline ${BASELINE_DIR}/${arch}/libtobri.so.1.abi)

# Without DWARF, libabigail sees symbols but no types, and every type would
# look changed.
run(sections ${READELF} -S -W ${LIB})
if(NOT sections MATCHES "\\.debug_info")
    message("ABI check skipped: ${LIB} has no debug information "
        "(build with -g, e.g. CMAKE_BUILD_TYPE=RelWithDebInfo)")
    return()
endif()

if(MODE STREQUAL "update")
    run(ignored ${ABIDW} --headers-dir ${HEADERS} --drop-private-types
        --drop-undefined-syms --no-corpus-path --no-comp-dir-path
        --out-file ${baseline}.new ${LIB})
    # Source paths relative to the project, so that the file does not
    # depend on where the tree was checked out. The locations must stay:
    # without them abidiff cannot tell the public types from the private
    # ones and filters out every change to dlist.
    file(READ ${baseline}.new abi)
    string(REPLACE "='${SOURCE_DIR}/" "='" abi "${abi}")
    file(WRITE ${baseline} "${abi}")
    file(REMOVE ${baseline}.new)
    message(STATUS "wrote ${baseline}")
    return()
endif()

if(NOT EXISTS ${baseline})
    message(FATAL_ERROR "the baseline ${baseline} is missing; restore it, "
        "or record it with the tobri_abi_baseline target")
endif()

execute_process(
    COMMAND ${ABIDIFF} --headers-dir2 ${HEADERS} --drop-private-types
        --no-show-locs ${baseline} ${LIB}
    RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE err)
if(NOT rc MATCHES "^[0-9]+$")
    message(FATAL_ERROR "abidiff did not run: ${rc} ${err}")
endif()
# abidiff's exit status is a bit set.
set(meaning "")
foreach(bit_name IN ITEMS "1:abidiff failed" "2:usage error"
                          "4:the ABI changed"
                          "8:the ABI changed incompatibly")
    string(REPLACE ":" ";" bit_name "${bit_name}")
    list(GET bit_name 0 bit)
    list(GET bit_name 1 name)
    math(EXPR set "${rc} & ${bit}")
    if(set)
        list(APPEND meaning "${name}")
    endif()
endforeach()
if(NOT rc EQUAL 0)
    list(JOIN meaning ", " meaning)
    message(FATAL_ERROR "${LIB} differs from ${baseline} (exit ${rc}: "
        "${meaning}):\n${report}${err}\n"
        "If the change is intended, record the new baseline with\n"
        "  cmake --build <build dir> --target tobri_abi_baseline\n"
        "and commit it with the change.")
endif()
message(STATUS "ABI of ${arch} matches ${baseline}")
