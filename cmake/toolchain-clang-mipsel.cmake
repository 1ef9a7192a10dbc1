# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# clang 14 for 32-bit little-endian MIPS with the o32 ABI (mipsel) on an
# x86-64 Debian host, tests run under qemu-mipsel.
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(TOBRI_CROSS_TRIPLET mipsel-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-clang-cross-linux-gnu.cmake)
