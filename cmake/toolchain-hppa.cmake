# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# 32-bit PA-RISC (hppa), big-endian, whose stack grows up, on an x86-64
# Debian host: Debian's cross compilers, tests run under qemu-hppa. Its
# ABI makes the data segment executable.
set(CMAKE_SYSTEM_PROCESSOR hppa)
set(TOBRI_CROSS_TRIPLET hppa-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross-linux-gnu.cmake)
