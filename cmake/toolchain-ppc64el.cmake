# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# 64-bit little-endian POWER (ppc64el, ELFv2) on an x86-64 Debian host:
# Debian's cross compilers, tests run under qemu-ppc64le.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(TOBRI_CROSS_TRIPLET powerpc64le-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross-linux-gnu.cmake)
