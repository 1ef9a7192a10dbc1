# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Builds the source package (cpack --config CPackSourceConfig.cmake) and
# checks it: cpack gives no warning; the tree holds the project's files,
# the dot files among them, and neither the repository, nor a build tree,
# nor what a packager's build adds (debian/, quilt's .pc/, rpm's debuginfo
# lists); every entry has the release date;
# and reuse lint passes on it as it is unpacked.
#
#   cmake -DCPACK=cpack -DCONFIG=<build>/CPackSourceConfig.cmake
#         -DVERSION=<project version> -DCHANGELOG=CHANGELOG.md -DREUSE=reuse
#         -DWORK_DIR=dir
#         -P source_check.cmake
cmake_policy(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/unpacked")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH
        ${CPACK} --config "${CONFIG}" -B "${WORK_DIR}/out"
    RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT rc EQUAL 0 OR output MATCHES "Warning|Invalid escape")
    message(FATAL_ERROR "cpack (exit ${rc}):\n${output}")
endif()
set(top "libtobri-${VERSION}-Source")
set(tarball "${WORK_DIR}/out/${top}.tar.gz")
run(listing ${CMAKE_COMMAND} -E tar tf "${tarball}")
string(REGEX MATCHALL "[^\n]+" entries "${listing}")

set(problems "")
foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^${top}/")
        string(APPEND problems "  outside ${top}/: ${entry}\n")
    elseif(entry MATCHES "/(\\.git|build|build-[^/]*|out)(/|$)")
        string(APPEND problems "  not of the source tree: ${entry}\n")
    elseif(entry MATCHES "^${top}/(debian|\\.pc)(/|$)|^${top}/(debug[a-z]*|elfbins)\\.list$")
        string(APPEND problems "  a packager's, not the project's: ${entry}\n")
    endif()
endforeach()
foreach(file IN ITEMS CMakeLists.txt .gitignore .clang-format .ci/run
                      .reuse/dep5 LICENSES/MIT.txt LICENSE include/tobri.h)
    if(NOT "${top}/${file}" IN_LIST entries)
        string(APPEND problems "  missing: ${file}\n")
    endif()
endforeach()
# Every entry, directories too, dated with the release date of
# CHANGELOG.md, as tar lists it in UTC.
file(STRINGS "${CHANGELOG}" release REGEX "^## \\[${VERSION}\\] - ")
string(REGEX MATCH "[0-9]+-[0-9]+-[0-9]+$" release_date "${release}")
set(ENV{TZ} UTC)
run(listing tar -tvzf "${tarball}")
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
foreach(line IN LISTS lines)
    if(NOT release_date OR NOT line MATCHES " ${release_date} 00:00 ")
        string(APPEND problems "  not dated ${release_date}: ${line}\n")
    endif()
endforeach()
if(problems)
    message(FATAL_ERROR "${tarball}:\n${problems}")
endif()

# reuse lint on the unpacked tree, which is no repository: git must not
# find the one around the build tree, which ignores everything in it.
set(ENV{GIT_CEILING_DIRECTORIES} "${WORK_DIR}")
run(ignored ${CMAKE_COMMAND} -E chdir "${WORK_DIR}/unpacked"
    ${CMAKE_COMMAND} -E tar xzf "${tarball}")
set(tree "${WORK_DIR}/unpacked/${top}")
execute_process(COMMAND ${REUSE} --root "${tree}" lint
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "reuse lint on the source package (exit ${rc}):\n${out}${err}")
endif()
# And it sees the files: one without a licence fails it.
file(WRITE "${tree}/unlicensed.txt" "no licence here\n")
execute_process(COMMAND ${REUSE} --root "${tree}" lint
    RESULT_VARIABLE rc OUTPUT_VARIABLE out2 ERROR_VARIABLE err)
if(rc EQUAL 0)
    message(FATAL_ERROR "reuse lint passed a file without a licence:\n${out2}")
endif()
message(STATUS "reuse lint: ${out}")
