# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The line coverage of one source file over the suite of a build
# instrumented for coverage: clears the counts, runs every test but the
# scripts and this one (which run nothing of ours in their own process),
# then has gcovr report FILE from the counts of the library's OBJECTS and fails when its line coverage is under
# FLOOR percent, or when there is nothing to measure.
#
#   cmake -DCTEST=ctest -DGCOVR=gcovr -DGCOV=gcov-12 -DSOURCE_DIR=...
#       -DBUILD_DIR=... -DOBJECTS=a.o,b.o -DFILE=src/tobri.cpp -DFLOOR=95 -DREPORT_DIR=...
#       -P coverage_check.cmake
cmake_policy(VERSION 3.22)
set(ENV{LC_ALL} C)

# Counts left by an earlier run would add lines that this one never ran.
file(GLOB_RECURSE stale "${BUILD_DIR}/*.gcda")
if(stale)
    file(REMOVE ${stale})
endif()

set(jobs "$ENV{CTEST_PARALLEL_LEVEL}")
if(NOT jobs)
    cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
endif()
execute_process(
    COMMAND ${CTEST} --test-dir ${BUILD_DIR} -j ${jobs}
        --label-exclude "^(script|coverage)$" --output-on-failure
        --no-tests=error
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${out}\ncoverage: the suite failed (ctest exit "
        "${rc}), so its coverage would say nothing")
endif()
if(out MATCHES "[0-9]+% tests passed[^\n]*")
    message("coverage: the suite: ${CMAKE_MATCH_0}")
endif()

# The library's counts lie beside its objects.
string(REPLACE "," ";" objects "${OBJECTS}")
set(search "")
foreach(object IN LISTS objects)
    get_filename_component(dir "${object}" DIRECTORY)
    list(APPEND search "${dir}")
endforeach()
list(REMOVE_DUPLICATES search)
if(NOT search)
    message(FATAL_ERROR "coverage: no objects of the library given")
endif()

set(summary ${REPORT_DIR}/coverage-summary.json)
file(REMOVE ${summary})
execute_process(
    COMMAND ${GCOVR} --gcov-executable ${GCOV}
        --root ${SOURCE_DIR} --object-directory ${BUILD_DIR}
        --filter ${SOURCE_DIR}/${FILE}
        --txt --json-summary ${summary}
        --html-details ${REPORT_DIR}/coverage.html
        --fail-under-line ${FLOOR}
        ${search}
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE gcovr_rc)

# gcovr's own verdict, and the figure read back, so that a file that it
# found no data for fails rather than passes.
set(figure "")
if(EXISTS ${summary})
    file(READ ${summary} json)
    string(JSON count ERROR_VARIABLE none LENGTH "${json}" files)
    if(NOT none AND count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(i RANGE ${last})
            string(JSON name GET "${json}" files ${i} filename)
            if(name STREQUAL FILE)
                string(JSON covered GET "${json}" files ${i} line_covered)
                string(JSON total GET "${json}" files ${i} line_total)
                set(figure found)
            endif()
        endforeach()
    endif()
endif()
if(figure STREQUAL "" OR NOT total GREATER 0)
    message(FATAL_ERROR "coverage: gcovr (exit ${gcovr_rc}) reports no "
        "lines of ${FILE}: no coverage data under ${BUILD_DIR}?")
endif()
# FLOOR in tenths of a percent, compared in whole numbers.
if(NOT FLOOR MATCHES "^([0-9]+)(\\.([0-9]))?$")
    message(FATAL_ERROR "coverage: FLOOR ${FLOOR} is no percentage with at "
        "most one decimal")
endif()
set(tenths "${CMAKE_MATCH_3}")
if(tenths STREQUAL "")
    set(tenths 0)
endif()
math(EXPR floor_tenths "${CMAKE_MATCH_1} * 10 + ${tenths}")
math(EXPR margin "${covered} * 1000 - ${floor_tenths} * ${total}")
math(EXPR permille "${covered} * 1000 / ${total}")
math(EXPR whole "${permille} / 10")
math(EXPR tenth "${permille} % 10")
message("coverage: ${FILE}: ${whole}.${tenth} % of its lines (${covered} of "
    "${total}), floor ${FLOOR} %; the report: ${REPORT_DIR}/coverage.html")
if(margin LESS 0 OR NOT gcovr_rc EQUAL 0)
    message(FATAL_ERROR "coverage: ${FILE} is under its floor of ${FLOOR} % "
        "(gcovr exit ${gcovr_rc})")
endif()
