# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Builds the library twice, from two copies of the source tree in
# different places and into different build directories (one inside its
# source tree, as build/<preset> is, one outside), and checks that
# the two libraries are the same bytes, debug information included, and
# that neither names the directory it was built in; with the builder's own
# prefix maps in the flags too.
#
#   cmake -DTOBRI_SOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... [-DBUILD_DIR=...]
#         [-DMAKE_PROGRAM -DTOOLCHAIN_FILE -DC_COMPILER -DCXX_COMPILER
#          -DC_FLAGS -DCXX_FLAGS -DSHARED_LINKER_FLAGS -DVERSION]
#         -P reproducible.cmake
cmake_policy(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

# AddressSanitizer records the path of each source file, as given to the
# compiler, beside the globals it watches; no prefix map reaches it.
if("${C_FLAGS} ${CXX_FLAGS}" MATCHES "-fsanitize=[^ ]*address")
    message("reproducibility check skipped: AddressSanitizer builds record "
        "their source paths")
    return()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")

# relocate_prefix_maps(out flags source build): the flags with each prefix
# map of the builder's own (as dpkg-buildflags gives them, for the tree
# they were made for) made anew for the copy, its source and then its build
# tree mapped as the original was. The library leaves such maps to do the
# job alone, so they must name the copy.
function(relocate_prefix_maps out flags source build)
    set(regex "-f(file|debug|macro)-prefix-map=[^ ]*=([^ ]*)")
    string(REGEX MATCHALL "${regex}" maps "${flags}")
    string(REGEX REPLACE "${regex}" "" flags "${flags}")
    foreach(map IN LISTS maps)
        string(REGEX MATCH "${regex}" ignored "${map}")
        foreach(dir IN ITEMS "${source}" "${build}")
            string(APPEND flags
                " \"-f${CMAKE_MATCH_1}-prefix-map=${dir}=${CMAKE_MATCH_2}\"")
        endforeach()
    endforeach()
    set(${out} "${flags}" PARENT_SCOPE)
endfunction()

string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" work_dir_regex "${WORK_DIR}")
set(libraries "")
# One build inside its source tree, the other beside it.
foreach(place IN ITEMS "one/src|one/src/build"
                       "second place/libtobri-source|second place/elsewhere")
    string(REPLACE "|" ";" place "${place}")
    list(GET place 0 source)
    list(GET place 1 build)
    set(source "${WORK_DIR}/${source}")
    set(build "${WORK_DIR}/${build}")
    copy_source_tree("${TOBRI_SOURCE_DIR}" "${source}" "${BUILD_DIR}" "${WORK_DIR}")
    relocate_prefix_maps(c_flags "${C_FLAGS}" "${source}" "${build}")
    relocate_prefix_maps(cxx_flags "${CXX_FLAGS}" "${source}" "${build}")
    set(args -S "${source}" -B "${build}"
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
        -DTOBRI_BUILD_EXAMPLES=OFF
        "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
        "-DCMAKE_C_FLAGS=${c_flags}" "-DCMAKE_CXX_FLAGS=${cxx_flags}"
        "-DCMAKE_SHARED_LINKER_FLAGS=${SHARED_LINKER_FLAGS}")
    generator_args(generator_args)
    list(APPEND args ${generator_args})
    run(ignored ${CMAKE_COMMAND} ${args})
    run(ignored ${CMAKE_COMMAND} --build "${build}" --target tobri)
    set(library "${build}/libtobri.so.${VERSION}")
    file(STRINGS "${library}" leaks REGEX "${work_dir_regex}")
    if(leaks)
        list(JOIN leaks "\n  " leaks)
        message(FATAL_ERROR "${library} names where it was built:\n  ${leaks}")
    endif()
    list(APPEND libraries "${library}")
endforeach()

list(GET libraries 0 first)
list(GET libraries 1 second)
file(STRINGS "${first}" debug_info REGEX "^\\.debug_info$")
if(NOT debug_info)
    message(FATAL_ERROR "${first} has no debug information to compare")
endif()
file(SHA256 "${first}" first_hash)
file(SHA256 "${second}" second_hash)
if(NOT first_hash STREQUAL second_hash)
    message(FATAL_ERROR "two builds of one tree differ:\n"
        "  ${first_hash} ${first}\n  ${second_hash} ${second}")
endif()
message(STATUS "both builds: ${first_hash}")
