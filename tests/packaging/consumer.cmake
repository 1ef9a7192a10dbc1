# SPDX-License-Identifier: MIT
# Drives the packaging tests: installs the build tree into a scratch
# prefix and builds the host in consumer/ against it, or against the
# source tree through add_subdirectory.
#
#   cmake -DMODE=install|pkg-config|find_package|add_subdirectory
#         -DBUILD_DIR=... -DPREFIX=... -DWORK_DIR=... [more, see below]
#         -P consumer.cmake
#
# Every compiler, flag and toolchain setting of the library's build is
# passed through, so that a 32-bit, cross or sanitizer build is consumed by
# a host of the same kind; EMULATOR (CMAKE_CROSSCOMPILING_EMULATOR, its
# words joined with commas) runs that host in a cross build.
cmake_policy(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

# Runs the host (through the emulator in a cross build) and checks that
# the loader took libtobri from dir.
function(run_host host dir)
    run(run_output ${EMULATOR} ${host})
    if(NOT run_output MATCHES "libtobri loaded from ([^\n]*)")
        message(FATAL_ERROR "host printed no library path:\n${run_output}")
    endif()
    file(REAL_PATH "${CMAKE_MATCH_1}" loaded)
    file(REAL_PATH "${dir}" wanted)
    get_filename_component(loaded_dir "${loaded}" DIRECTORY)
    if(NOT loaded_dir STREQUAL wanted)
        message(FATAL_ERROR
            "host loaded ${loaded}, not the library in ${wanted}")
    endif()
    message(STATUS "${run_output}")
endfunction()

function(fresh_dir dir)
    file(REMOVE_RECURSE "${dir}")
    file(MAKE_DIRECTORY "${dir}")
endfunction()

set(libdir "${PREFIX}/${LIBDIR}")
string(REPLACE "," ";" MAN_STUBS "${MAN_STUBS}")
string(REPLACE "," ";" EMULATOR "${EMULATOR}")

if(MODE STREQUAL "install")
    fresh_dir("${PREFIX}")
    set(config_arg "")
    if(CONFIG)
        set(config_arg --config "${CONFIG}")
    endif()
    run(run_output ${CMAKE_COMMAND} --install "${BUILD_DIR}" ${config_arg}
        --prefix "${PREFIX}")

    # Exactly these files: no build tool, nothing of the test suite.
    set(expected
        "${LIBDIR}/libtobri.so.1.0.0"
        "${LIBDIR}/libtobri.so.1"
        "${LIBDIR}/libtobri.so"
        "${INCLUDEDIR}/tobri.h"
        "${LIBDIR}/pkgconfig/tobri.pc"
        "${LIBDIR}/cmake/tobri/tobriConfig.cmake"
        "${LIBDIR}/cmake/tobri/tobriConfigVersion.cmake"
        "${LIBDIR}/cmake/tobri/tobriTargets.cmake"
        "${MANDIR}/man3/tobri.3")
    foreach(name IN LISTS MAN_STUBS)
        list(APPEND expected "${MANDIR}/man3/${name}.3")
    endforeach()
    file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}"
        "${PREFIX}/*")
    set(problems "")
    foreach(file IN LISTS installed)
        if(NOT file IN_LIST expected AND
           NOT file MATCHES "^${LIBDIR}/cmake/tobri/tobriTargets-[a-z]+\\.cmake$")
            string(APPEND problems "  unexpected: ${file}\n")
        endif()
    endforeach()
    foreach(file IN LISTS expected)
        if(NOT file IN_LIST installed)
            string(APPEND problems "  missing: ${file}\n")
        endif()
    endforeach()
    # The development link and the SONAME link, each one step.
    foreach(link_target IN ITEMS "libtobri.so:libtobri.so.1"
                                 "libtobri.so.1:libtobri.so.1.0.0")
        string(REPLACE ":" ";" pair "${link_target}")
        list(GET pair 0 link)
        list(GET pair 1 target)
        if(NOT IS_SYMLINK "${libdir}/${link}")
            string(APPEND problems "  ${link} is not a symbolic link\n")
        else()
            file(READ_SYMLINK "${libdir}/${link}" points_to)
            if(NOT points_to STREQUAL target)
                string(APPEND problems
                    "  ${link} points to ${points_to}, not ${target}\n")
            endif()
        endif()
    endforeach()
    if(problems)
        message(FATAL_ERROR "installed tree ${PREFIX}:\n${problems}")
    endif()

    # Installing must not undo the post-link edit.
    if(ELF_CHECK)
        string(REPLACE "," ";" EXPORTS "${EXPORTS}")
        string(REPLACE "," ";" UNVERSIONED "${UNVERSIONED}")
        execute_process(COMMAND ${CMAKE_COMMAND}
            -DLIB=${libdir}/libtobri.so.1.0.0 -DREADELF=${READELF} -DNM=${NM}
            "-DEXPORTS=${EXPORTS}" "-DUNVERSIONED=${UNVERSIONED}"
            -P ${ELF_CHECK}
            RESULT_VARIABLE rc ERROR_VARIABLE err)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "the installed library:\n${err}")
        endif()
    endif()

    # The stubs lead man to the one page.
    if(MAN)
        list(GET MAN_STUBS 0 stub)
        run(run_output ${CMAKE_COMMAND} -E env MANWIDTH=80
            ${MAN} -P cat -M "${PREFIX}/${MANDIR}" 3 ${stub})
        if(NOT run_output MATCHES "NAME\n +tobri, +mfree, ")
            message(FATAL_ERROR "man 3 ${stub} did not show tobri(3):\n"
                "${run_output}")
        endif()
    endif()

elseif(MODE STREQUAL "pkg-config")
    fresh_dir("${WORK_DIR}")
    set(ENV{PKG_CONFIG_LIBDIR} "${libdir}/pkgconfig")
    unset(ENV{PKG_CONFIG_PATH})
    run(run_output ${PKG_CONFIG} --modversion tobri)
    string(STRIP "${run_output}" version)
    if(NOT version STREQUAL VERSION)
        message(FATAL_ERROR "pkg-config reports ${version}, not ${VERSION}")
    endif()
    run(run_output ${PKG_CONFIG} --cflags --libs tobri)
    separate_arguments(pc_flags UNIX_COMMAND "${run_output}")
    run(run_output ${PKG_CONFIG} --variable=libdir tobri)
    string(STRIP "${run_output}" pc_libdir)
    separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
    separate_arguments(ld_flags UNIX_COMMAND "${EXE_LINKER_FLAGS}")
    run(run_output ${C_COMPILER} ${c_flags}
        -std=c99 -Wall -Wextra -pedantic -Werror
        -o "${WORK_DIR}/host" "${SOURCE_DIR}/host.c"
        ${pc_flags} "-Wl,-rpath,${pc_libdir}" ${ld_flags})
    run_host("${WORK_DIR}/host" "${libdir}")

elseif(MODE STREQUAL "find_package" OR MODE STREQUAL "add_subdirectory")
    fresh_dir("${WORK_DIR}")
    set(args -S "${SOURCE_DIR}" -G "${GENERATOR}"
        "-DTOBRI_CONSUMER_MODE=${MODE}"
        "-DCMAKE_BUILD_TYPE=${CONFIG}"
        "-DCMAKE_C_COMPILER=${C_COMPILER}"
        "-DCMAKE_C_FLAGS=${C_FLAGS}"
        "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}")
    if(MODE STREQUAL "add_subdirectory")
        list(APPEND args "-DTOBRI_SOURCE_DIR=${TOBRI_SOURCE_DIR}"
            "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
            "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
            "-DCMAKE_SHARED_LINKER_FLAGS=${SHARED_LINKER_FLAGS}")
        set(wanted_dir "${WORK_DIR}/tobri")
    else()
        list(APPEND args "-DCMAKE_PREFIX_PATH=${PREFIX}")
        set(wanted_dir "${libdir}")
    endif()
    if(MAKE_PROGRAM)
        list(APPEND args "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
    endif()
    if(TOOLCHAIN_FILE)
        list(APPEND args "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
    endif()
    run(run_output ${CMAKE_COMMAND} ${args} -B "${WORK_DIR}")
    run(run_output ${CMAKE_COMMAND} --build "${WORK_DIR}")
    run_host("${WORK_DIR}/host" "${wanted_dir}")

    # The package serves 1.x only.
    if(MODE STREQUAL "find_package")
        foreach(version IN ITEMS 0.9 2.0)
            fresh_dir("${WORK_DIR}-${version}")
            execute_process(COMMAND ${CMAKE_COMMAND} ${args}
                -B "${WORK_DIR}-${version}"
                "-DTOBRI_CONSUMER_VERSION=${version}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
            if(rc EQUAL 0 OR NOT err MATCHES "tobri")
                message(FATAL_ERROR
                    "find_package(tobri ${version}) accepted 1.0:\n${err}")
            endif()
        endforeach()
    endif()

else()
    message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
