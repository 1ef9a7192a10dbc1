#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Builds the fuzz targets as OSS-Fuzz and ClusterFuzzLite call this script:
# from the source tree as the working directory, with the compilers in CC
# and CXX, their sanitizer and coverage flags in CFLAGS and CXXFLAGS, the
# engine to link in LIB_FUZZING_ENGINE, scratch space in WORK, and OUT to
# receive each target, the library that they load (through $ORIGIN) and
# each target's <target>_seed_corpus.zip. fuzz/CMakeLists.txt holds the
# build; CMake takes CFLAGS and CXXFLAGS from the environment.
set -euo pipefail
export LC_ALL=C
build=$WORK/tobri-build
rm -rf "$build"
cmake -S . -B "$build" \
    -DCMAKE_BUILD_TYPE= \
    -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
    -DBUILD_TESTING=OFF -DTOBRI_BUILD_EXAMPLES=OFF -DTOBRI_INSTALL=OFF \
    -DTOBRI_BUILD_FUZZ=ON -DTOBRI_FUZZ_ENGINE="$LIB_FUZZING_ENGINE"
cmake --build "$build" --parallel "$(nproc)"
cmake --install "$build" --component fuzz --prefix "$OUT"
