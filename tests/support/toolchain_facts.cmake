# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Prints what a cross toolchain file of cmake/ says of its target, one
# "-- key=value" line each, for tests/run-all to check the toolchain with
# before it builds anything:
#
#   cmake -DTOOLCHAIN=cmake/toolchain-<preset>.cmake -P toolchain_facts.cmake
#
# triplet (TOBRI_CROSS_TRIPLET; empty for a file that is no cross
# toolchain), cxx and target (the C++ compiler and the target it is given),
# cxx_flags and exe_linker_flags (the initial flags), emulator
# (CMAKE_CROSSCOMPILING_EMULATOR, empty where nothing here runs the
# target's programs).
cmake_policy(VERSION 3.22)
include(${TOOLCHAIN})
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
message(STATUS "triplet=${TOBRI_CROSS_TRIPLET}")
message(STATUS "cxx=${CMAKE_CXX_COMPILER}")
message(STATUS "target=${CMAKE_CXX_COMPILER_TARGET}")
message(STATUS "cxx_flags=${CMAKE_CXX_FLAGS_INIT}")
message(STATUS "exe_linker_flags=${CMAKE_EXE_LINKER_FLAGS_INIT}")
message(STATUS "emulator=${emulator}")
