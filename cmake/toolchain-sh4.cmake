# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# SuperH SH-4 (sh4), little-endian, on an x86-64 Debian host: Debian's
# cross compilers. qemu-sh4 cannot run its programs here: the library is
# built and its ELF records checked.
set(CMAKE_SYSTEM_PROCESSOR sh4)
set(TOBRI_CROSS_TRIPLET sh4-linux-gnu)
set(TOBRI_CROSS_QEMU "")
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross-linux-gnu.cmake)
