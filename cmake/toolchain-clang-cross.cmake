# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# clang 14 for a Debian port, the target named the way CMake names a
# compiler's target (CMAKE_<LANG>_COMPILER_TARGET), on Debian's cross
# libraries and binutils; clang takes the C++ library and the start files
# of the GCC cross compiler of the same triplet. The preset's cache
# variables are those of toolchain-cross.cmake.
set(TOBRI_CROSS_C_COMPILER clang-14)
set(TOBRI_CROSS_CXX_COMPILER clang++-14)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross.cmake)
set(CMAKE_C_COMPILER_TARGET ${TOBRI_CROSS_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${TOBRI_CROSS_TRIPLET})
