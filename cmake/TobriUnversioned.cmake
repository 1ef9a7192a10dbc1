# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Leaves the references to dlopen, dlsym and dlclose
# (TOBRI_UNVERSIONED_REFERENCES) without a symbol version.
#
# glibc 2.34 moved those functions from libdl into libc, and a reference
# bound to libc.so.6 today gets the version GLIBC_2.34. The library must
# not need that version: it takes whatever definition the loading process
# has. No linker option drops the version from a reference, so the
# library is linked against a stub that defines the three names without
# versions, where the references bind first; patchelf then removes the
# stub from DT_NEEDED. The stub is built with the target's compiler, so
# its symbols are of the kind the target's C library has (function
# descriptors on ELFv1 POWER, say). It is neither installed nor exported.
#
# musl has no symbol versions: there the library is linked as it is.

# tobri_unversioned_dl(target)
function(tobri_unversioned_dl target)
    if(TOBRI_LIBC STREQUAL "musl")
        return()
    endif()
    # patchelf runs on the build machine, whatever the target.
    find_program(TOBRI_PATCHELF patchelf NO_CMAKE_FIND_ROOT_PATH)
    include(TobriPackages)
    if(NOT TOBRI_PATCHELF)
        tobri_package_of(package patchelf)
        message(FATAL_ERROR "patchelf is needed to build libtobri for "
            "glibc and was not found: install it (Debian package ${package}) "
            "or name it with -DTOBRI_PATCHELF=/path/to/patchelf")
    endif()
    tobri_package_listed(patchelf ${TOBRI_PATCHELF} "the post-link step")

    # The stub's definitions: the names are what counts, not the
    # signatures. The version script keeps out what a linker defines
    # itself (gold exports __bss_start, _edata and _end).
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_dl_stub)
    set(source "")
    foreach(name IN LISTS TOBRI_UNVERSIONED_REFERENCES)
        string(APPEND source "void ${name}(void);\nvoid ${name}(void) {}\n")
    endforeach()
    list(JOIN TOBRI_UNVERSIONED_REFERENCES "; " names)
    file(CONFIGURE OUTPUT ${dir}/dl_stub.c CONTENT "${source}")
    file(CONFIGURE OUTPUT ${dir}/dl_stub.map
        CONTENT "{ global: ${names}; local: *; };\n")

    set(stub ${target}_dl_stub)
    add_library(${stub} SHARED ${dir}/dl_stub.c)
    target_link_options(${stub} PRIVATE -nostdlib
        -Wl,--version-script=${dir}/dl_stub.map)
    set_target_properties(${stub} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${dir}
        LINK_DEPENDS ${dir}/dl_stub.map)

    # After the target's objects, so that --as-needed keeps the stub and
    # the references bind to it before the C library. Named as a file, not
    # as a target, so that the stub stays out of the exported package.
    target_link_libraries(${target} PRIVATE $<TARGET_FILE:${stub}>)
    add_dependencies(${target} ${stub})
    # No run path to the stub's directory: nothing loads the stub.
    set_target_properties(${target} PROPERTIES SKIP_BUILD_RPATH ON)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${TOBRI_PATCHELF} --remove-needed
            $<TARGET_SONAME_FILE_NAME:${stub}> $<TARGET_FILE:${target}>
        COMMENT "Dropping the stub that leaves ${names} unversioned from ${target}'s DT_NEEDED"
        VERBATIM)
endfunction()
