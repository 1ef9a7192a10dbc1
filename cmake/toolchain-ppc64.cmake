# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# 64-bit big-endian POWER (ppc64, ELFv1: a function's address is that of
# its descriptor) on an x86-64 Debian host: Debian's cross compilers,
# tests run under qemu-ppc64.
set(CMAKE_SYSTEM_PROCESSOR ppc64)
set(TOBRI_CROSS_TRIPLET powerpc64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross-linux-gnu.cmake)
