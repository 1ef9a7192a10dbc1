# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# 32-bit x86 on an x86-64 Debian host, with GCC's multilib support
# (gcc-12-multilib, g++-12-multilib, which install beside the cross
# compilers). GoogleTest has to be built from source for this
# architecture: the i386 presets set TOBRI_GTEST_FROM_SOURCE.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# The kernel's asm/ headers serve both word sizes from the x86-64
# directory. The metapackage gcc-multilib links them to /usr/include/asm,
# but it conflicts with the cross compilers; searched last, the directory
# fills in only what the 32-bit headers in /usr/include lack.
set(tobri_i386_flags "-m32 -idirafter /usr/include/x86_64-linux-gnu")
set(CMAKE_C_FLAGS_INIT "${tobri_i386_flags}")
set(CMAKE_CXX_FLAGS_INIT "${tobri_i386_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")
