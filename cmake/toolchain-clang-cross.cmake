# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Shared part of the clang cross toolchains (toolchain-clang-<arch>.cmake):
# clang 14 for the target TOBRI_CROSS_TRIPLET, named the way CMake names a
# compiler's target (CMAKE_<LANG>_COMPILER_TARGET), on Debian's cross
# libraries and binutils; clang takes the C++ library and the start files
# of the GCC cross compiler of the same triplet. Set TOBRI_CROSS_TRIPLET
# and CMAKE_SYSTEM_PROCESSOR, and TOBRI_CROSS_QEMU where qemu-user's name
# for the CPU is not CMAKE_SYSTEM_PROCESSOR, then include this.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_LIBRARY_ARCHITECTURE ${TOBRI_CROSS_TRIPLET})

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${TOBRI_CROSS_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${TOBRI_CROSS_TRIPLET})

set(tobri_qemu_prefix /usr/${TOBRI_CROSS_TRIPLET})
if(NOT DEFINED TOBRI_CROSS_QEMU)
    set(TOBRI_CROSS_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${TOBRI_CROSS_QEMU} -L ${tobri_qemu_prefix})
