# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Any Debian port, cross-built on an x86-64 Debian host with Debian's
# versioned cross compilers (gcc-12-<triplet>, g++-12-<triplet>, which
# install beside gcc-12-multilib). The preset names the port in cache
# variables:
#
#   TOBRI_CROSS_TRIPLET   the GNU triplet (aarch64-linux-gnu)
#   TOBRI_CROSS_EMULATOR  the qemu-user program that runs the target's
#                         programs on its libraries below /usr/<triplet>;
#                         empty where nothing here can run them
#   TOBRI_CROSS_FLAGS     compile flags the target needs, if any
#   TOBRI_CROSS_LINKER_FLAGS  link flags the target needs, if any
#
# GoogleTest has to be built from source for the target: the presets set
# TOBRI_GTEST_FROM_SOURCE. toolchain-clang-cross.cmake includes this for
# what does not depend on the compiler.
if(NOT TOBRI_CROSS_TRIPLET)
    message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: set TOBRI_CROSS_TRIPLET "
        "(and TOBRI_CROSS_EMULATOR), as the cross presets do")
endif()
# try_compile's projects read this file again, with these.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOBRI_CROSS_TRIPLET
    TOBRI_CROSS_EMULATOR TOBRI_CROSS_FLAGS TOBRI_CROSS_LINKER_FLAGS)
list(REMOVE_DUPLICATES CMAKE_TRY_COMPILE_PLATFORM_VARIABLES)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${TOBRI_CROSS_TRIPLET}")
set(CMAKE_LIBRARY_ARCHITECTURE ${TOBRI_CROSS_TRIPLET})

# A missing compiler or emulator is named with the packages of the port's
# line of cmake/packages.d, the one that holds Debian's cross GCC for it.
include(${CMAKE_CURRENT_LIST_DIR}/TobriPackages.cmake)
function(tobri_cross_needs what)
    string(REPLACE "_" "-" gcc_package "gcc-12-${TOBRI_CROSS_TRIPLET}")
    tobri_package_line(packages ${gcc_package})
    tobri_package_of(more ${what})
    list(APPEND packages ${more})
    if(NOT packages)
        set(packages "${gcc_package} (no line of cmake/packages.d names it)")
    endif()
    list(JOIN packages " " packages)
    message(FATAL_ERROR "${what}, for ${TOBRI_CROSS_TRIPLET}, is missing: "
        "install it with\n  apt-get install ${packages}")
endfunction()

# The port's line must be there for a fresh machine to have it.
string(REPLACE "_" "-" tobri_cross_gcc "gcc-12-${TOBRI_CROSS_TRIPLET}")
tobri_package_line(tobri_cross_line ${tobri_cross_gcc})
if(NOT tobri_cross_line AND EXISTS ${TOBRI_PACKAGES_DIR})
    set_property(GLOBAL APPEND PROPERTY TOBRI_UNLISTED
        "  ${tobri_cross_gcc} and the rest of the ${TOBRI_CROSS_TRIPLET} port")
endif()

if(NOT DEFINED TOBRI_CROSS_C_COMPILER)
    set(TOBRI_CROSS_C_COMPILER ${TOBRI_CROSS_TRIPLET}-gcc-12)
    set(TOBRI_CROSS_CXX_COMPILER ${TOBRI_CROSS_TRIPLET}-g++-12)
endif()
foreach(lang C CXX)
    find_program(tobri_cross_${lang} ${TOBRI_CROSS_${lang}_COMPILER})
    if(NOT tobri_cross_${lang})
        tobri_cross_needs(${TOBRI_CROSS_${lang}_COMPILER})
    endif()
    set(CMAKE_${lang}_COMPILER ${TOBRI_CROSS_${lang}_COMPILER})
    set(CMAKE_${lang}_FLAGS_INIT "${TOBRI_CROSS_FLAGS}")
endforeach()
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "${TOBRI_CROSS_LINKER_FLAGS}")
endforeach()

# The target's loader and libraries live below /usr/<triplet>.
if(TOBRI_CROSS_EMULATOR)
    find_program(tobri_cross_emulator ${TOBRI_CROSS_EMULATOR})
    if(NOT tobri_cross_emulator)
        tobri_cross_needs(${TOBRI_CROSS_EMULATOR})
    endif()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TOBRI_CROSS_EMULATOR}
        -L /usr/${TOBRI_CROSS_TRIPLET})
endif()
