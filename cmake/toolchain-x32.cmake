# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# x86-64 with 32-bit pointers (x32) on an x86-64 Debian host: Debian's
# cross compilers. qemu-user has no x32 mode, and the kernel may have
# none: the library is built and its ELF records checked.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOBRI_CROSS_TRIPLET x86_64-linux-gnux32)
set(TOBRI_CROSS_QEMU "")
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross-linux-gnu.cmake)
