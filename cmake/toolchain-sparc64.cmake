# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# 64-bit SPARC (sparc64), big-endian, on an x86-64 Debian host: Debian's
# cross compilers, tests run under qemu-sparc64. Its ABI makes the data
# segment executable.
set(CMAKE_SYSTEM_PROCESSOR sparc64)
set(TOBRI_CROSS_TRIPLET sparc64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross-linux-gnu.cmake)
