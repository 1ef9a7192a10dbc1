# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# 32-bit Arm with the hard-float ABI (armhf) on an x86-64 Debian host:
# Debian's cross compilers, tests run under qemu-arm. Plain char is
# unsigned there.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(TOBRI_CROSS_TRIPLET arm-linux-gnueabihf)
set(TOBRI_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross-linux-gnu.cmake)
