# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# 64-bit little-endian MIPS with the n64 ABI (mips64el) on an x86-64
# Debian host: Debian's cross compilers, tests run under qemu-mips64el.
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(TOBRI_CROSS_TRIPLET mips64el-linux-gnuabi64)
set(TOBRI_CROSS_QEMU qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross-linux-gnu.cmake)
