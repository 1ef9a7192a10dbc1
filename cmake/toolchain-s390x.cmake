# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# IBM Z (s390x), big-endian, on an x86-64 Debian host: Debian's cross
# compilers, tests run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TOBRI_CROSS_TRIPLET s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross-linux-gnu.cmake)
