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
# as the manual says, and README's plugins; it must exit with 0. A README
# block right after the line "<!-- fragment -->" is a piece of a program:
# it is not compiled. A C block marked "<!-- file: NAME.c -->" without a
# main is a plugin, built first as NAME.so. The host of the block marked
# "<!-- file: host.c -->" also runs with UNDEFINED_PLUGIN, a plugin that
# the loader refuses for an undefined symbol, and must name that symbol.
#
# MODE=install: the fenced ```sh blocks of README.md, in order, as one
# shell script, in a scratch directory whose build is the library's build
# tree, with HOME a scratch directory and a block marked
# "<!-- file: NAME -->" saved as NAME; a ```text block marked
# "<!-- output -->" is what the script prints ("..." for any text in a
# line); then that pkg-config, the loader and apropos do not find the
# installed tree without what the script set; then each ```cmake block as
# a host project's CMakeLists.txt, beside the saved files: with
# find_package, against the prefix that the script installed to (given
# as CMAKE_PREFIX_PATH); with add_subdirectory, the source tree in the
# directory that the block names; with FetchContent, the source tree as
# FETCHCONTENT_SOURCE_DIR_<NAME>. The host runs, and the project installs
# its plugin into PLUGIN_DIR, the plugin directory, below DESTDIR.
#
# Blocks marked "<!-- as root -->" (and the output after them) are left
# to MODE=plugin_dir, which runs them after the install mode, with the
# environment that the other blocks exported, as root of a user and mount
# namespace in which an overlay catches every write to PLUGIN_DIR. Where
# such a namespace cannot be made it says
# "plugin directory check skipped:" and why. The real plugin directory is
# never written.
#
# The indented blocks of README.md are the developer's own commands
# (building, the test suite, the Debian packages) and are not run here.
#
#   cmake -DMODE=code|install -DREADME=README.md -DMAN_DIR=man
#         -DINCLUDE_DIR=include -DLIB=libtobri.so -DPLUGIN_SOURCE=plugin.c
#         -DWORK_DIR=dir -DC_COMPILER=cc "-DC_FLAGS=..." -DCXX_COMPILER=c++
#         "-DCXX_FLAGS=..." "-DEXE_LINKER_FLAGS=..." "-DDL_LIBS=dl"
#         [-DEMULATOR=a,b] [code: -DUNDEFINED_PLUGIN=...] [install: -DBUILD_DIR=... -DTOBRI_SOURCE_DIR=...
#         -DGENERATOR=... -DMAKE_PROGRAM=... -DSHELL=bash -DLIBDIR=lib
#         -DPLUGIN_DIR=/usr/lib/plugins -DLIBRARY_CXX_COMPILER=c++]
#         [plugin_dir: -DUNSHARE=unshare -DSHELL=bash -DPLUGIN_DIR=...
#         -DINSTALL_WORK_DIR=...] -P docs_check.cmake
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

# The caller's search paths, which the shell lines must not lean on.
set(unset_search_paths --unset=PKG_CONFIG_PATH --unset=PKG_CONFIG_LIBDIR
    --unset=MANPATH --unset=LD_LIBRARY_PATH --unset=CMAKE_PREFIX_PATH)

# readme_scripts(): from README's blocks, sets script (the sh blocks as
# written), root_script (those as root, after the environment that the
# others exported), outputs and root_outputs (the output blocks after
# each, with pattern_<i> for block i), cmake_blocks, and saved (the names
# of the files that the blocks mark, with saved_<name> their text).
macro(readme_scripts)
    readme_blocks()
    set(script "set -eu\n")
    set(root_script "set -eu\n. \"${WORK_DIR}/environment.sh\"\n")
    set(outputs "")
    set(root_outputs "")
    set(last "")
    set(cmake_blocks "")
    set(saved "")
    foreach(i RANGE 1 ${block_count})
        if(block_count EQUAL 0)
            break()
        endif()
        if(block_${i}_mark MATCHES "^file: (.+)$")
            list(APPEND saved "${CMAKE_MATCH_1}")
            set(saved_${CMAKE_MATCH_1} "${block_${i}_code}")
        endif()
        if(block_${i}_kind STREQUAL "sh")
            if(CXX_COMPILER STREQUAL "" AND block_${i}_code MATCHES "(^|\n)c\\+\\+ ")
                # No C++ library (musl): the lines that build a C++ host
                # are left out, and the output that they show.
                set(last skipped_)
            elseif(block_${i}_mark STREQUAL "as root")
                string(APPEND root_script "${block_${i}_code}")
                set(last root_)
            else()
                string(APPEND script "${block_${i}_code}")
                set(last "")
            endif()
        elseif(block_${i}_kind STREQUAL "text" AND block_${i}_mark STREQUAL "output")
            list(APPEND ${last}outputs ${i})
            # The text as a pattern, with "..." for any text in a line.
            string(REGEX REPLACE "([][+*?()|^.{}$])" "\\\\\\1" pattern_${i}
                "${block_${i}_code}")
            string(REPLACE "\\.\\.\\." "[^\n]*" pattern_${i} "${pattern_${i}}")
        elseif(block_${i}_kind STREQUAL "cmake")
            list(APPEND cmake_blocks ${i})
        endif()
    endforeach()
    if(NOT outputs OR NOT root_outputs)
        fail("README.md: no output block after the shell lines, or none after those as root")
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
    # README's plugins first, for the hosts that open them.
    foreach(i RANGE 1 ${block_count})
        if(block_count EQUAL 0)
            break()
        endif()
        if(NOT block_${i}_kind STREQUAL "c" OR block_${i}_code MATCHES "(^|\n)int main\\("
           OR NOT block_${i}_mark MATCHES "^file: (.+)\\.c$")
            continue()
        endif()
        set(plugin "${CMAKE_MATCH_1}")
        set(source "${WORK_DIR}/${plugin}.c")
        file(WRITE "${source}" "${block_${i}_code}")
        execute_process(COMMAND ${C_COMPILER} ${c_flags} -std=c99 ${strict}
                -shared -fPIC -o "${WORK_DIR}/${plugin}.so" "${source}"
                ${shared_flags}
            RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
        if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
            fail("README.md block ${i} (plugin ${plugin}.c) does not "
                "compile cleanly (exit ${rc}):\n${out}${err}")
        endif()
        set(block_${i}_plugin TRUE)
    endforeach()
    foreach(i RANGE 1 ${block_count})
        if(block_count EQUAL 0)
            break()
        endif()
        set(kind "${block_${i}_kind}")
        set(label "README.md block ${i} (${kind})")
        if(block_${i}_plugin)
            message(STATUS "${label}: a plugin, built")
            continue()
        endif()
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
            if(block_${i}_mark STREQUAL "file: host.c" AND UNDEFINED_PLUGIN)
                # The host that README gives to copy names the loader's
                # own reason why a plugin did not open: here the symbol
                # that the plugin needs and nothing defines.
                execute_process(COMMAND ${EMULATOR} "${WORK_DIR}/readme_${i}"
                        "${UNDEFINED_PLUGIN}"
                    WORKING_DIRECTORY "${WORK_DIR}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
                if(rc EQUAL 0 OR NOT err MATCHES "tobri_fixture_nowhere")
                    fail("${label}: the host does not name the undefined symbol of ${UNDEFINED_PLUGIN} (exit ${rc}):\n${out}${err}")
                else()
                    message(STATUS "${label}: a plugin with an undefined symbol:\n${err}")
                endif()
            endif()
        elseif(kind STREQUAL "text" AND NOT block_${i}_mark STREQUAL "output")
            fail("${label}: text that is not marked <!-- output -->")
        elseif(NOT kind MATCHES "^(sh|cmake|text)$")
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
    # The cc and c++ of the shell lines are the library's compilers with
    # their flags, so that an instrumented library gets a host of its kind.
    list(JOIN ld_flags " " ld_words)
    foreach(tool IN ITEMS "cc|${C_COMPILER}|${C_FLAGS}"
                          "c++|${CXX_COMPILER}|${CXX_FLAGS}")
        string(REPLACE "|" ";" tool "${tool}")
        list(GET tool 0 name)
        list(GET tool 1 compiler)
        list(GET tool 2 flags)
        if(compiler STREQUAL "")
            continue()
        endif()
        file(WRITE "${WORK_DIR}/bin/${name}"
            "#!/bin/sh\nexec ${compiler} ${flags} \"$@\" ${ld_words}\n")
        file(CHMOD "${WORK_DIR}/bin/${name}" PERMISSIONS
            OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    endforeach()

    readme_scripts()
    string(APPEND script "export -p >\"${WORK_DIR}/environment.sh\"\n")
    file(WRITE "${WORK_DIR}/readme.sh" "${script}")
    file(WRITE "${WORK_DIR}/readme_root.sh" "${root_script}")
    foreach(name IN LISTS saved)
        file(WRITE "${host_dir}/${name}" "${saved_${name}}")
    endforeach()

    # A clean environment: nothing of the caller's search paths.
    set(env ${CMAKE_COMMAND} -E env ${unset_search_paths} "HOME=${home}"
        "PATH=${WORK_DIR}/bin:$ENV{PATH}" MANPAGER=cat PAGER=cat
        MANWIDTH=80)
    execute_process(COMMAND ${env} ${SHELL} "${WORK_DIR}/readme.sh"
        WORKING_DIRECTORY "${host_dir}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "README's shell lines (${WORK_DIR}/readme.sh) "
            "fail (exit ${rc}):\n${out}${err}")
    endif()
    message(STATUS "README's shell lines:\n${out}${err}")
    # What they are to show: the output that README shows (the host ran
    # twice), man showed the page and apropos found the function.
    foreach(i IN LISTS outputs)
        if(NOT "${err}${out}" MATCHES "${pattern_${i}}")
            fail("README.md block ${i}: the shell lines do not print it:\n${block_${i}_code}")
        endif()
    endforeach()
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

    # What each setting is needed for: without it, the prefix is out of
    # sight (a tobri installed elsewhere, say under /usr/local, may be
    # found instead).
    set(prefix "${home}/opt/tobri")
    # The rpath of the pkg-config line is the libdir itself, as installed;
    # the plugin directory is the fixed one, not below the prefix.
    foreach(variable IN ITEMS "libdir|${prefix}/${LIBDIR}" "plugindir|${PLUGIN_DIR}")
        string(REPLACE "|" ";" variable "${variable}")
        list(GET variable 0 name)
        list(GET variable 1 wanted)
        execute_process(COMMAND ${env} "PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig"
                pkg-config --variable=${name} tobri
            OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT value STREQUAL wanted)
            fail("pkg-config --variable=${name} gives '${value}', not ${wanted}")
        endif()
    endforeach()
    execute_process(COMMAND ${env} pkg-config --variable=prefix tobri
        OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(value STREQUAL prefix)
        fail("pkg-config finds the prefix's tobri without PKG_CONFIG_PATH")
    endif()
    # The loader lists where it finds the library (glibc); where it cannot
    # list it, the host must fail for want of it.
    execute_process(COMMAND ${env} LD_TRACE_LOADED_OBJECTS=1 ./host
        WORKING_DIRECTORY "${host_dir}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(out MATCHES "libtobri\\.so\\.1 => ([^\n]*)")
        string(FIND "${CMAKE_MATCH_1}" "${prefix}/" at)
        if(NOT at EQUAL -1)
            fail("the host without rpath finds the prefix's library without LD_LIBRARY_PATH: ${out}")
        endif()
    else()
        execute_process(COMMAND ${env} ./host WORKING_DIRECTORY "${host_dir}"
            RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
        if(rc EQUAL 0 OR NOT err MATCHES "libtobri\\.so\\.1")
            fail("the host without rpath runs without LD_LIBRARY_PATH (exit ${rc}): ${err}")
        endif()
    endif()
    # Only the copied pages, without the system's (no final colon).
    file(COPY "${prefix}/share/man/man3" DESTINATION "${WORK_DIR}/unindexed")
    execute_process(COMMAND ${env} "MANPATH=${WORK_DIR}/unindexed"
            apropos split
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_QUIET)
    if(out MATCHES "strsplit")
        fail("apropos finds the pages without mandb:\n${out}")
    endif()

    # The CMake blocks, each a host project of its own as written, beside
    # the files that README saves.
    generator_args(generator)
    foreach(i IN LISTS cmake_blocks)
        set(project "${WORK_DIR}/cmake_${i}")
        set(label "README.md block ${i} (cmake)")
        file(MAKE_DIRECTORY "${project}")
        foreach(name IN LISTS saved)
            file(COPY "${host_dir}/${name}" DESTINATION "${project}")
        endforeach()
        set(code "${block_${i}_code}")
        foreach(command IN ITEMS cmake_minimum_required project add_executable)
            if(NOT code MATCHES "(^|\n)${command}\\(")
                fail("${label}: no ${command}(), not a whole project")
            endif()
        endforeach()
        if(code MATCHES "add_subdirectory\\(([^ )]+)\\)")
            get_filename_component(parent "${project}/${CMAKE_MATCH_1}" DIRECTORY)
            file(MAKE_DIRECTORY "${parent}")
            file(CREATE_LINK "${TOBRI_SOURCE_DIR}" "${project}/${CMAKE_MATCH_1}"
                SYMBOLIC)
        endif()
        # FetchContent takes the source tree instead of its repository.
        set(fetched "")
        if(code MATCHES "FetchContent_Declare\\(([A-Za-z0-9_]+)")
            string(TOUPPER "${CMAKE_MATCH_1}" name)
            set(fetched "-DFETCHCONTENT_SOURCE_DIR_${name}=${TOBRI_SOURCE_DIR}")
        endif()
        file(WRITE "${project}/CMakeLists.txt" "${code}")
        # As README says: tobri_DIR where find_package does not look in
        # the libdir below the prefix (lib64 on Debian).
        set(package_dir "")
        if(NOT LIBDIR MATCHES "^lib(/[^/]+)?$")
            set(package_dir "-Dtobri_DIR=${prefix}/${LIBDIR}/cmake/tobri")
        endif()
        run(ignored ${env} ${CMAKE_COMMAND} ${generator}
            -S "${project}" -B "${project}/build"
            "-DCMAKE_PREFIX_PATH=${prefix}" ${package_dir} ${fetched}
            "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_C_FLAGS=${C_FLAGS}"
            "-DCMAKE_CXX_COMPILER=${LIBRARY_CXX_COMPILER}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
            "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}"
            "-DCMAKE_SHARED_LINKER_FLAGS=${SHARED_LINKER_FLAGS}"
            "-DCMAKE_MODULE_LINKER_FLAGS=${SHARED_LINKER_FLAGS}")
        run(ignored ${CMAKE_COMMAND} --build "${project}/build")
        # As README says: run in the build tree, where the plugin lies.
        execute_process(COMMAND ${env} ./host
            WORKING_DIRECTORY "${project}/build"
            RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
        if(NOT rc EQUAL 0 OR NOT out MATCHES "0: prog\n")
            fail("${label}: the host fails (exit ${rc}):\n${out}${err}")
            continue()
        endif()
        # The plugin goes to the plugin directory, here below DESTDIR.
        set(staged "${project}/staged")
        run(ignored ${CMAKE_COMMAND} -E env "DESTDIR=${staged}"
            ${CMAKE_COMMAND} --install "${project}/build")
        file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${staged}"
            "${staged}/*")
        if(NOT EXISTS "${staged}${PLUGIN_DIR}/echo.so")
            fail("${label}: the plugin is not installed into ${PLUGIN_DIR}: ${installed}")
        else()
            message(STATUS "${label}: the host builds and runs, and the plugin installs into ${PLUGIN_DIR}")
        endif()
    endforeach()
    if(NOT cmake_blocks)
        fail("README.md: no cmake block found")
    endif()

elseif(MODE STREQUAL "plugin_dir")
    # The blocks as root, where every write to the plugin directory lands
    # in an overlay on a tmpfs of this namespace: over the plugin directory
    # or the nearest directory above it that exists.
    set(work_dir "${WORK_DIR}")
    set(WORK_DIR "${INSTALL_WORK_DIR}")
    readme_scripts()
    set(WORK_DIR "${work_dir}")
    file(MAKE_DIRECTORY "${WORK_DIR}/layer")
    set(top "${PLUGIN_DIR}")
    while(NOT IS_DIRECTORY "${top}")
        get_filename_component(top "${top}" DIRECTORY)
    endwhile()
    set(before FALSE)
    if(EXISTS "${PLUGIN_DIR}/echo.so")
        set(before TRUE)
    endif()
    file(WRITE "${WORK_DIR}/namespace.sh" "set -eu
mount -t tmpfs tobri-test \"${WORK_DIR}/layer\"
mkdir \"${WORK_DIR}/layer/upper\" \"${WORK_DIR}/layer/work\"
mount -t overlay tobri-test -o \"lowerdir=${top},upperdir=${WORK_DIR}/layer/upper,workdir=${WORK_DIR}/layer/work\" \"${top}\"
[ \"$#\" -eq 0 ] || exec \"$@\"
")
    set(namespace ${UNSHARE} --user --map-root-user --mount ${SHELL}
        "${WORK_DIR}/namespace.sh")
    execute_process(COMMAND ${namespace}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(STATUS "plugin directory check skipped: no user and mount "
            "namespace with an overlay over ${top} here (exit ${rc}): ${out}${err}")
        return()
    endif()
    execute_process(COMMAND ${namespace} ${CMAKE_COMMAND} -E env
            ${unset_search_paths} ${SHELL} "${INSTALL_WORK_DIR}/readme_root.sh"
        WORKING_DIRECTORY "${INSTALL_WORK_DIR}/host"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "README's lines as root (${INSTALL_WORK_DIR}/readme_root.sh) "
            "fail (exit ${rc}):\n${out}${err}")
    endif()
    message(STATUS "README's lines as root:\n${err}${out}")
    foreach(i IN LISTS root_outputs)
        if(NOT "${err}${out}" MATCHES "${root_pattern_${i}}")
            fail("README.md block ${i}: the lines as root do not print it:\n${block_${i}_code}")
        endif()
    endforeach()
    if(NOT before AND EXISTS "${PLUGIN_DIR}/echo.so")
        fail("${PLUGIN_DIR}/echo.so is there outside the namespace")
    endif()

else()
    message(FATAL_ERROR "MODE must be code, install or plugin_dir")
endif()

if(failures)
    message(FATAL_ERROR "README.md and the manual, as written:\n${failures}")
endif()
