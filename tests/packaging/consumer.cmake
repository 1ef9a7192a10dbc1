# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Drives the packaging tests: installs the build tree into a scratch
# prefix and builds the host in consumer/ against it, or against the
# source tree through add_subdirectory, or builds the Debian packages
# from a copy of the source tree with a release tarball's modes, checks
# them, unpacks them into a scratch root and builds the host against that.
#
#   cmake -DMODE=install|pkg-config|find_package|add_subdirectory|deb|relocatable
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

# build_and_run_host(pc_dir libdir [sysroot]): builds consumer/host.c
# with the flags that pkg-config gives for the tobri.pc in pc_dir (the
# paths in it taken inside sysroot), and checks that it runs with the
# library in libdir, found through the libdir that tobri.pc names, and
# that module_open falls back to the plugindir that tobri.pc names.
function(build_and_run_host pc_dir libdir)
    set(ENV{PKG_CONFIG_LIBDIR} "${pc_dir}")
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "${ARGV2}")
    unset(ENV{PKG_CONFIG_PATH})
    run(run_output ${PKG_CONFIG} --modversion tobri)
    string(STRIP "${run_output}" version)
    if(NOT version STREQUAL VERSION)
        message(FATAL_ERROR "pkg-config reports ${version}, not ${VERSION}")
    endif()
    run(run_output ${PKG_CONFIG} --cflags --libs tobri)
    separate_arguments(pc_flags UNIX_COMMAND "${run_output}")
    # pkgconf puts the sysroot in front of the variable, pkg-config not.
    run(run_output ${PKG_CONFIG} --variable=libdir tobri)
    string(STRIP "${run_output}" pc_libdir)
    string(FIND "${pc_libdir}" "${ARGV2}/" at)
    if(ARGV2 AND NOT at EQUAL 0)
        set(pc_libdir "${ARGV2}${pc_libdir}")
    endif()
    # The plugin directory is where the host runs, not inside the sysroot.
    run(run_output ${PKG_CONFIG} --variable=plugindir tobri)
    string(STRIP "${run_output}" plugin_dir)
    if(ARGV2)
        string(FIND "${plugin_dir}" "${ARGV2}/" at)
        if(at EQUAL 0)
            string(LENGTH "${ARGV2}" length)
            string(SUBSTRING "${plugin_dir}" ${length} -1 plugin_dir)
        endif()
    endif()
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

elseif(MODE STREQUAL "deb")
    fresh_dir("${WORK_DIR}")
    # The architecture that the build gives its packages; lintian checks
    # that it is the library's.
    if(NOT DEB_ARCH)
        message(FATAL_ERROR "the build gives its Debian packages no "
            "architecture (CPACK_DEBIAN_PACKAGE_ARCHITECTURE)")
    endif()
    # The packages are built from a copy of the source tree as a release
    # tarball has it (git archive: files 0664, directories 0775), under
    # umask 002, configured as docs/packaging.md says for Debian packages
    # and with this build's compilers and flags. Whatever mode the packages show is
    # then one that the packaging set.
    set(src "${WORK_DIR}/src")
    set(build "${WORK_DIR}/build")
    copy_source_tree("${TOBRI_SOURCE_DIR}" "${src}" "${BUILD_DIR}" "${WORK_DIR}")
    run(ignored chmod -R g+w "${src}")
    set(umask002 sh -c "umask 002 && exec \"$0\" \"$@\"")
    if(CONFIG)
        set(build_type "${CONFIG}")
    else()
        set(build_type Release)
    endif()
    # On top of this build's flags, the hardening that lintian looks for,
    # as Debian's build flags give it (dpkg-buildflags: CPPFLAGS and
    # LDFLAGS).
    set(fortify -D_FORTIFY_SOURCE=2)
    set(bindnow "-Wl,-z,relro -Wl,-z,now")
    generator_args(generator_args)
    run(ignored ${umask002} ${CMAKE_COMMAND} -S "${src}" -B "${build}"
        ${generator_args} -DCMAKE_BUILD_TYPE=${build_type}
        -DBUILD_TESTING=OFF -DTOBRI_BUILD_EXAMPLES=OFF
        -DCMAKE_INSTALL_PREFIX=/usr "-DCMAKE_INSTALL_LIBDIR=lib/${MULTIARCH}"
        "-DCPACK_DEBIAN_PACKAGE_ARCHITECTURE=${DEB_ARCH}"
        "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
        "-DCMAKE_C_FLAGS=${C_FLAGS} ${fortify}"
        "-DCMAKE_CXX_FLAGS=${CXX_FLAGS} ${fortify}"
        "-DCMAKE_SHARED_LINKER_FLAGS=${SHARED_LINKER_FLAGS} ${bindnow}")
    run(ignored ${umask002} ${CMAKE_COMMAND} --build "${build}")
    # The files each component installs: the packages hold the same, with
    # every manual page compressed, and their copyright files and
    # changelogs besides; a component install has no Debian paths.
    foreach(component IN ITEMS Runtime Development)
        run(ignored ${umask002} ${CMAKE_COMMAND} --install "${build}"
            --component ${component} --prefix "${WORK_DIR}/${component}")
        file(GLOB_RECURSE ${component}_files LIST_DIRECTORIES false
            RELATIVE "${WORK_DIR}/${component}" "${WORK_DIR}/${component}/*")
    endforeach()
    file(GLOB installed_pages RELATIVE "${WORK_DIR}/Development/share/man/man3"
        "${WORK_DIR}/Development/share/man/man3/*")
    set(lib "lib/${MULTIARCH}")
    set(wanted "${lib}/libtobri.so.${VERSION}" "${lib}/libtobri.so.1")
    check_files("cmake --install --component Runtime" "${Runtime_files}" "${wanted}")
    set(wanted "${INCLUDEDIR}/tobri.h" "${lib}/libtobri.so"
        "${lib}/pkgconfig/tobri.pc" "${lib}/cmake/tobri/tobriConfig.cmake"
        "${lib}/cmake/tobri/tobriConfigVersion.cmake"
        "${lib}/cmake/tobri/tobriTargets.cmake")
    foreach(page IN LISTS installed_pages)
        list(APPEND wanted "share/man/man3/${page}")
    endforeach()
    check_files("cmake --install --component Development" "${Development_files}"
        "${wanted}" "^${lib}/cmake/tobri/tobriTargets-[a-z]+\\.cmake$")

    # No maintainer, or one that is not "Name <address>": cpack stops and
    # says how to name one.
    set(maintainer_arg
        "CPACK_PACKAGE_CONTACT=libtobri packaging test <test@example.org>")
    foreach(contact IN ITEMS "" "the libtobri authors" "test@example.org"
                             "Name <no address>")
        execute_process(COMMAND ${umask002} ${CPACK} -G DEB
                --config "${build}/CPackConfig.cmake" -B "${WORK_DIR}/refused"
                -D "CPACK_PACKAGE_CONTACT=${contact}"
            RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
        if(rc EQUAL 0 OR NOT "${out}${err}" MATCHES "need a maintainer.*CPACK_PACKAGE_CONTACT=Your Name")
            message(FATAL_ERROR "cpack -G DEB with the contact '${contact}' "
                "(exit ${rc}) did not ask for a maintainer:\n${out}${err}")
        endif()
    endforeach()

    # Without an architecture (a target whose triplet the build does not
    # know) cpack makes no package, rather than one labelled with the
    # build machine's architecture.
    execute_process(COMMAND ${umask002} ${CPACK} -G DEB
            --config "${build}/CPackConfig.cmake" -B "${WORK_DIR}/no-arch"
            -D "${maintainer_arg}" -D CPACK_DEBIAN_PACKAGE_ARCHITECTURE=
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    file(GLOB no_arch_debs "${WORK_DIR}/no-arch/*.deb")
    if(rc EQUAL 0 OR no_arch_debs OR NOT "${out}${err}" MATCHES "no Debian architecture")
        message(FATAL_ERROR "cpack without a Debian architecture (exit ${rc}) "
            "made '${no_arch_debs}':\n${out}${err}")
    endif()

    # Two runs, the builder's SOURCE_DATE_EPOCH unset: the same bytes.
    foreach(out IN ITEMS out again)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH
                ${umask002} ${CPACK} -G DEB --config "${build}/CPackConfig.cmake"
                -B "${WORK_DIR}/${out}" -D "${maintainer_arg}"
            RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT rc EQUAL 0 OR output MATCHES "Warning|Invalid escape")
            message(FATAL_ERROR "cpack -G DEB (exit ${rc}):\n${output}")
        endif()
    endforeach()
    file(GLOB debs RELATIVE "${WORK_DIR}/out" "${WORK_DIR}/out/*.deb"
        "${WORK_DIR}/out/*.ddeb")
    set(runtime "libtobri1_${VERSION}_${DEB_ARCH}.deb")
    set(dev "libtobri-dev_${VERSION}_${DEB_ARCH}.deb")
    check_files("packages in ${WORK_DIR}/out" "${debs}" "${runtime};${dev}")
    foreach(deb IN ITEMS ${runtime} ${dev})
        file(SHA256 "${WORK_DIR}/out/${deb}" first)
        file(SHA256 "${WORK_DIR}/again/${deb}" second)
        if(NOT first STREQUAL second)
            message(FATAL_ERROR "two cpack runs gave different ${deb}")
        endif()
    endforeach()

    # The release date of CHANGELOG.md, as the packages' file times (which
    # dpkg-deb shows in local time).
    set(ENV{TZ} UTC)
    file(STRINGS "${TOBRI_SOURCE_DIR}/CHANGELOG.md" release REGEX
        "^## \\[${VERSION}\\] - ")
    string(REGEX MATCH "([0-9]+)-([0-9]+)-([0-9]+)$" release_date "${release}")
    set(release_year "${CMAKE_MATCH_1}")
    set(release_day "${CMAKE_MATCH_3}")
    math(EXPR month "${CMAKE_MATCH_2} - 1")
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET months ${month} release_month)
    # The weekday, as date(1) names it.
    execute_process(COMMAND date -u -d "${release_date}" +%a
        OUTPUT_VARIABLE release_weekday OUTPUT_STRIP_TRAILING_WHITESPACE)

    # What each package holds, directories aside; each entry's owner, mode
    # and time.
    set(lib "usr/lib/${MULTIARCH}")
    set(man "usr/share/man/man3")
    set(runtime_files "${lib}/libtobri.so.${VERSION}" "${lib}/libtobri.so.1"
        usr/share/doc/libtobri1/copyright usr/share/doc/libtobri1/changelog.gz)
    set(dev_files "usr/${INCLUDEDIR}/tobri.h" "${lib}/libtobri.so"
        "${lib}/pkgconfig/tobri.pc" "${lib}/cmake/tobri/tobriConfig.cmake"
        "${lib}/cmake/tobri/tobriConfigVersion.cmake"
        "${lib}/cmake/tobri/tobriTargets.cmake"
        usr/share/doc/libtobri-dev/copyright usr/share/doc/libtobri-dev/changelog.gz)
    foreach(name IN LISTS MAN_PAGES)
        if(NOT "${name}.3" IN_LIST installed_pages)
            message(FATAL_ERROR "the Development component installs no "
                "manual page ${name}.3: ${installed_pages}")
        endif()
    endforeach()
    foreach(page IN LISTS installed_pages)
        list(APPEND dev_files "${man}/${page}.gz")
    endforeach()
    set(problems "")
    foreach(package IN ITEMS runtime dev)
        run(listing ${DPKG_DEB} --contents "${WORK_DIR}/out/${${package}}")
        string(REGEX MATCHALL "[^\n]+" lines "${listing}")
        set(files "")
        foreach(line IN LISTS lines)
            if(NOT line MATCHES " \\./([^ ]*)( -> .*)?$")
                string(APPEND problems "  ${${package}}: unread entry '${line}'\n")
                continue()
            endif()
            set(name "${CMAKE_MATCH_1}")
            if(NOT line MATCHES "^(drwxr-xr-x|-rw-r--r--|lrwxrwxrwx) root/root ")
                string(APPEND problems "  ${${package}}: ${line}\n")
            endif()
            if(NOT line MATCHES " ${release_date} 00:00 ")
                string(APPEND problems "  ${${package}}: not dated ${release_date}: ${line}\n")
            endif()
            if(NOT line MATCHES "^d")
                list(APPEND files "${name}")
            endif()
        endforeach()
        check_files("${${package}}" "${files}" "${${package}_files}"
            "^${lib}/cmake/tobri/tobriTargets-[a-z]+\\.cmake$")
    endforeach()

    # The control archives: exactly these members, each 0644.
    foreach(package_members IN ITEMS
            "${runtime}|control;md5sums;shlibs;symbols;triggers"
            "${dev}|control;md5sums")
        string(REPLACE "|" ";" package_members "${package_members}")
        list(POP_FRONT package_members deb)
        execute_process(COMMAND ${DPKG_DEB} --ctrl-tarfile "${WORK_DIR}/out/${deb}"
            COMMAND tar -tvf -
            RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE err)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "the control archive of ${deb}: ${err}")
        endif()
        string(REGEX MATCHALL "[^\n]+" lines "${listing}")
        set(members "")
        foreach(line IN LISTS lines)
            if(line MATCHES " \\./([^ /]+)$")
                list(APPEND members "${CMAKE_MATCH_1}")
                if(NOT line MATCHES "^-rw-r--r-- root/root ")
                    string(APPEND problems "  ${deb} control: ${line}\n")
                endif()
            endif()
        endforeach()
        check_files("control members of ${deb}" "${members}" "${package_members}")
    endforeach()

    # Control fields. libc6 at the highest GLIBC version that the packaged
    # library needs, as objdump reads its version references, and at which
    # the target's C library (LIBC) defines by default what the library
    # refers to without a version (dlopen, dlsym, dlclose: from 2.34).
    function(field deb name out)
        run(value ${DPKG_DEB} --field "${WORK_DIR}/out/${deb}" ${name})
        string(STRIP "${value}" value)
        set(${out} "${value}" PARENT_SCOPE)
    endfunction()
    file(MAKE_DIRECTORY "${WORK_DIR}/root")
    foreach(deb IN ITEMS ${runtime} ${dev})
        run(ignored ${DPKG_DEB} -x "${WORK_DIR}/out/${deb}" "${WORK_DIR}/root")
    endforeach()
    set(root "${WORK_DIR}/root")
    set(library "${root}/${lib}/libtobri.so.${VERSION}")
    run(refs ${OBJDUMP} -p "${library}")
    string(REPLACE "." "\\." libc_re "${LIBC_SONAME}")
    string(REGEX MATCH "required from ${libc_re}:\n( +0x[^\n]*\n)*" refs "${refs}")
    string(REGEX MATCHALL "GLIBC_[0-9.]+" refs "${refs}")
    run(symbols ${OBJDUMP} -T "${library}")
    run(libc_symbols ${OBJDUMP} -T "${LIBC}")
    # A reference without a version shows "Base" (index 1) or nothing at
    # all (index 0), as the linker left it: both bind to the default.
    # (sparc64's register symbols, #scratch and the like, are no references.)
    string(REGEX MATCHALL "\\*UND\\*\t[0-9a-f]+ +(Base +)?[A-Za-z_][A-Za-z0-9_]*\n" unversioned "${symbols}")
    if(NOT unversioned)
        message(FATAL_ERROR "${library} has no reference without a version:\n${symbols}")
    endif()
    foreach(ref IN LISTS unversioned)
        string(REGEX MATCH "[^ ]+\n$" name "${ref}")
        string(STRIP "${name}" name)
        # What the C library does not define is the host's (a sanitizer's
        # runtime, which clang leaves to the executable).
        if(NOT libc_symbols MATCHES " ${name}\n")
            continue()
        endif()
        # ppc64el writes the entry point offset (st_other) before the name.
        if(NOT libc_symbols MATCHES " (GLIBC_[0-9.]+) +(0x[0-9a-f]+ +)?${name}\n")
            message(FATAL_ERROR "${LIBC} defines no default version of ${name}")
        endif()
        list(APPEND refs "${CMAKE_MATCH_1}")
    endforeach()
    set(libc_version 0)
    foreach(ref IN LISTS refs)
        string(REPLACE "GLIBC_" "" ref "${ref}")
        if(ref VERSION_GREATER libc_version)
            set(libc_version ${ref})
        endif()
    endforeach()
    foreach(check IN ITEMS
            "${runtime}|Package|libtobri1"
            "${runtime}|Version|${VERSION}"
            "${runtime}|Architecture|${DEB_ARCH}"
            "${runtime}|Multi-Arch|same"
            "${runtime}|Section|libs"
            "${runtime}|Depends|${LIBC_PACKAGE} (>= ${libc_version})"
            "${runtime}|Maintainer|libtobri packaging test <test@example.org>"
            "${dev}|Package|libtobri-dev"
            "${dev}|Version|${VERSION}"
            "${dev}|Architecture|${DEB_ARCH}"
            "${dev}|Multi-Arch|same"
            "${dev}|Section|libdevel"
            "${dev}|Depends|libtobri1 (= ${VERSION})")
        string(REPLACE "|" ";" check "${check}")
        list(GET check 0 deb)
        list(GET check 1 name)
        list(GET check 2 wanted)
        field(${deb} ${name} value)
        if(NOT value STREQUAL wanted)
            string(APPEND problems "  ${deb}: ${name} is '${value}', not '${wanted}'\n")
        endif()
    endforeach()
    run(control ${DPKG_DEB} --info "${WORK_DIR}/out/${runtime}" shlibs)
    if(NOT control MATCHES "^libtobri 1 libtobri1 \\(>= ${VERSION}\\)\n?$")
        string(APPEND problems "  ${runtime}: shlibs is '${control}'\n")
    endif()
    run(control ${DPKG_DEB} --info "${WORK_DIR}/out/${runtime}" triggers)
    if(NOT control MATCHES "\nactivate-noawait ldconfig\n")
        string(APPEND problems "  ${runtime}: no ldconfig trigger in '${control}'\n")
    endif()
    foreach(package IN ITEMS libtobri1 libtobri-dev)
        file(SHA256 "${root}/usr/share/doc/${package}/copyright" copyright)
        file(SHA256 "${LICENSE}" licence)
        if(NOT copyright STREQUAL licence)
            string(APPEND problems "  ${package}: copyright is not LICENSE\n")
        endif()
    endforeach()
    # The symbols file names what dpkg-gensymbols derives from the packaged
    # library: an export added or lost fails.
    run(symbols ${DPKG_DEB} --info "${WORK_DIR}/out/${runtime}" symbols)
    run(ignored ${DPKG_GENSYMBOLS} -plibtobri1 -v${VERSION} -a${DEB_ARCH}
        "-P${root}" "-e${library}" "-O${WORK_DIR}/symbols.derived")
    file(READ "${WORK_DIR}/symbols.derived" derived)
    foreach(text IN ITEMS symbols derived)
        string(REGEX MATCHALL "\n [^ \n]+" ${text}_names "${${text}}")
        string(REPLACE "\n " "" ${text}_names "${${text}_names}")
        if(NOT ${text} MATCHES "^libtobri\\.so\\.1 libtobri1 #MINVER#\n")
            string(APPEND problems "  ${runtime}: ${text} symbols file:\n${${text}}\n")
        endif()
    endforeach()
    # A sanitizer's runtime exports names of its own from an instrumented
    # library (__odr_asan.<name>, for one): not the library's interface.
    list(FILTER derived_names EXCLUDE REGEX
        "^__(odr_asan|asan|hwasan|msan|tsan|ubsan|lsan|sanitizer|gcov|llvm)[._]")
    if(NOT symbols_names STREQUAL derived_names)
        string(APPEND problems "  ${runtime}: the symbols file names\n"
            "    ${symbols_names}\n  dpkg-gensymbols derives\n    ${derived_names}\n")
    endif()
    if(problems)
        message(FATAL_ERROR "Debian packages:\n${problems}")
    endif()

    # The Debian changelog, the same in both, is the release's section of
    # CHANGELOG.md: its version, its date, and each of its entries.
    if(GZIP AND DPKG_PARSECHANGELOG)
        foreach(package IN ITEMS libtobri1 libtobri-dev)
            run(${package}_changelog ${GZIP} -dc "${root}/usr/share/doc/${package}/changelog.gz")
        endforeach()
        if(NOT libtobri1_changelog STREQUAL libtobri-dev_changelog)
            message(FATAL_ERROR "the packages' Debian changelogs differ")
        endif()
        file(WRITE "${WORK_DIR}/changelog" "${libtobri1_changelog}")
        foreach(field_wanted IN ITEMS "Version|${VERSION}"
                "Date|${release_weekday}, ${release_day} ${release_month} ${release_year} 00:00:00 +0000"
                "Maintainer|libtobri packaging test <test@example.org>")
            string(REPLACE "|" ";" field_wanted "${field_wanted}")
            list(GET field_wanted 0 name)
            list(GET field_wanted 1 wanted)
            run(value ${DPKG_PARSECHANGELOG} -l "${WORK_DIR}/changelog" -S ${name})
            string(STRIP "${value}" value)
            if(NOT value STREQUAL wanted)
                string(APPEND problems "  Debian changelog: ${name} is '${value}', not '${wanted}'\n")
            endif()
        endforeach()
        run(changes ${DPKG_PARSECHANGELOG} -l "${WORK_DIR}/changelog" -S Changes)
        file(STRINGS "${TOBRI_SOURCE_DIR}/CHANGELOG.md" lines)
        set(inside FALSE)
        set(entries 0)
        foreach(line IN LISTS lines)
            if(line MATCHES "^## ")
                if(inside)
                    break()
                endif()
                string(FIND "${line}" "## [${VERSION}] - " at)
                if(at EQUAL 0)
                    set(inside TRUE)
                endif()
            elseif(inside AND line MATCHES "^- (.*)$")
                math(EXPR entries "${entries} + 1")
                string(FIND "${changes}" "\n  * ${CMAKE_MATCH_1}\n" at)
                if(at EQUAL -1)
                    string(APPEND problems "  Debian changelog: no entry '* ${CMAKE_MATCH_1}'\n")
                endif()
            endif()
        endforeach()
        if(entries EQUAL 0)
            string(APPEND problems "  CHANGELOG.md: no entries for ${VERSION}\n")
        endif()
    endif()

    # tobri.pc names the system's directories as they are, so that
    # pkg-config leaves them out of a host's flags.
    file(STRINGS "${root}/${lib}/pkgconfig/tobri.pc" pc REGEX "^(prefix|libdir|includedir)=")
    set(wanted "prefix=/usr;libdir=/${lib};includedir=/usr/${INCLUDEDIR}")
    if(NOT pc STREQUAL wanted)
        string(APPEND problems "  tobri.pc: '${pc}', not '${wanted}'\n")
    endif()
    if(problems)
        message(FATAL_ERROR "Debian packages:\n${problems}")
    endif()

    # The unpacked root serves a host and man, through the paths in tobri.pc
    # inside a sysroot.
    check_links("${root}/${lib}")
    build_and_run_host("${root}/${lib}/pkgconfig" "${root}/${lib}" "${root}")
    if(MAN)
        check_man_pages("${root}/usr/share/man")
    endif()

    # lintian --pedantic: not a tag, of any level.
    if(LINTIAN)
        set(suppressed "")
        # On MIPS the library has no GNU_RELRO segment, having nothing
        # that one could cover: the GOT stays writable there (elf.records,
        # rule 6, checks what the writable segment holds).
        run(file_header ${OBJDUMP} -f "${library}")
        if(file_header MATCHES "architecture: mips")
            list(APPEND suppressed hardening-no-relro)
        endif()
        if(suppressed)
            list(JOIN suppressed "," suppressed)
            set(suppressed --suppress-tags ${suppressed})
        endif()
        execute_process(COMMAND ${LINTIAN} --pedantic --display-info
            --fail-on error,warning,info,pedantic ${suppressed}
            "${WORK_DIR}/out/${runtime}" "${WORK_DIR}/out/${dev}"
            RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
        if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)[EWIP]: ")
            message(FATAL_ERROR "lintian --pedantic (exit ${rc}):\n${out}${err}")
        endif()
        message(STATUS "lintian --pedantic: ${out}")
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
