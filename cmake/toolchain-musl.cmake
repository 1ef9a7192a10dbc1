# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Builds libtobri for musl on x86-64, with Debian's musl-tools and
# musl-dev:
#
#   cmake -B build/musl -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-musl.cmake
#
# or, as a native build, CC=musl-gcc CXX=musl-gcc cmake -B build/musl. The
# build learns the C library from the compilers (cmake/TobriTarget.cmake).
#
# musl-gcc (gcc with musl's specs file) compiles the C and the C++
# sources. The specs put musl's headers and GCC's own (stddef.h and the
# like) in place of every other system header, those of the C++ library
# included: the library includes C headers only. The gcc driver, unlike
# g++, links no C++ library, and musl has none; so the library, linked as
# C, needs musl's libc.so alone.
#
# The programs run on the build machine (musl's loader is
# /lib/ld-musl-x86_64.so.1), but the build machine's tools cannot be built
# with this compiler: the target counts as a system of its own, and the
# post-link tool is built as in a cross build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER musl-gcc)
set(CMAKE_CXX_COMPILER musl-gcc)

