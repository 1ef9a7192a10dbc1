#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# makepkg with packaging/arch/PKGBUILD on the release tarball, as an Arch
# builder runs it: as an unprivileged user, with Arch's makepkg.conf (its
# CFLAGS, CXXFLAGS and LDFLAGS, lto and debug), with none of Debian's
# tools on the PATH or where CMake looks beyond it, the whole suite in
# check().
#
#   arch.sh WORK_DIR SOURCE_DIR BUILD_DIR VERSION JOBS
set -euo pipefail
export LC_ALL=C
work=$1 source_dir=$2 build_dir=$3 version=$4 jobs=$5

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

rm -rf "${work:?}" && mkdir -p "$work/pkg" "$work/home"
dist "$build_dir"
cp "$tarball" "$work/pkg/"
# The PKGBUILD as its maintainer brings it to the tarball: a snapshot's
# name as pkgver, the tarball's checksum (updpkgsums).
sum=$(cut -d' ' -f1 "$tarball.sha256")
sed -e "s/^pkgver=.*/pkgver=$dist_version/" -e "s/^sha256sums=.*/sha256sums=('$sum')/" \
    "$source_dir/packaging/arch/PKGBUILD" >"$work/pkg/PKGBUILD"

# Arch's flags, from the arch-de preset (cmake/presets/matrix.json), less
# what makepkg adds itself for its lto and debug options.
flags() {
    python3 -c 'import json, sys
env = next(p for p in json.load(open(sys.argv[1]))["configurePresets"]
           if p["name"] == "arch-de")["environment"]
print(" ".join(f for f in env[sys.argv[2]].split() if f not in ("-g", "-flto=auto")))' \
        "$source_dir/cmake/presets/matrix.json" "$1"
}
cflags=$(flags CFLAGS) cxxflags=$(flags CXXFLAGS) ldflags=$(flags LDFLAGS)
[[ -n $cflags && -n $ldflags ]] || fail "no Arch flags in the arch-de preset"
cat >"$work/makepkg.conf" <<CONF
CARCH="x86_64"
CHOST="x86_64-pc-linux-gnu"
CFLAGS="$cflags"
CXXFLAGS="$cxxflags"
LDFLAGS="$ldflags"
LTOFLAGS="-flto=auto"
MAKEFLAGS="-j$jobs"
DEBUG_CFLAGS="-g"
DEBUG_CXXFLAGS="-g"
BUILDENV=(!distcc color !ccache check !sign)
OPTIONS=(strip docs !libtool !staticlibs emptydirs zipman purge debug lto)
INTEGRITY_CHECK=(sha256)
STRIP_BINARIES="--strip-all"
STRIP_SHARED="--strip-unneeded"
STRIP_STATIC="--strip-debug"
MAN_DIRS=({usr{,/local}{,/share},opt/*}/{man,info})
DOC_DIRS=(usr/{,local/}{,share/}{doc,gtk-doc} opt/*/{doc,gtk-doc})
PURGE_TARGETS=(usr/{,share}/info/dir .packlist *.pod)
DBGSRCDIR="/usr/src/debug"
COMPRESSZST=(zstd -c -T0 -)
PKGEXT='.pkg.tar.zst'
SRCEXT='.src.tar.gz'
CONF

# makepkg refuses to run as root: as root, the build is nobody's.
run_as=()
if ((EUID == 0)); then
    chown -R nobody:nogroup "$work"
    run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
# without-debian.sh hides Debian's programs on the PATH and where CMake
# looks beyond it (/usr/bin and the like), as on an Arch builder; the PATH
# is the system's, not the caller's.
(cd "$work/pkg" && "$here/without-debian.sh" "${run_as[@]}" \
    env -i HOME="$work/home" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C \
    MAKEPKG_CONF="$work/makepkg.conf" CTEST_PARALLEL_LEVEL="$jobs" \
    makepkg --nodeps --noconfirm --nocolor) >"$work/log" 2>&1 || {
    tail -80 "$work/log"
    fail "makepkg failed (log: $work/log)"
}
grep -qF -- "-- The target's Debian architecture: unknown (no dpkg-architecture" "$work/log" ||
    fail "the build found dpkg-architecture, which an Arch builder lacks (log: $work/log)"
grep -q '^100% tests passed, 0 tests failed out of [1-9]' "$work/log" ||
    fail "check() ran no whole suite (log: $work/log)"

# The flags that the build took from makepkg: makepkg.conf's, with -g of
# the debug option and -flto=auto of the lto option.
cache=$work/pkg/src/build/CMakeCache.txt
for check in "CMAKE_C_FLAGS|$cflags -g -flto=auto" "CMAKE_CXX_FLAGS|$cxxflags -g -flto=auto" \
    "CMAKE_SHARED_LINKER_FLAGS|$ldflags -flto=auto"; do
    IFS='|' read -r var wanted <<<"$check"
    got=$(sed -n "s/^$var:STRING=//p" "$cache")
    for flag in $wanted; do
        [[ " $got " == *" $flag "* ]] || fail "the build's $var lacks $flag: $got"
    done
done

# What the package holds: the library, the header, tobri.pc, the CMake
# package, the manual, the licence where Arch keeps it; nothing else (no
# licence in a doc directory: the Licence component is not installed).
package=$work/pkg/libtobri-$dist_version-1-x86_64.pkg.tar.zst
[[ -f $package ]] || fail "makepkg made no $package: $(ls "$work/pkg")"
[[ -f $work/pkg/libtobri-debug-$dist_version-1-x86_64.pkg.tar.zst ]] ||
    fail "no debug package: $(ls "$work/pkg")"
files=$(tar -t --zstd -f "$package" | grep -v '/$' | grep -v '^\.' | sort)
wanted="usr/include/tobri.h
usr/lib/cmake/tobri/tobriConfig.cmake
usr/lib/cmake/tobri/tobriConfigVersion.cmake
usr/lib/cmake/tobri/tobriTargets-none.cmake
usr/lib/cmake/tobri/tobriTargets.cmake
usr/lib/libtobri.so
usr/lib/libtobri.so.1
usr/lib/libtobri.so.$version
usr/lib/pkgconfig/tobri.pc"
for page in "$source_dir"/man/*.3; do
    wanted+=$'\n'"usr/share/man/man3/${page##*/}.gz"
done
wanted+=$'\n'"usr/share/licenses/libtobri/LICENSE"
wanted=$(sort <<<"$wanted")
[[ $files == "$wanted" ]] ||
    fail "the package holds other files than it should: $(diff <(echo "$wanted") <(echo "$files") | grep '^[<>]' | tr '\n' ' ')"
# The library as makepkg.conf builds it: bound now, with relative
# relocations packed, stripped of its debug information (in the debug
# package instead), and from the tarball's commit.
root=$work/root
mkdir -p "$root" && tar -x --zstd -C "$root" -f "$package"
lib=$root/usr/lib/libtobri.so.$version
readelf -d "$lib" | grep -q 'FLAGS.*NOW' || fail "the library was linked without LDFLAGS ($ldflags)"
readelf -d "$lib" | grep -q '(RELR)' || fail "the library has no DT_RELR (-z pack-relative-relocs)"
if readelf -S "$lib" | grep -q '\.debug_info'; then
    fail "the library keeps its debug information"
fi
grep -qxF "Version: $dist_version" "$root/usr/lib/pkgconfig/tobri.pc" ||
    fail "tobri.pc has $(grep '^Version:' "$root/usr/lib/pkgconfig/tobri.pc"), not $dist_version"
grep -qx 'options = lto' <(tar -xO --zstd -f "$package" .BUILDINFO) ||
    fail ".BUILDINFO records no lto option"
echo "makepkg: ${package##*/} and its debug package; check() ran the suite; Arch's flags, lto, debug"
