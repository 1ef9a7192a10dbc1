# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# 32-bit big-endian MIPS with the o32 ABI (mips) on an x86-64 Debian
# host: Debian's cross compilers, tests run under qemu-mips.
set(CMAKE_SYSTEM_PROCESSOR mips)
set(TOBRI_CROSS_TRIPLET mips-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross-linux-gnu.cmake)
