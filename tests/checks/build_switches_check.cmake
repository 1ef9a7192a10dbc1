# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# What the configure switches that README names build: configures the
# source tree with each, with this build's compilers, flags and toolchain,
# and reads the targets and the files the configure read through CMake's
# file API.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... [-DMAKE_PROGRAM=...]
#         [-DTOOLCHAIN_FILE=...] -DC_COMPILER=... -DCXX_COMPILER=...
#         [-DC_FLAGS=... -DCXX_FLAGS=... -DSHARED_LINKER_FLAGS=...
#          -DEXE_LINKER_FLAGS=...] -DCROSS=ON|OFF -DLIBC=glibc|musl
#         -P build_switches_check.cmake
cmake_policy(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

# With glibc, the stub that the library links against for its unversioned
# references comes with it.
set(library "tobri,tobri_dl_stub")
if(LIBC STREQUAL "musl")
    set(library "tobri")
endif()
# The C++ host needs a C++ library, which musl lacks.
set(examples "tobri_host,tobri_example_plugin")
if(NOT LIBC STREQUAL "musl")
    string(APPEND examples ",tobri_cxx_host")
endif()
set(static_warning "libtobri is a shared library by its contract")

# name | configure arguments (commas) | targets wanted | exactly those
# (or at least) | whether the static build warning shows | the arguments
# of a configure of the same tree before it, if any
set(cases
    "library alone|-DBUILD_TESTING=OFF|${library}|exactly|no"
    "examples without tests|-DBUILD_TESTING=OFF,-DTOBRI_BUILD_EXAMPLES=ON|${library},${examples}|exactly|no"
    "tests without examples|-DBUILD_TESTING=ON,-DTOBRI_BUILD_EXAMPLES=OFF,-DTOBRI_PACKAGING_TESTS=OFF|${library},tobri_header_c99|without examples|no"
    "examples with the tests|-DBUILD_TESTING=ON,-DTOBRI_PACKAGING_TESTS=OFF|${library},${examples}|at least|no"
    "static asked for|-DBUILD_TESTING=OFF,-DBUILD_SHARED_LIBS=OFF|${library}|exactly|yes"
    "shared asked for|-DBUILD_TESTING=OFF,-DBUILD_SHARED_LIBS=ON|${library}|exactly|no"
    "tests turned off in a tree|-DBUILD_TESTING=OFF|${library}|exactly|no|-DBUILD_TESTING=ON,-DTOBRI_PACKAGING_TESTS=OFF"
    "examples given back to BUILD_TESTING|-DBUILD_TESTING=ON,-DTOBRI_PACKAGING_TESTS=OFF,-DTOBRI_BUILD_EXAMPLES=|${library},${examples}|at least|no|-DBUILD_TESTING=ON,-DTOBRI_PACKAGING_TESTS=OFF,-DTOBRI_BUILD_EXAMPLES=OFF")
# musl's compilers named with no toolchain file (as a native musl system
# builds) or through cmake/toolchain-musl.cmake: the C library comes from
# the compilers either way.
if(LIBC STREQUAL "musl" AND NOT TOOLCHAIN_FILE)
    list(APPEND cases "musl's toolchain file|-DBUILD_TESTING=OFF,-DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/toolchain-musl.cmake|${library}|exactly|no")
endif()

generator_args(common)
list(APPEND common
    "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_SHARED_LINKER_FLAGS=${SHARED_LINKER_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}")

# reply(out dir kind): the file API's reply of the given kind, parsed.
function(reply out dir kind)
    file(GLOB index "${dir}/.cmake/api/v1/reply/index-*.json")
    file(READ "${index}" json)
    string(JSON file GET "${json}" reply "${kind}" jsonFile)
    file(READ "${dir}/.cmake/api/v1/reply/${file}" json)
    set(${out} "${json}" PARENT_SCOPE)
endfunction()

set(problems "")
set(number 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 name)
    list(GET case 1 args)
    list(GET case 2 wanted)
    list(GET case 3 match)
    list(GET case 4 warns)
    set(before "")
    list(LENGTH case fields)
    if(fields GREATER 5)
        list(GET case 5 before)
    endif()
    string(REPLACE "," ";" args "${args}")
    string(REPLACE "," ";" before "${before}")
    string(REPLACE "," ";" wanted "${wanted}")

    math(EXPR number "${number} + 1")
    set(dir "${WORK_DIR}/${number}")
    file(REMOVE_RECURSE "${dir}")
    file(MAKE_DIRECTORY "${dir}/.cmake/api/v1/query")
    file(TOUCH "${dir}/.cmake/api/v1/query/codemodel-v2"
        "${dir}/.cmake/api/v1/query/cmakeFiles-v1")
    if(before)
        run(ignored ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${dir}" ${common} ${before})
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${dir}" ${common} ${args}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        string(APPEND problems "${name} (${args}): configure failed (${rc}):\n${out}${err}\n")
        continue()
    endif()

    # The targets and their kinds.
    reply(codemodel "${dir}" codemodel-v2)
    string(JSON count LENGTH "${codemodel}" configurations 0 targets)
    set(targets "")
    set(library_type "")
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON target GET "${codemodel}" configurations 0 targets ${i} name)
        list(APPEND targets "${target}")
        if(target STREQUAL "tobri")
            string(JSON file GET "${codemodel}" configurations 0 targets ${i} jsonFile)
            file(READ "${dir}/.cmake/api/v1/reply/${file}" json)
            string(JSON library_type GET "${json}" type)
        endif()
    endforeach()
    # CTest's dashboard targets build nothing.
    list(FILTER targets EXCLUDE REGEX "^(Continuous|Experimental|Nightly)")
    # Nor does dist, which makes the release tarball of the commit.
    list(REMOVE_ITEM targets dist)
    list(SORT targets)
    list(SORT wanted)
    set(case_problems "")
    if(match STREQUAL "exactly" AND NOT targets STREQUAL wanted)
        string(APPEND case_problems "  targets ${targets}, not ${wanted}\n")
    else()
        foreach(target IN LISTS wanted)
            if(NOT target IN_LIST targets)
                string(APPEND case_problems "  no target ${target}\n")
            endif()
        endforeach()
        if(match STREQUAL "without examples")
            string(REPLACE "," ";" example_targets "${examples}")
            foreach(target IN LISTS example_targets)
                if(target IN_LIST targets)
                    string(APPEND case_problems "  target ${target} built\n")
                endif()
            endforeach()
        endif()
    endif()
    if(NOT library_type STREQUAL "SHARED_LIBRARY")
        string(APPEND case_problems "  libtobri is a ${library_type}\n")
    endif()

    # Without the tests, the configure reads nothing of tests/ and so
    # looks for none of their tools; without the examples, nothing of
    # examples/.
    reply(files "${dir}" cmakeFiles-v1)
    string(JSON count LENGTH "${files}" inputs)
    math(EXPR last "${count} - 1")
    set(forbidden "")
    if("-DBUILD_TESTING=OFF" IN_LIST args)
        list(APPEND forbidden "tests/" "cmake/TobriTestTools.cmake")
    endif()
    if(NOT "tobri_host" IN_LIST wanted)
        list(APPEND forbidden "examples/")
    endif()
    foreach(i RANGE ${last})
        string(JSON path GET "${files}" inputs ${i} path)
        foreach(prefix IN LISTS forbidden)
            string(FIND "${path}" "${prefix}" at)
            if(at EQUAL 0)
                string(APPEND case_problems "  the configure read ${path}\n")
            endif()
        endforeach()
    endforeach()

    string(REGEX REPLACE "[ \t\n]+" " " said "${out}${err}")
    string(FIND "${said}" "The target's C library: ${LIBC}," at)
    if(at EQUAL -1)
        string(APPEND case_problems "  the configure names another C library than ${LIBC}:\n${out}\n")
    endif()
    string(FIND "${said}" "${static_warning}" at)
    if(warns STREQUAL "yes" AND at EQUAL -1)
        string(APPEND case_problems "  no warning \"${static_warning}\":\n${err}\n")
    elseif(warns STREQUAL "no" AND NOT at EQUAL -1)
        string(APPEND case_problems "  warns \"${static_warning}\"\n")
    endif()

    if(case_problems)
        string(APPEND problems "${name} (${args}):\n${case_problems}")
    else()
        message(STATUS "${name} (${args}): ${targets}")
    endif()
endforeach()
if(problems)
    message(FATAL_ERROR "configure switches:\n${problems}")
endif()
