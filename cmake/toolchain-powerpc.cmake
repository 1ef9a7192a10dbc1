# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# 32-bit big-endian POWER (powerpc) on an x86-64 Debian host: Debian's
# cross compilers, tests run under qemu-ppc.
set(CMAKE_SYSTEM_PROCESSOR ppc)
set(TOBRI_CROSS_TRIPLET powerpc-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross-linux-gnu.cmake)
