# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The code of README.md and of the manual pages, as a reader takes it.
#
# MODE=code: every fenced ```c and ```cpp block of README.md, and every
# program among the EXAMPLES of man/*.3 (the text between .EX and .EE,
# with the roff escapes undone; a block with an #include is a program, any
# other is text such as a command line), is compiled against the built
# library (C: -std=c99, C++: -std=c++17, both -pedantic -Wall -Wextra
# -Wwrite-strings -Werror, not a single diagnostic) and run in a directory
# that holds the example plugin echo_args.so, built from examples/plugin.c
# as the manual says; it must exit with 0. A README block right after the
# line "<!-- fragment -->" is a piece of a program: it is not compiled.
#
# MODE=install: the fenced ```sh blocks of README.md, in order, as one
# shell script, in a scratch directory whose build is the library's build
# tree, with HOME a scratch directory and a block marked
# "<!-- file: NAME -->" saved as NAME; then that pkg-config, the loader
# and apropos do not find the installed tree without what the script set;
# then each ```cmake block, in a host project that builds host.c: with
# find_package, against the prefix that the script installed to (given
# as CMAKE_PREFIX_PATH); with add_subdirectory, the source tree in the
# directory that the block names.
#
# The indented blocks of README.md are the developer's own commands
# (building, the test suite, the Debian packages) and are not run here.
#
#   cmake -DMODE=code|install -DREADME=README.md -DMAN_DIR=man
#         -DINCLUDE_DIR=include -DLIB=libtobri.so -DPLUGIN_SOURCE=plugin.c
#         -DWORK_DIR=dir -DC_COMPILER=cc "-DC_FLAGS=..." -DCXX_COMPILER=c++
#         "-DCXX_FLAGS=..." "-DEXE_LINKER_FLAGS=..." "-DDL_LIBS=dl"
#         [-DEMULATOR=a,b] [install: -DBUILD_DIR=... -DTOBRI_SOURCE_DIR=...
#         -DGENERATOR=... -DMAKE_PROGRAM=... -DSHELL=bash -DLIBDIR=lib
#         -DLIBRARY_CXX_COMPILER=c++] -P docs_check.cmake
#
# CXX_COMPILER is empty where the target has no C++ library (musl): the
# C++ blocks are left out. LIBRARY_CXX_COMPILER compiles the library's own
# sources, which a host that embeds the source tree builds.
cmake_policy(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

string(REPLACE "," ";" EMULATOR "${EMULATOR}")
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
separate_arguments(ld_flags UNIX_COMMAND "${EXE_LINKER_FLAGS}")
list(TRANSFORM DL_LIBS PREPEND -l)
set(strict -pedantic -Wall -Wextra -Wwrite-strings -Werror)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(failures "")
macro(fail msg)
    string(APPEND failures "  - ${msg}\n")
endmacro()

# Stand-ins for the lines that open and close a block, one byte each, so
# that a regular expression takes one block at a time: what lies between
# an opening and the next closing line holds neither.
string(ASCII 3 opens)
string(ASCII 4 closes)

# readme_blocks(): sets block_count and, for each block i, block_<i>_kind
# (the fence's info string), block_<i>_code, and block_<i>_mark (the
# comment right before the fence, without "<!-- " and " -->", or "").
# Fences open and close alike, so the stand-in for both is `opens`.
macro(readme_blocks)
    file(READ "${README}" text)
    string(REPLACE "\n```" "${opens}" text "\n${text}")
    set(block_count 0)
    while(text MATCHES "^([^${opens}]*)${opens}([^\n${opens}]*)\n([^${opens}]*)${opens}(.*)$")
        math(EXPR block_count "${block_count} + 1")
        set(block_${block_count}_kind "${CMAKE_MATCH_2}")
        set(block_${block_count}_code "${CMAKE_MATCH_3}\n")
        set(block_${block_count}_mark "")
        set(text "${CMAKE_MATCH_4}")
        if(CMAKE_MATCH_1 MATCHES "\n<!-- ([^\n]*) -->\n?$")
            set(block_${block_count}_mark "${CMAKE_MATCH_1}")
        endif()
    endwhile()
    if(text MATCHES "${opens}")
        fail("README.md: the block after block ${block_count} is not closed")
    endif()
endmacro()

# compile_and_run(label language source): compiles the program, links
# it with the library, and runs it in WORK_DIR.
function(compile_and_run label language source)
    get_filename_component(name "${source}" NAME_WE)
    set(exe "${WORK_DIR}/${name}")
    if(language STREQUAL "c")
        set(command ${C_COMPILER} ${c_flags} -std=c99)
    else()
        set(command ${CXX_COMPILER} ${cxx_flags} -std=c++17)
    endif()
    get_filename_component(libdir "${LIB}" DIRECTORY)
    execute_process(
        COMMAND ${command} ${strict} -I${INCLUDE_DIR} -o "${exe}" "${source}"
            "${LIB}" "-Wl,-rpath,${libdir}" ${DL_LIBS} ${ld_flags}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
        set(failures "${failures}  - ${label} (${source}) does not compile cleanly (exit ${rc}):\n${out}${err}\n"
            PARENT_SCOPE)
        return()
    endif()
    execute_process(COMMAND ${EMULATOR} "${exe}"
        WORKING_DIRECTORY "${WORK_DIR}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        set(failures "${failures}  - ${label} (${source}) exits with ${rc}:\n${out}${err}\n"
            PARENT_SCOPE)
        return()
    endif()
    message(STATUS "${label}: compiles cleanly and runs:\n${out}${err}")
endfunction()

if(MODE STREQUAL "code")
    # The example plugin, as the manual tells to build it.
    separate_arguments(shared_flags UNIX_COMMAND "${SHARED_LINKER_FLAGS}")
    run(ignored ${C_COMPILER} ${c_flags} -shared -fPIC
        -o "${WORK_DIR}/echo_args.so" "${PLUGIN_SOURCE}" ${shared_flags})

    set(programs 0)
    readme_blocks()
    foreach(i RANGE 1 ${block_count})
        if(block_count EQUAL 0)
            break()
        endif()
        set(kind "${block_${i}_kind}")
        set(label "README.md block ${i} (${kind})")
        if(kind STREQUAL "c" OR kind STREQUAL "cpp")
            if(block_${i}_mark STREQUAL "fragment")
                message(STATUS "${label}: a fragment, not compiled")
                continue()
            endif()
            if(kind STREQUAL "cpp" AND CXX_COMPILER STREQUAL "")
                message(STATUS "${label}: no C++ compiler here, not compiled")
                continue()
            endif()
            set(source "${WORK_DIR}/readme_${i}.${kind}")
            file(WRITE "${source}" "${block_${i}_code}")
            string(REPLACE "cpp" "c++" language "${kind}")
            compile_and_run("${label}" ${language} "${source}")
            math(EXPR programs "${programs} + 1")
        elseif(NOT kind MATCHES "^(sh|cmake)$")
            fail("${label}: a kind of block that this test does not know")
        endif()
    endforeach()
    if(programs EQUAL 0)
        fail("README.md: no program found")
    endif()

    file(GLOB pages "${MAN_DIR}/*.3")
    set(programs 0)
    # roff escapes within the examples; \e first, through a stand-in, so
    # that what it leaves is not read as another escape.
    string(ASCII 2 backslash)
    set(escapes "\\(aq=\'" "\\(dq=\"" "\\(ga=`" "\\(ti=~" "\\(ha=^"
        "\\(rs=${backslash}" "\\(em=--" "\\-=-" "\\&=" "\\|=")
    foreach(page IN LISTS pages)
        get_filename_component(page_name "${page}" NAME)
        file(READ "${page}" text)
        if(NOT text MATCHES "\n\\.SH EXAMPLES(\n.*)$")
            message(STATUS "${page_name}: no EXAMPLES")
            continue()
        endif()
        # The section ends where the next one starts; its last line stays
        # whole, an .EE included.
        string(REGEX REPLACE "\n\\.SH .*" "\n" text "${CMAKE_MATCH_1}")
        string(REPLACE "\n.EE\n" "${closes}\n" text "${text}")
        string(REPLACE "\n.EX\n" "${opens}" text "${text}")
        set(count 0)
        while(text MATCHES "^[^${opens}]*${opens}([^${closes}]*)${closes}(.*)$")
            string(REPLACE "${opens}" "\n.EX\n" code "${CMAKE_MATCH_1}")
            set(text "${CMAKE_MATCH_2}")
            math(EXPR count "${count} + 1")
            set(label "${page_name} example ${count}")
            # Requests and comments inside the block are no code.
            string(REGEX REPLACE "(^|\n)\\.[^\n]*" "" code "${code}")
            string(REPLACE "\\e" "${backslash}" code "${code}")
            foreach(escape IN LISTS escapes)
                string(REGEX MATCH "^([^=]*)=(.*)$" ignored "${escape}")
                string(REPLACE "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" code "${code}")
            endforeach()
            string(REPLACE "${backslash}" "\\" code "${code}")
            if(NOT code MATCHES "(^|\n)#include")
                message(STATUS "${label}: text, not a program")
                continue()
            endif()
            # A program that includes a header without a suffix is C++.
            set(language c)
            if(code MATCHES "(^|\n)#include <[a-z_]+>")
                set(language c++)
            endif()
            string(REGEX REPLACE "\\.3$" "" stem "${page_name}")
            set(source "${WORK_DIR}/man_${stem}_${count}.${language}")
            string(REPLACE "c++" "cpp" source "${source}")
            file(WRITE "${source}" "${code}\n")
            compile_and_run("${label}" ${language} "${source}")
            math(EXPR programs "${programs} + 1")
        endwhile()
        if(text MATCHES "${opens}")
            fail("${page_name}: an .EX without its .EE")
        endif()
    endforeach()
    if(programs EQUAL 0)
        fail("man/*.3: no example program found")
    endif()

elseif(MODE STREQUAL "install")
    set(home "${WORK_DIR}/home")
    set(host_dir "${WORK_DIR}/host")
    file(MAKE_DIRECTORY "${home}" "${host_dir}" "${WORK_DIR}/bin")
    file(CREATE_LINK "${BUILD_DIR}" "${host_dir}/build" SYMBOLIC)
    # The cc of the shell lines is the library's compiler with its flags,
    # so that an instrumented library gets a host of its kind.
    list(JOIN c_flags " " c_words)
    list(JOIN ld_flags " " ld_words)
    file(WRITE "${WORK_DIR}/bin/cc"
        "#!/bin/sh\nexec ${C_COMPILER} ${c_words} \"$@\" ${ld_words}\n")
    file(CHMOD "${WORK_DIR}/bin/cc" PERMISSIONS
        OWNER_READ OWNER_WRITE OWNER_EXECUTE)

    readme_blocks()
    set(script "set -eu\n")
    set(cmake_blocks "")
    foreach(i RANGE 1 ${block_count})
        if(block_count EQUAL 0)
            break()
        endif()
        if(block_${i}_mark MATCHES "^file: (.+)$")
            file(WRITE "${host_dir}/${CMAKE_MATCH_1}" "${block_${i}_code}")
        endif()
        if(block_${i}_kind STREQUAL "sh")
            string(APPEND script "${block_${i}_code}")
        elseif(block_${i}_kind STREQUAL "cmake")
            list(APPEND cmake_blocks ${i})
        endif()
    endforeach()
    file(WRITE "${WORK_DIR}/readme.sh" "${script}")

    # A clean environment: nothing of the caller's search paths.
    set(env ${CMAKE_COMMAND} -E env --unset=PKG_CONFIG_PATH
        --unset=PKG_CONFIG_LIBDIR --unset=MANPATH --unset=LD_LIBRARY_PATH
        --unset=CMAKE_PREFIX_PATH "HOME=${home}" "PATH=${WORK_DIR}/bin:$ENV{PATH}"
        MANPAGER=cat PAGER=cat MANWIDTH=80)
    execute_process(COMMAND ${env} ${SHELL} "${WORK_DIR}/readme.sh"
        WORKING_DIRECTORY "${host_dir}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "README's shell lines (${WORK_DIR}/readme.sh) "
            "fail (exit ${rc}):\n${out}${err}")
    endif()
    message(STATUS "README's shell lines:\n${out}${err}")
    # What they are to show: the host ran twice, man showed the page and
    # apropos found the function.
    string(REGEX MATCHALL "0: prog\n1: -v\n2: file\n" runs "${out}")
    list(LENGTH runs runs)
    if(NOT runs EQUAL 2)
        fail("the host's output is not there twice")
    endif()
    if(NOT out MATCHES "\nNAME\n([^\n]+\n)*[^\n]*strsplit")
        fail("man 3 strsplit showed no page")
    endif()
    if(NOT out MATCHES "(^|\n)[^\n]*strsplit[^\n]* \\(3\\) +- ")
        fail("apropos split found no strsplit")
    endif()

    # What each setting is needed for: without it, nothing is found.
    set(prefix "${home}/opt/tobri")
    # The rpath of the pkg-config line is the libdir itself, as installed.
    execute_process(COMMAND ${env} "PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig"
            pkg-config --variable=libdir tobri
        OUTPUT_VARIABLE pc_libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT pc_libdir STREQUAL "${prefix}/${LIBDIR}")
        fail("pkg-config --variable=libdir gives '${pc_libdir}', not ${prefix}/${LIBDIR}")
    endif()
    execute_process(COMMAND ${env} pkg-config --exists tobri RESULT_VARIABLE rc)
    if(rc EQUAL 0)
        fail("pkg-config finds tobri without PKG_CONFIG_PATH")
    endif()
    execute_process(COMMAND ${env} ./host WORKING_DIRECTORY "${host_dir}"
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(rc EQUAL 0 OR NOT err MATCHES "libtobri\\.so\\.1")
        fail("the host without rpath runs without LD_LIBRARY_PATH (exit ${rc}): ${err}")
    endif()
    file(COPY "${prefix}/share/man/man3" DESTINATION "${WORK_DIR}/unindexed")
    execute_process(COMMAND ${env} "MANPATH=${WORK_DIR}/unindexed:"
            apropos split
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_QUIET)
    if(out MATCHES "strsplit")
        fail("apropos finds the pages without mandb:\n${out}")
    endif()

    # The CMake lines, each in a host project of its own.
    generator_args(generator)
    foreach(i IN LISTS cmake_blocks)
        set(project "${WORK_DIR}/cmake_${i}")
        file(MAKE_DIRECTORY "${project}")
        file(COPY "${host_dir}/host.c" DESTINATION "${project}")
        set(code "${block_${i}_code}")
        if(code MATCHES "add_subdirectory\\(([^ )]+)\\)")
            get_filename_component(parent "${project}/${CMAKE_MATCH_1}" DIRECTORY)
            file(MAKE_DIRECTORY "${parent}")
            file(CREATE_LINK "${TOBRI_SOURCE_DIR}" "${project}/${CMAKE_MATCH_1}"
                SYMBOLIC)
        endif()
        file(WRITE "${project}/CMakeLists.txt"
            "cmake_minimum_required(VERSION 3.22)\nproject(host C)\n"
            "add_executable(host host.c)\n${code}")
        # As README says: tobri_DIR where find_package does not look in
        # the libdir below the prefix (lib64 on Debian).
        set(package_dir "")
        if(NOT LIBDIR MATCHES "^lib(/[^/]+)?$")
            set(package_dir "-Dtobri_DIR=${prefix}/${LIBDIR}/cmake/tobri")
        endif()
        run(ignored ${env} ${CMAKE_COMMAND} ${generator}
            -S "${project}" -B "${project}/build"
            "-DCMAKE_PREFIX_PATH=${prefix}" ${package_dir}
            "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_C_FLAGS=${C_FLAGS}"
            "-DCMAKE_CXX_COMPILER=${LIBRARY_CXX_COMPILER}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
            "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}"
            "-DCMAKE_SHARED_LINKER_FLAGS=${SHARED_LINKER_FLAGS}")
        run(ignored ${CMAKE_COMMAND} --build "${project}/build")
        execute_process(COMMAND ${env} "${project}/build/host"
            RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
        if(NOT rc EQUAL 0 OR NOT out MATCHES "0: prog\n")
            fail("README.md block ${i} (cmake): the host fails (exit ${rc}):\n${out}${err}")
        else()
            message(STATUS "README.md block ${i} (cmake): the host builds and runs")
        endif()
    endforeach()
    if(NOT cmake_blocks)
        fail("README.md: no cmake block found")
    endif()
else()
    message(FATAL_ERROR "MODE must be code or install")
endif()

if(failures)
    message(FATAL_ERROR "README.md and the manual, as written:\n${failures}")
endif()
