# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# 64-bit big-endian MIPS with the n64 ABI (mips64) on an x86-64 Debian
# host: Debian's cross compilers, tests run under qemu-mips64.
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(TOBRI_CROSS_TRIPLET mips64-linux-gnuabi64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross-linux-gnu.cmake)
