#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# rpmbuild -ba with packaging/libtobri.spec on the release tarball, as a
# Fedora builder runs it: without any of Debian's programs (dpkg*, apt*,
# dh*, lintian, ...: without-debian.sh), the distribution's linker flags
# given, the whole suite in %check, which requires every test tool.
#
#   rpm.sh WORK_DIR SOURCE_DIR BUILD_DIR VERSION JOBS
set -euo pipefail
export LC_ALL=C
work=$1 source_dir=$2 build_dir=$3 version=$4 jobs=$5

source "$(dirname "$0")/common.sh"

rm -rf "${work:?}" && mkdir -p "$work/SOURCES"
dist "$build_dir"
cp "$tarball" "$work/SOURCES/"
# libtobri.spec as its packager brings it to the tarball: a snapshot's name as
# its Version.
sed "s/^Version:.*/Version:        $dist_version/" "$source_dir/packaging/libtobri.spec" >"$work/libtobri.spec"

# Fedora's linker flags (redhat-rpm-config), which Debian's rpm leaves
# empty: every program and library the build links must carry them.
ldflags="-Wl,-z,relro -Wl,--as-needed -Wl,-z,now"
# On Debian the build dependencies are Debian packages, which rpm's
# database does not know: --nodeps.
# --noclean keeps the build tree, whose programs are looked at below.
# Debian's programs are hidden (without-debian.sh), as on a Fedora builder.
RPM_BUILD_NCPUS=$jobs "$(dirname "$0")/without-debian.sh" rpmbuild -ba --nodeps --noclean \
    --define "_topdir $work" --define "build_ldflags $ldflags" \
    "$work/libtobri.spec" >"$work/log" 2>&1 || {
    tail -80 "$work/log"
    fail "rpmbuild failed (log: $work/log)"
}
grep -q '^100% tests passed, 0 tests failed out of [1-9]' "$work/log" ||
    fail "%check ran no whole suite (log: $work/log)"

# What the packages hold: the library in lib64, the licence and the
# documents, nothing in a Debian path; a debuginfo package.
rpms=("$work"/RPMS/*/libtobri-"$dist_version"-*.rpm "$work"/RPMS/*/libtobri-devel-*.rpm)
files=$(rpm -qlp "${rpms[@]}")
for file in /usr/lib64/libtobri.so.1 "/usr/lib64/libtobri.so.$version" \
    '/usr/share/licenses/libtobri[^/]*/LICENSE' '/usr/share/doc/libtobri[^/]*/README.md' \
    /usr/lib64/pkgconfig/tobri.pc /usr/lib64/cmake/tobri/tobriConfig.cmake /usr/include/tobri.h; do
    grep -qxE "${file//./\\.}" <<<"$files" || fail "the packages hold no $file"
done
if grep -E '/share/doc/tobri|/usr/lib/' <<<"$files"; then
    fail "Debian paths or a libdir other than lib64 in the packages"
fi
ls "$work"/RPMS/*/libtobri-debuginfo-*.rpm >/dev/null 2>&1 ||
    fail "no debuginfo package: $(ls "$work"/RPMS/*)"
ls "$work"/SRPMS/libtobri-"$dist_version"-1*.src.rpm >/dev/null || fail "no source package"
release=$(rpm -qp --qf '%{RELEASE}' "${rpms[0]}")
# The linker flags on everything linked: the library, a test program and
# the example plugin, each bound now.
tree=$work/BUILD/libtobri-$dist_version/build
for elf in "$tree/libtobri.so.$version" "$tree/tests/tobri_load_unload" \
    "$tree/examples/echo_args.so"; do
    [[ -f $elf ]] || fail "no $elf to look at"
    readelf -d "$elf" | grep -q 'FLAGS.*NOW' || fail "$elf was linked without LDFLAGS ($ldflags)"
done
echo "rpmbuild: ${rpms[*]##*/} (release ${release:-?}); %check ran the suite; LDFLAGS on every link"
