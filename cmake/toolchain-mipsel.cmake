# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# 32-bit little-endian MIPS with the o32 ABI (mipsel) on an x86-64 Debian
# host: Debian's cross compilers, tests run under qemu-mipsel.
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(TOBRI_CROSS_TRIPLET mipsel-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross-linux-gnu.cmake)
