# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Motorola 68000 family (m68k), big-endian, on an x86-64 Debian host:
# Debian's cross compilers, tests run under qemu-m68k.
set(CMAKE_SYSTEM_PROCESSOR m68k)
set(TOBRI_CROSS_TRIPLET m68k-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross-linux-gnu.cmake)
