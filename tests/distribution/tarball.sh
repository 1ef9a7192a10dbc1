#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The release tarball as a forge makes it, one step a CTest test
# (tests/distribution/CMakeLists.txt):
#
#   tarball.sh STEP WORK_DIR SOURCE_DIR VERSION JOBS
#
#   archive    git archive of HEAD, whose files are 0664 (git's tar.umask),
#              unpacked with the modes it has, as root unpacks it (a
#              checkout under umask 002 looks the same); reuse lint on it
#   suite      the default workflow preset in it
#   source     the source package made from it: reuse lint on it
#              unpacked, and the library built and installed from it
#   reprotest  reprotest on a plain CMake build of the library from it
#
# Every step runs under umask 002, where git must not see the repository
# around WORK_DIR (GIT_CEILING_DIRECTORIES): reuse would take its ignore
# list for the whole tree.
set -euo pipefail
export LC_ALL=C
step=$1 work=$2 source_dir=$3 version=$4 jobs=$5
umask 002
export GIT_CEILING_DIRECTORIES=$work
tree=$work/tree

source "$(dirname "$0")/common.sh"

case $step in
archive)
    git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null ||
        fail "$source_dir is no git checkout with a commit: there is no tarball to make"
    rm -rf "${work:?}" && mkdir -p "$tree"
    git -C "$source_dir" archive --format=tar -o "$work/archive.tar" HEAD
    tar -x -p -C "$tree" -f "$work/archive.tar"
    mode=$(stat -c %a "$tree/CMakeLists.txt")
    [[ $mode == 664 ]] ||
        fail "CMakeLists.txt of the archive is $mode, not 664 as a forge's tarball has it"
    (cd "$tree" && reuse lint)
    ;;
suite)
    cd "$tree"
    CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs \
        cmake --workflow --preset default
    ;;
source)
    rm -rf "$work/source" && mkdir -p "$work/source"
    cmake -S "$tree" -B "$work/source/config" -DBUILD_TESTING=OFF >/dev/null
    cpack --config "$work/source/config/CPackSourceConfig.cmake" -B "$work/source/cpack" >/dev/null
    tar -x -p -z -C "$work/source" -f "$work/source/cpack/libtobri-$version-Source.tar.gz"
    cd "$work/source/libtobri-$version-Source"
    reuse lint
    cmake -S . -B build -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
    cmake --build build -j "$jobs" >/dev/null
    DESTDIR=$work/source/staged cmake --install build >/dev/null
    find "$work/source/staged" -name libtobri.so.1 | grep -q . ||
        fail "the source package's build installed no libtobri.so.1"
    [[ -f $work/source/staged/usr/include/tobri.h ]] ||
        fail "the source package's build installed no tobri.h"
    ;;
reprotest)
    rm -rf "$work/reprotest" && mkdir -p "$work/reprotest"
    mkdir "$work/reprotest/tree"
    tar -x -p -C "$work/reprotest/tree" -f "$work/archive.tar"
    cd "$work/reprotest/tree"
    # The build tree lies inside the source tree, as build/<preset> does,
    # and moves with it.
    reproducible "cmake -S . -B obj -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null && cmake --build obj -j $jobs >/dev/null" \
        "obj/libtobri.so.$version"
    ;;
*)
    fail "unknown step"
    ;;
esac
