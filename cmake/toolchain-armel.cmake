# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# 32-bit Arm with the soft-float ABI (armel, ARMv5TE) on an x86-64 Debian
# host: Debian's cross compilers, tests run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(TOBRI_CROSS_TRIPLET arm-linux-gnueabi)
set(TOBRI_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross-linux-gnu.cmake)
