# SPDX-License-Identifier: MIT
# Builds libtobri for musl on x86-64, with Debian's musl-tools and
# musl-dev:
#
#   cmake -S . -B build/musl --toolchain cmake/toolchain-musl.cmake
#
# C goes through musl-gcc. musl-gcc compiles C only; C++ is compiled by
# g++ with the same specs file, which puts musl's headers and GCC's own
# (stddef.h and the like) in place of every other system header, the C++
# library's included: the library includes C headers only. There is no
# C++ library for musl, so a C++ program links without one (-nodefaultlibs,
# then the C library and GCC's static support library); the library
# itself is linked as C and needs musl's libc.so alone.
#
# The programs run on the build machine (musl's loader is
# /lib/ld-musl-x86_64.so.1), but the build machine's tools cannot be built
# with these compilers: the target counts as another system, and the
# post-link tool is built as for a cross build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# gcc, unlike g++, links no C++ library: musl-gcc compiles C++ as well.
set(CMAKE_C_COMPILER musl-gcc)
set(CMAKE_CXX_COMPILER musl-gcc)

# Only musl's own files: no library or package of the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/lib/x86_64-linux-musl /usr/include/x86_64-linux-musl)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(TOBRI_LIBC musl CACHE STRING "The target's C library: glibc or musl")
