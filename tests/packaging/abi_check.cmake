# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Compares the built library's ABI with the recorded baseline, records a
# new baseline, or checks that the recorded baseline is current.
#
#   cmake -DMODE=check|update|current -DLIB=libtobri.so.1.0.0
#         -DHEADERS=include -DBASELINE_DIR=abi -DSOURCE_DIR=<project>
#         -DABIDW=abidw -DABIDIFF=abidiff -DREADELF=readelf
#         [-DARCH=<Debian architecture>] [-DREQUIRED=ON]
#         [-DWORK_DIR=dir] -P abi_check.cmake
#
# A check fails on every difference that abidiff reports, compatible ones
# (an added function, for instance) included: the 1.0 interface is fixed.
# MODE=current records the ABI into WORK_DIR as MODE=update would and
# fails unless that is the baseline byte for byte: recording on an
# unchanged tree changes nothing.
#
# libabigail's record does not tell the byte order (ppc64's and ppc64el's
# are the same), so each baseline, BASELINE_DIR/<name>/libtobri.so.1.abi,
# names in a comment below its first line its directory and the machine,
# class and byte order that readelf gives for the library it was recorded
# from. LIB's baseline is the one that names LIB's machine; where none
# does, it is the one of the Debian architecture ARCH, and a new baseline
# is recorded there. The check and MODE=current fail when the baseline
# names another machine or directory.
#
# A missing baseline fails with REQUIRED, and is otherwise skipped, saying
# how to record one. A build without debug information skips, and so does
# a library instrumented by a sanitizer or for coverage (its runtime adds
# symbols and types).
cmake_policy(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/instrumented.cmake)

instrumented_by(runtime_symbol ${LIB} ${READELF})
if(runtime_symbol)
    message("ABI check skipped: ${LIB} is instrumented (it has "
        "${runtime_symbol}), so its ABI is not the release build's")
    return()
endif()

# The baseline that names LIB's machine, else ARCH's.
elf_machine(machine ${READELF} ${LIB})
file(GLOB baselines ${BASELINE_DIR}/*/libtobri.so.1.abi)
set(arch "")
foreach(candidate IN LISTS baselines)
    file(READ ${candidate} head LIMIT 512)
    if(head MATCHES "<!-- ([^:\n]*): ([^\n]*) -->" AND CMAKE_MATCH_2 STREQUAL machine)
        get_filename_component(dir ${candidate} DIRECTORY)
        get_filename_component(name ${dir} NAME)
        if(arch)
            message(FATAL_ERROR "both abi/${arch} and abi/${name} describe "
                "${machine}: remove the one that was recorded from another "
                "library")
        endif()
        set(arch ${name})
    endif()
endforeach()
if(arch STREQUAL "")
    set(arch "${ARCH}")
endif()
if(arch STREQUAL "")
    message("ABI check skipped: no baseline in ${BASELINE_DIR} describes "
        "${machine}, and the build names no Debian architecture to record "
        "one under (CPACK_DEBIAN_PACKAGE_ARCHITECTURE)")
    return()
endif()
set(baseline ${BASELINE_DIR}/${arch}/libtobri.so.1.abi)
set(identity "<!-- ${arch}: ${machine} -->")

# Without DWARF, libabigail sees symbols but no types, and every type would
# look changed.
run(sections ${READELF} -S -W ${LIB})
if(NOT sections MATCHES "\\.debug_info")
    message("ABI check skipped: ${LIB} has no debug information "
        "(build with -g, e.g. CMAKE_BUILD_TYPE=RelWithDebInfo)")
    return()
endif()

# record(file): writes the ABI of LIB to file, as the baseline holds it.
# The record holds no source locations and no parameter names, so it
# changes when the ABI does and not when a line moves or a parameter is
# renamed.
function(record file)
    get_filename_component(dir "${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    run(ignored ${ABIDW} --headers-dir ${HEADERS} --drop-private-types
        --drop-undefined-syms --no-corpus-path --no-comp-dir-path
        --no-show-locs --out-file ${file}.new ${LIB})
    # The translation units are still named: relative to the project, so
    # that the file does not depend on where the tree was checked out (the
    # library's own build maps the source tree to "." already,
    # cmake/TobriReproducible.cmake).
    file(READ ${file}.new abi)
    string(REPLACE "='${SOURCE_DIR}/" "='" abi "${abi}")
    string(REPLACE "='./" "='" abi "${abi}")
    string(REGEX REPLACE "(<parameter type-id='[^']*') name='[^']*'" "\\1"
        abi "${abi}")
    # What the record describes, inside the corpus element, where abidiff
    # takes a comment.
    string(FIND "${abi}" "\n" end)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${abi}" 0 ${end} first)
    string(SUBSTRING "${abi}" ${end} -1 rest)
    set(abi "${first}  ${identity}\n${rest}")
    file(WRITE ${file} "${abi}")
    file(REMOVE ${file}.new)
endfunction()

if(MODE STREQUAL "update")
    record(${baseline})
    message(STATUS "wrote ${baseline}")
    return()
endif()

if(NOT EXISTS ${baseline})
    if(NOT REQUIRED)
        message("ABI check skipped: no baseline is kept for ${arch} "
            "(${machine}); record one with the tobri_abi_baseline target")
        return()
    endif()
    message(FATAL_ERROR "the baseline ${baseline} is missing; restore it, "
        "or record it with the tobri_abi_baseline target")
endif()

file(READ ${baseline} recorded)
string(REGEX MATCH "<!-- [^\n]* -->" described "${recorded}")
if(NOT described STREQUAL identity)
    message(FATAL_ERROR "${baseline} describes '${described}', but ${LIB} "
        "is '${identity}': the baseline was recorded from another "
        "library; record it with the tobri_abi_baseline target")
endif()

if(MODE STREQUAL "current")
    set(fresh ${WORK_DIR}/${arch}/libtobri.so.1.abi)
    record(${fresh})
    # A record with locations would go stale whenever a line moves.
    file(READ ${baseline} recorded)
    if(recorded MATCHES "(filepath|line|column)='")
        message(FATAL_ERROR "${baseline} records source locations; record it "
            "again with the tobri_abi_baseline target")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
        ${baseline} ${fresh} RESULT_VARIABLE differs)
    if(differs)
        find_program(diff NAMES diff)
        if(diff)
            execute_process(COMMAND ${diff} -u --label ${baseline}
                --label ${fresh} ${baseline} ${fresh}
                OUTPUT_VARIABLE changes)
            message("${changes}")
        endif()
        message(FATAL_ERROR "${baseline} is not what this tree records "
            "(${fresh}). Record it with\n"
            "  cmake --build <build dir> --target tobri_abi_baseline\n"
            "from a build of each architecture in abi/, and commit it.")
    endif()
    message(STATUS "${baseline} is current")
    return()
endif()

execute_process(
    # No --headers-dir here: with a baseline that records no locations,
    # abidiff would take every type for a private one and filter out every
    # change to dlist. The baseline holds only the public types; the
    # library's private ones are reachable from no exported signature.
    COMMAND ${ABIDIFF} --no-show-locs ${baseline} ${LIB}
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
