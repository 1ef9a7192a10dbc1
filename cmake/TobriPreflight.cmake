# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Read before the compilers are checked (the presets name it in
# CMAKE_PROJECT_TOP_LEVEL_INCLUDES): a compiler that the build names, or a
# runtime or linker that its flags ask for, found missing is named with its
# Debian package from cmake/packages.d, where CMake's own check would show
# only the compiler's complaint.
include(${CMAKE_CURRENT_LIST_DIR}/TobriPackages.cmake)

function(tobri_preflight_stop what detail)
    tobri_package_of(package "${what}")
    if(package)
        list(JOIN package " " package)
        set(hint "install it with\n  apt-get install ${package}")
    else()
        set(hint "no line of cmake/packages.d brings it")
    endif()
    message(FATAL_ERROR "${what} is missing: ${hint}\n${detail}")
endfunction()

# The compilers, as CMake will take them: the cache, else CC and CXX.
set(tobri_preflight_cxx "")
foreach(lang C CXX)
    set(compiler "${CMAKE_${lang}_COMPILER}")
    if(NOT compiler AND lang STREQUAL "C")
        set(compiler "$ENV{CC}")
    elseif(NOT compiler)
        set(compiler "$ENV{CXX}")
    endif()
    if(compiler)
        find_program(tobri_preflight_found_${lang} NAMES ${compiler} NO_CACHE)
        if(NOT tobri_preflight_found_${lang})
            tobri_preflight_stop(${compiler} "")
        endif()
    endif()
    if(lang STREQUAL "CXX")
        set(tobri_preflight_cxx "${compiler}")
    endif()
endforeach()

# A native build's flags: a program links with them, and starts. The
# program needs no C++ library, as the library needs none: musl has none.
if(NOT CMAKE_TOOLCHAIN_FILE)
    if(NOT tobri_preflight_cxx)
        set(tobri_preflight_cxx c++)
    endif()
    separate_arguments(flags UNIX_COMMAND "$ENV{CXXFLAGS} ${CMAKE_CXX_FLAGS} $ENV{LDFLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
    set(dir ${CMAKE_BINARY_DIR}/CMakeFiles/tobri_preflight)
    file(MAKE_DIRECTORY ${dir})
    file(WRITE ${dir}/probe.cpp "int main() { return 0; }\n")
    execute_process(COMMAND ${tobri_preflight_cxx} ${flags} ${dir}/probe.cpp -o ${dir}/probe
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        # What the linker could not find, by the name a list brings it by.
        if(out MATCHES "cannot find -l([^ \n:]+)")
            tobri_preflight_stop(lib${CMAKE_MATCH_1} "${out}")
        elseif(out MATCHES "cannot find (lib[^ \n:]+)")
            tobri_preflight_stop(${CMAKE_MATCH_1} "${out}")
        elseif(out MATCHES "invalid linker name in argument '-fuse-ld=([^']+)'")
            tobri_preflight_stop(ld.${CMAKE_MATCH_1} "${out}")
        endif()
        message(FATAL_ERROR "${tobri_preflight_cxx} ${flags} cannot build a "
            "program:\n${out}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${dir}/probe RESULT_VARIABLE rc
        OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        # A sanitizer's runtime that will not start usually meets a kernel
        # whose address randomisation is wider than it knows.
        message(FATAL_ERROR "a program built with ${flags} does not start "
            "(${rc}):\n${out}\n(for ThreadSanitizer, try sysctl "
            "vm.mmap_rnd_bits=28)")
    endif()
endif()
