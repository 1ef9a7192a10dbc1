# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Shared part of the Debian cross toolchains (toolchain-<arch>.cmake):
# set TOBRI_CROSS_TRIPLET and CMAKE_SYSTEM_PROCESSOR, and TOBRI_CROSS_QEMU
# where qemu-user's name for the CPU is not CMAKE_SYSTEM_PROCESSOR (empty
# where qemu-user cannot run the target's programs), then
# include this. It takes the versioned cross compilers
# (gcc-12-<triplet>, g++-12-<triplet>), which install beside
# gcc-12-multilib, and runs target programs with qemu-user on the
# target's libraries from libc6-dev-<arch>-cross. GoogleTest has to be
# built from source for the target: the presets set TOBRI_GTEST_FROM_SOURCE.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_LIBRARY_ARCHITECTURE ${TOBRI_CROSS_TRIPLET})

set(CMAKE_C_COMPILER ${TOBRI_CROSS_TRIPLET}-gcc-12)
set(CMAKE_CXX_COMPILER ${TOBRI_CROSS_TRIPLET}-g++-12)

# The target's loader and libraries live below /usr/<triplet>.
set(tobri_qemu_prefix /usr/${TOBRI_CROSS_TRIPLET})
if(NOT DEFINED TOBRI_CROSS_QEMU)
    set(TOBRI_CROSS_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR})
endif()
if(TOBRI_CROSS_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TOBRI_CROSS_QEMU} -L ${tobri_qemu_prefix})
endif()
