# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# 64-bit Alpha on an x86-64 Debian host: Debian's cross compilers, tests
# run under qemu-alpha. The C library is libc.so.6.1 there (package
# libc6.1).
set(CMAKE_SYSTEM_PROCESSOR alpha)
set(TOBRI_CROSS_TRIPLET alpha-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross-linux-gnu.cmake)
