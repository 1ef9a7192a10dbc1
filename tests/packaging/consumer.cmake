# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Drives the packaging tests: installs the build tree into a scratch
# prefix and builds the host in consumer/ against it, or against the
# source tree through add_subdirectory, or against a relocatable install
# moved elsewhere.
#
#   cmake -DMODE=install|pkg-config|find_package|add_subdirectory|relocatable
#         -DBUILD_DIR=... -DPREFIX=... -DWORK_DIR=... [more, see below]
#         -P consumer.cmake
#
# Every compiler, flag and toolchain setting of the library's build is
# passed through, so that a 32-bit, cross or sanitizer build is consumed by
# a host of the same kind; EMULATOR (CMAKE_CROSSCOMPILING_EMULATOR, its
# words joined with commas) runs that host in a cross build.
cmake_policy(VERSION 3.22)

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

# check_files(what actual expected [allowed regex]): the files listed in
# actual are exactly those in expected, but for names the regex allows.
function(check_files what actual expected)
    set(problems "")
    foreach(file IN LISTS actual)
        if(NOT file IN_LIST expected AND NOT (ARGV3 AND file MATCHES "${ARGV3}"))
            string(APPEND problems "  unexpected: ${file}\n")
        endif()
    endforeach()
    foreach(file IN LISTS expected)
        if(NOT file IN_LIST actual)
            string(APPEND problems "  missing: ${file}\n")
        endif()
    endforeach()
    if(problems)
        message(FATAL_ERROR "${what}:\n${problems}")
    endif()
endfunction()

# The development link and the SONAME link in dir, each one step.
function(check_links dir)
    foreach(link_target IN ITEMS "libtobri.so:libtobri.so.1"
                                 "libtobri.so.1:libtobri.so.${VERSION}")
        string(REPLACE ":" ";" pair "${link_target}")
        list(GET pair 0 link)
        list(GET pair 1 target)
        if(NOT IS_SYMLINK "${dir}/${link}")
            message(FATAL_ERROR "${dir}/${link} is not a symbolic link")
        endif()
        file(READ_SYMLINK "${dir}/${link}" points_to)
        if(NOT points_to STREQUAL target)
            message(FATAL_ERROR
                "${dir}/${link} points to ${points_to}, not ${target}")
        endif()
    endforeach()
endfunction()

# man 3 NAME shows NAME's own page for every page installed in mandir: a
# page of its own, not a link to another.
function(check_man_pages mandir)
    foreach(name IN LISTS MAN_PAGES)
        run(run_output ${CMAKE_COMMAND} -E env MANWIDTH=80
            ${MAN} -P cat -M "${mandir}" 3 ${name})
        if(NOT run_output MATCHES "NAME\n +${name} +- ")
            message(FATAL_ERROR "man 3 ${name} did not show ${name}(3):\n"
                "${run_output}")
        endif()
    endforeach()
endfunction()

# build_and_run_host(pc_dir libdir): builds consumer/host.c with the
# flags that pkg-config gives for the tobri.pc in pc_dir, and checks that
# it runs with the library in libdir, found through the libdir that
# tobri.pc names, and that module_open falls back to the plugindir that
# tobri.pc names.
function(build_and_run_host pc_dir libdir)
    set(ENV{PKG_CONFIG_LIBDIR} "${pc_dir}")
    unset(ENV{PKG_CONFIG_SYSROOT_DIR})
    unset(ENV{PKG_CONFIG_PATH})
    run(run_output ${PKG_CONFIG} --modversion tobri)
    string(STRIP "${run_output}" version)
    # The tree's name: the release, or the snapshot after it.
    include(${TOBRI_SOURCE_DIR}/cmake/TobriVersion.cmake)
    tobri_tree_version(tree_version ${TOBRI_SOURCE_DIR} git)
    if(NOT version STREQUAL tree_version)
        message(FATAL_ERROR "pkg-config reports ${version}, not ${tree_version}")
    endif()
    run(run_output ${PKG_CONFIG} --cflags --libs tobri)
    separate_arguments(pc_flags UNIX_COMMAND "${run_output}")
    run(run_output ${PKG_CONFIG} --variable=libdir tobri)
    string(STRIP "${run_output}" pc_libdir)
    run(run_output ${PKG_CONFIG} --variable=plugindir tobri)
    string(STRIP "${run_output}" plugin_dir)
    separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
    separate_arguments(ld_flags UNIX_COMMAND "${EXE_LINKER_FLAGS}")
    run(run_output ${C_COMPILER} ${c_flags}
        -std=c99 -Wall -Wextra -pedantic -Werror
        "-DPLUGIN_DIR=\"${plugin_dir}\""
        -o "${WORK_DIR}/host" "${SOURCE_DIR}/host.c"
        ${pc_flags} "-Wl,-rpath,${pc_libdir}" ${ld_flags})
    run_host("${WORK_DIR}/host" "${libdir}")
endfunction()

set(libdir "${PREFIX}/${LIBDIR}")
string(REPLACE "," ";" MAN_PAGES "${MAN_PAGES}")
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
        "${LIBDIR}/libtobri.so.${VERSION}"
        "${LIBDIR}/libtobri.so.1"
        "${LIBDIR}/libtobri.so"
        "${INCLUDEDIR}/tobri.h"
        "${LIBDIR}/pkgconfig/tobri.pc"
        "${LIBDIR}/cmake/tobri/tobriConfig.cmake"
        "${LIBDIR}/cmake/tobri/tobriConfigVersion.cmake"
        "${LIBDIR}/cmake/tobri/tobriTargets.cmake"
        "${DOCDIR}/LICENSE")
    foreach(name IN LISTS MAN_PAGES)
        list(APPEND expected "${MANDIR}/man3/${name}.3")
    endforeach()
    file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}"
        "${PREFIX}/*")
    check_files("installed tree ${PREFIX}" "${installed}" "${expected}"
        "^${LIBDIR}/cmake/tobri/tobriTargets-[a-z]+\\.cmake$")
    check_links("${libdir}")

    # Installing must not undo the post-link edit.
    if(ELF_CHECK)
        string(REPLACE "," ";" EXPORTS "${EXPORTS}")
        string(REPLACE "," ";" UNVERSIONED "${UNVERSIONED}")
        execute_process(COMMAND ${CMAKE_COMMAND}
            -DLIB=${libdir}/libtobri.so.${VERSION} -DREADELF=${READELF} -DNM=${NM}
            "-DEXPORTS=${EXPORTS}" "-DUNVERSIONED=${UNVERSIONED}"
            -DLIBC=${LIBC_SONAME} -DLIBC_FILE=${LIBC_FILE} -P ${ELF_CHECK}
            RESULT_VARIABLE rc ERROR_VARIABLE err)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "the installed library:\n${err}")
        endif()
    endif()

    if(MAN)
        check_man_pages("${PREFIX}/${MANDIR}")
    endif()

elseif(MODE STREQUAL "pkg-config")
    fresh_dir("${WORK_DIR}")
    build_and_run_host("${libdir}/pkgconfig" "${libdir}")

elseif(MODE STREQUAL "find_package" OR MODE STREQUAL "add_subdirectory")
    fresh_dir("${WORK_DIR}")
    set(args -S "${SOURCE_DIR}"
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
        # Below a prefix, find_package looks in lib and lib/<arch>, and in
        # lib64 only where the platform keeps its libraries there (not on
        # Debian): for another libdir the package's directory is named.
        if(NOT LIBDIR MATCHES "^lib(/[^/]+)?$")
            list(APPEND args "-Dtobri_DIR=${libdir}/cmake/tobri")
        endif()
        set(wanted_dir "${libdir}")
    endif()
    generator_args(generator_args)
    list(APPEND args ${generator_args})
    run(run_output ${CMAKE_COMMAND} ${args} -B "${WORK_DIR}")
    run(run_output ${CMAKE_COMMAND} --build "${WORK_DIR}")
    run_host("${WORK_DIR}/host" "${wanted_dir}")

    # Embedded, libtobri installs nothing of its own unless asked to.
    if(MODE STREQUAL "add_subdirectory")
        foreach(install IN ITEMS default ON)
            if(install STREQUAL "ON")
                run(ignored ${CMAKE_COMMAND} -DTOBRI_INSTALL=ON "${WORK_DIR}")
                run(ignored ${CMAKE_COMMAND} --build "${WORK_DIR}")
            endif()
            set(installed "${WORK_DIR}/installed-${install}")
            run(ignored ${CMAKE_COMMAND} --install "${WORK_DIR}" --prefix "${installed}")
            file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${installed}"
                "${installed}/*")
            if(install STREQUAL "default" AND files)
                message(FATAL_ERROR "embedded, libtobri installed ${files}")
            elseif(install STREQUAL "ON" AND NOT "${INCLUDEDIR}/tobri.h" IN_LIST files)
                message(FATAL_ERROR "with -DTOBRI_INSTALL=ON, an embedded "
                    "libtobri installed no ${INCLUDEDIR}/tobri.h: ${files}")
            endif()
        endforeach()
    endif()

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

elseif(MODE STREQUAL "relocatable")
    # Configured with TOBRI_RELOCATABLE_PC, the tree installed with
    # DESTDIR and then moved serves a host through tobri.pc as it lies, and
    # through pkg-config --define-prefix, which puts the prefix two levels
    # above the file.
    fresh_dir("${WORK_DIR}")
    set(build "${WORK_DIR}/build")
    generator_args(generator_args)
    run(ignored ${CMAKE_COMMAND} -S "${TOBRI_SOURCE_DIR}" -B "${build}"
        ${generator_args} -DCMAKE_BUILD_TYPE=${CONFIG}
        -DBUILD_TESTING=OFF -DTOBRI_BUILD_EXAMPLES=OFF -DTOBRI_RELOCATABLE_PC=ON
        -DCMAKE_INSTALL_PREFIX=/usr "-DCMAKE_INSTALL_LIBDIR=${LIBDIR}"
        "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
        "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
        "-DCMAKE_SHARED_LINKER_FLAGS=${SHARED_LINKER_FLAGS}")
    run(ignored ${CMAKE_COMMAND} --build "${build}")
    run(ignored ${CMAKE_COMMAND} -E env "DESTDIR=${WORK_DIR}/staged"
        ${CMAKE_COMMAND} --install "${build}" --component Development)
    run(ignored ${CMAKE_COMMAND} -E env "DESTDIR=${WORK_DIR}/staged"
        ${CMAKE_COMMAND} --install "${build}" --component Runtime)
    file(RENAME "${WORK_DIR}/staged" "${WORK_DIR}/moved")
    set(root "${WORK_DIR}/moved/usr")
    file(STRINGS "${root}/${LIBDIR}/pkgconfig/tobri.pc" pc REGEX "^libdir=")
    if(NOT pc STREQUAL "libdir=\${pcfiledir}/..")
        message(FATAL_ERROR "tobri.pc with TOBRI_RELOCATABLE_PC: ${pc}")
    endif()
    build_and_run_host("${root}/${LIBDIR}/pkgconfig" "${root}/${LIBDIR}")
    set(PKG_CONFIG ${PKG_CONFIG} --define-prefix)
    build_and_run_host("${root}/${LIBDIR}/pkgconfig" "${root}/${LIBDIR}")
    run(run_output ${PKG_CONFIG} --cflags-only-I tobri)
    string(STRIP "${run_output}" cflags)
    file(REAL_PATH "${root}/${INCLUDEDIR}" wanted)
    if(NOT cflags MATCHES "^-I(.*)$")
        message(FATAL_ERROR "pkg-config --define-prefix --cflags-only-I gives '${cflags}'")
    endif()
    file(REAL_PATH "${CMAKE_MATCH_1}" given)
    if(NOT given STREQUAL wanted)
        message(FATAL_ERROR "pkg-config --define-prefix: '${cflags}', not -I${wanted}")
    endif()

else()
    message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
