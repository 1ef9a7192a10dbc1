# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Keeps the source and build directories out of what a target's compiler
# and linker write (debug information, __FILE__, and through them the
# build ID), so that two builds of one commit made in different places give
# the same bytes. Both trees map to ".", as dpkg-buildflags maps a Debian
# build tree. A prefix map of the user's own, in the compiler flags (for
# instance from dpkg-buildflags), is left to do the job alone.
include(CheckCXXCompilerFlag)

function(tobri_reproducible target)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    set(flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS_${config}} ${CMAKE_CXX_FLAGS_${config}}")
    if(flags MATCHES "-f(file|debug|macro)-prefix-map=")
        return()
    endif()
    check_cxx_compiler_flag(-ffile-prefix-map=/a=. TOBRI_HAVE_FILE_PREFIX_MAP)
    if(NOT TOBRI_HAVE_FILE_PREFIX_MAP)
        return()
    endif()
    # The compiler takes the last map that matches, so the build trees,
    # often inside the source tree, come last. Ninja compiles in the top
    # build directory, Make in the project's own.
    set(maps -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
        -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
    if(NOT PROJECT_BINARY_DIR STREQUAL CMAKE_BINARY_DIR)
        list(APPEND maps -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
    endif()
    target_compile_options(${target} PRIVATE ${maps})
    # For link-time optimisation, which compiles again at the link.
    target_link_options(${target} PRIVATE ${maps})
endfunction()
