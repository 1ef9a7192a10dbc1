# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The release tarball as the dist target makes it (cmake/TobriDist.cmake).
#
# In a git checkout (MODE=checkout): named libtobri-<name of HEAD>.tar.gz,
# its top directory libtobri-<name>/, it holds exactly the files of HEAD,
# with their modes (0644, 0755 where executable) and the commit's time,
# owned by root, the commit written into cmake/TobriCommit.cmake; its
# .sha256 is sha256sum's line for it; made again under another umask and
# time zone it has the same bytes; and reuse lint passes on it unpacked.
#
# In a tree that is no checkout (MODE=tarball: the suite run from an
# unpacked tarball), the dist script stops and says why, and makes no
# tarball.
#
#   cmake -DMODE=checkout|tarball -DSOURCE_DIR=<source tree> -DGIT=git
#         -DREUSE=reuse -DWORK_DIR=dir -P source_check.cmake
cmake_policy(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)
include(${SOURCE_DIR}/cmake/TobriVersion.cmake)

set(dist ${SOURCE_DIR}/cmake/TobriDist.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/a" "${WORK_DIR}/b" "${WORK_DIR}/unpacked")

if(MODE STREQUAL "tarball")
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR}
            -DOUT_DIR=${WORK_DIR}/a -P ${dist}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    file(GLOB made "${WORK_DIR}/a/*")
    # The message as CMake wraps it, read as one line.
    string(REGEX REPLACE "[ \n]+" " " said "${out}")
    if(rc EQUAL 0 OR made OR NOT said MATCHES "is no git checkout")
        message(FATAL_ERROR "dist outside a checkout (exit ${rc}, made '${made}'):\n${out}")
    endif()
    message(STATUS "no checkout here; dist stops: ${out}")
    return()
endif()

# The expected name, from HEAD's own files.
run(header ${GIT} -C ${SOURCE_DIR} show HEAD:include/tobri.h)
run(changelog ${GIT} -C ${SOURCE_DIR} show HEAD:CHANGELOG.md)
run(commit ${GIT} -C ${SOURCE_DIR} log -1 --format=%H%n%ct HEAD)
string(REGEX MATCH "^([0-9a-f]+)\n([0-9]+)" commit "${commit}")
set(id ${CMAKE_MATCH_1})
set(time ${CMAKE_MATCH_2})
tobri_header_version(release "${header}")
tobri_changelog_state(newest unreleased "${changelog}")
tobri_snapshot_version(version ${release} ${unreleased} ${id} ${time})
set(top libtobri-${version})

# Made twice, far apart in umask and time zone.
foreach(run IN ITEMS "a|022|UTC" "b|077|Pacific/Kiritimati")
    string(REPLACE "|" ";" run "${run}")
    list(GET run 0 dir)
    list(GET run 1 mask)
    list(GET run 2 zone)
    execute_process(COMMAND sh -c "umask ${mask} && exec \"$@\"" sh
            ${CMAKE_COMMAND} -E env TZ=${zone}
            ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR}
            -DOUT_DIR=${WORK_DIR}/${dir} -P ${dist}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "dist (exit ${rc}):\n${out}")
    endif()
endforeach()
set(tarball ${WORK_DIR}/a/${top}.tar.gz)
file(GLOB made RELATIVE ${WORK_DIR}/a "${WORK_DIR}/a/*")
list(SORT made)
if(NOT made STREQUAL "${top}.tar.gz;${top}.tar.gz.sha256")
    message(FATAL_ERROR "dist made '${made}', not ${top}.tar.gz and its .sha256")
endif()
file(SHA256 ${tarball} sum)
file(SHA256 ${WORK_DIR}/b/${top}.tar.gz sum_b)
if(NOT sum STREQUAL sum_b)
    message(FATAL_ERROR "dist under umask 077 in Pacific/Kiritimati made other bytes "
        "(${sum_b}) than under umask 022 in UTC (${sum})")
endif()
file(READ ${tarball}.sha256 line)
if(NOT line STREQUAL "${sum}  ${top}.tar.gz\n")
    message(FATAL_ERROR "${tarball}.sha256 is '${line}', not sha256sum's line for it (${sum})")
endif()

set(problems "")
# Exactly HEAD's files, each with its mode, the commit's time and root as
# owner, and a directory for each directory.
run(files ${GIT} -C ${SOURCE_DIR} ls-tree -r --full-tree HEAD)
set(expected "drwxr-xr-x ${top}/")
string(REGEX MATCHALL "[^\n]+" files "${files}")
foreach(file IN LISTS files)
    if(NOT file MATCHES "^([0-9]+) [a-z]+ [0-9a-f]+\t(.*)$")
        message(FATAL_ERROR "git ls-tree: ${file}")
    endif()
    set(mode -rw-r--r--)
    if(CMAKE_MATCH_1 STREQUAL "100755")
        set(mode -rwxr-xr-x)
    elseif(CMAKE_MATCH_1 STREQUAL "120000")
        set(mode lrwxrwxrwx)
    endif()
    set(path ${CMAKE_MATCH_2})
    list(APPEND expected "${mode} ${top}/${path}")
    get_filename_component(dir "${path}" DIRECTORY)
    while(dir)
        list(APPEND expected "drwxr-xr-x ${top}/${dir}/")
        get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
endforeach()
list(REMOVE_DUPLICATES expected)
list(SORT expected)
set(ENV{SOURCE_DATE_EPOCH} ${time})
string(TIMESTAMP dated "%Y-%m-%d %H:%M:%S" UTC)
unset(ENV{SOURCE_DATE_EPOCH})
set(ENV{TZ} UTC)
run(listing tar --full-time -tvzf ${tarball})
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(found "")
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([-dl][-rwx]+) ([^ ]+) +[0-9]+ ([0-9-]+ [0-9:]+) ([^ ]+)")
        string(APPEND problems "  unread: ${line}\n")
        continue()
    endif()
    list(APPEND found "${CMAKE_MATCH_1} ${CMAKE_MATCH_4}")
    if(NOT CMAKE_MATCH_2 STREQUAL "root/root" OR NOT CMAKE_MATCH_3 STREQUAL dated)
        string(APPEND problems "  not root's of ${dated}: ${line}\n")
    endif()
endforeach()
list(SORT found)
if(NOT found STREQUAL expected)
    foreach(entry IN LISTS found)
        if(NOT entry IN_LIST expected)
            string(APPEND problems "  not of HEAD, or not with its mode: ${entry}\n")
        endif()
    endforeach()
    foreach(entry IN LISTS expected)
        if(NOT entry IN_LIST found)
            string(APPEND problems "  missing: ${entry}\n")
        endif()
    endforeach()
endif()

run(ignored ${CMAKE_COMMAND} -E chdir "${WORK_DIR}/unpacked"
    ${CMAKE_COMMAND} -E tar xzf "${tarball}")
set(tree "${WORK_DIR}/unpacked/${top}")
include(${tree}/cmake/TobriCommit.cmake)
if(NOT TOBRI_COMMIT STREQUAL id OR NOT TOBRI_COMMIT_TIME STREQUAL time)
    string(APPEND problems "  cmake/TobriCommit.cmake names '${TOBRI_COMMIT}' "
        "at '${TOBRI_COMMIT_TIME}', not the commit ${id} at ${time}\n")
endif()
if(problems)
    message(FATAL_ERROR "${tarball}:\n${problems}")
endif()

# reuse lint on the unpacked tree, which is no repository: git must not
# find the one around the build tree, which ignores everything in it.
set(ENV{GIT_CEILING_DIRECTORIES} "${WORK_DIR}")
execute_process(COMMAND ${REUSE} --root "${tree}" lint
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "reuse lint on the tarball (exit ${rc}):\n${out}${err}")
endif()
# And it sees the files: one without a licence fails it.
file(WRITE "${tree}/unlicensed.txt" "no licence here\n")
execute_process(COMMAND ${REUSE} --root "${tree}" lint
    RESULT_VARIABLE rc OUTPUT_VARIABLE out2 ERROR_VARIABLE err)
if(rc EQUAL 0)
    message(FATAL_ERROR "reuse lint passed a file without a licence:\n${out2}")
endif()
list(LENGTH files count)
message(STATUS "${top}.tar.gz: the ${count} files of ${id}, dated ${dated} UTC, "
    "the same bytes under another umask and time zone; sha256 ${sum}")
