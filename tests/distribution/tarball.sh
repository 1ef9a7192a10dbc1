#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The release tarball as the dist target makes it, and the suite from it
# as meson dist and make distcheck run it, one step a CTest test
# (tests/distribution/CMakeLists.txt):
#
#   tarball.sh STEP WORK_DIR SOURCE_DIR BUILD_DIR JOBS
#
#   archive    cmake --build BUILD_DIR --target dist, checked against its
#              .sha256; unpacked, its top directory libtobri-<name>/ with
#              files 0644 as given; reuse lint on it
#   suite      the default workflow preset in the unpacked tarball
#   install    a plain CMake build and install from it: configure names
#              the tarball's own name (the unpacked tree knows its commit),
#              and so does the installed tobri.pc
#   reprotest  reprotest on a plain CMake build of the library from it
#
# Every step runs under umask 002, where git must not see the repository
# around WORK_DIR (GIT_CEILING_DIRECTORIES): reuse would take its ignore
# list for the whole tree, and the tarball must know its commit by itself.
set -euo pipefail
export LC_ALL=C
step=$1 work=$2 source_dir=$3 build_dir=$4 jobs=$5
umask 002

source "$(dirname "$0")/common.sh"

# The unpacked tarball, once the archive step has made it.
unpacked() {
    dist_version=$(cat "$work/dist-version")
    tree=$work/libtobri-$dist_version
    tarball=$work/libtobri-$dist_version.tar.gz
}

case $step in
archive)
    git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null ||
        fail "$source_dir is no git checkout with a commit: there is no tarball to make"
    rm -rf "${work:?}" && mkdir -p "$work"
    dist "$build_dir"
    cp "$tarball" "$work/"
    echo "$dist_version" >"$work/dist-version"
    export GIT_CEILING_DIRECTORIES=$work
    unpacked
    tar -x -p -z -C "$work" -f "$tarball"
    [[ -d $tree ]] || fail "the tarball has no top directory libtobri-$dist_version/"
    mode=$(stat -c %a "$tree/CMakeLists.txt")
    [[ $mode == 644 ]] || fail "CMakeLists.txt of the tarball is $mode, not 644"
    (cd "$tree" && reuse lint)
    echo "libtobri-$dist_version.tar.gz: $(cut -d' ' -f1 "$build_dir/libtobri-$dist_version.tar.gz.sha256")"
    ;;
suite)
    export GIT_CEILING_DIRECTORIES=$work
    unpacked
    cd "$tree"
    CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs \
        cmake --workflow --preset default
    ;;
install)
    export GIT_CEILING_DIRECTORIES=$work
    unpacked
    rm -rf "$work/install" && mkdir -p "$work/install"
    cmake -S "$tree" -B "$work/install/build" -DBUILD_TESTING=OFF \
        -DCMAKE_INSTALL_PREFIX=/usr >"$work/install/configure.log"
    grep -qxF -- "-- libtobri $dist_version" "$work/install/configure.log" ||
        grep -qF -- "-- libtobri $dist_version: a snapshot" "$work/install/configure.log" || {
        cat "$work/install/configure.log"
        fail "configure of the unpacked tarball does not name it libtobri $dist_version"
    }
    cmake --build "$work/install/build" -j "$jobs" >/dev/null
    DESTDIR=$work/install/staged cmake --install "$work/install/build" >/dev/null
    find "$work/install/staged" -name libtobri.so.1 | grep -q . ||
        fail "the tarball's build installed no libtobri.so.1"
    [[ -f $work/install/staged/usr/include/tobri.h ]] ||
        fail "the tarball's build installed no tobri.h"
    pc=$(find "$work/install/staged" -name tobri.pc)
    grep -qxF "Version: $dist_version" "$pc" ||
        fail "the installed tobri.pc has $(grep '^Version:' "$pc"), not $dist_version"
    echo "libtobri $dist_version configured, built and installed from the tarball"
    ;;
reprotest)
    export GIT_CEILING_DIRECTORIES=$work
    unpacked
    rm -rf "$work/reprotest" && mkdir -p "$work/reprotest/tree"
    tar -x -p -z -C "$work/reprotest/tree" --strip-components=1 -f "$tarball"
    cd "$work/reprotest/tree"
    # The build tree lies inside the source tree, as build/<preset> does,
    # and moves with it.
    reproducible "cmake -S . -B obj -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null && cmake --build obj -j $jobs >/dev/null" \
        "obj/libtobri.so.*.*.*"
    ;;
*)
    fail "unknown step"
    ;;
esac
