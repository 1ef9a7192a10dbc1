# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# clang 14 for 32-bit big-endian POWER (powerpc) on an x86-64 Debian host,
# tests run under qemu-ppc. clang looks for the 32-bit start files and
# libraries in the lib32 directory of a 64-bit compiler's multilib;
# Debian's cross libraries are in /usr/powerpc-linux-gnu/lib.
# -msecure-plt: GCC's PLT, a table of addresses, in place of clang's code
# in .bss, which makes every program's data segment writable and
# executable (the library asks for it itself, cmake/TobriFrame.cmake).
set(CMAKE_SYSTEM_PROCESSOR ppc)
set(TOBRI_CROSS_TRIPLET powerpc-linux-gnu)
set(tobri_clang_ppc_libs "-B/usr/${TOBRI_CROSS_TRIPLET}/lib -L/usr/${TOBRI_CROSS_TRIPLET}/lib")
set(CMAKE_C_FLAGS_INIT -msecure-plt)
set(CMAKE_CXX_FLAGS_INIT -msecure-plt)
set(CMAKE_EXE_LINKER_FLAGS_INIT "${tobri_clang_ppc_libs}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${tobri_clang_ppc_libs}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${tobri_clang_ppc_libs}")
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-clang-cross-linux-gnu.cmake)
