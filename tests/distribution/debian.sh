#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The Debian packages as a buildd makes them, from packaging/debian and the
# release tarball, one step a CTest test (tests/distribution/CMakeLists.txt):
#
#   debian.sh STEP WORK_DIR SOURCE_DIR BUILD_DIR VERSION JOBS
#
#   source       the release tarball (the dist target of BUILD_DIR) as
#                libtobri_<version>.orig.tar.gz, packaging/debian as
#                debian/, dpkg-source -b; lintian --pedantic on the .dsc
#   base         a buildd chroot tarball (mmdebstrap --variant=buildd),
#                the testbed of autopkgtest, from this machine's apt
#                sources written one-line
#   build        dpkg-buildpackage with the whole suite in a fresh buildd
#                chroot that has only the declared Build-Depends; then
#                debian/rules clean must give back the unpacked source
#   nocheck      the same with the nocheck profile and option, in a chroot
#                with only the profile's Build-Depends: no test is built
#   cross        the arm64 cross build with the cross and nocheck profiles
#                in a buildd chroot set up as sbuild's cross mode does
#   same         the nocheck build's packages hold what the full build's do
#   blhc         blhc --all on the logs of the full, nocheck and cross builds
#   reuse        reuse lint on the source package as dpkg-source unpacks it
#   rules        the configure arguments of debian/rules: valgrind's tests
#                left out where its Build-Depends leave it out, and only there
#   packages     lintian --pedantic on everything built, and what the
#                packages carry: files, control fields, symbols, tobri.pc
#   autopkgtest  debian/tests against the built packages in the base chroot
#   reprotest    reprotest on the dpkg-buildpackage build (nocheck)
#
# The chroots come from the archive that this machine's apt uses; each
# kind of build keeps its downloaded packages in WORK_DIR/cache-<step>.
# Every tool's output is read in the C locale.
set -euo pipefail
export LC_ALL=C
step=$1 work=$2 source_dir=$3 build_dir=$4 version=$5 jobs=$6

source "$(dirname "$0")/common.sh"

debversion=$(dpkg-parsechangelog -l "$source_dir/packaging/debian/changelog" -S Version)
dsc=libtobri_$debversion.dsc
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
# apt_sources: this machine's apt sources, one-line (sources.list, *.list)
# or deb822 (*.sources), where apt-config says they are (APT_CONFIG): each
# file a source of the chroots, as mmdebstrap takes it, in sources. The
# suite is that of the first source of packages that apt reads.
apt_sources() {
    local list parts file
    eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
    sources=()
    if [[ -f ${list:-} ]] && grep -qv '^[[:space:]]*\(#\|$\)' "$list"; then
        sources+=("$list")
    fi
    for file in "${parts:-/nonexistent}"*.list "${parts:-/nonexistent}"*.sources; do
        if [[ -f $file ]]; then sources+=("$file"); fi
    done
    ((${#sources[@]})) ||
        fail "no apt sources in ${list:-sources.list} or ${parts:-sources.list.d} to build the chroots from"
    # shellcheck disable=SC2016 # apt's own fields
    suite=$(apt-get indextargets --no-release-info --format '$(TARGET_OF) $(RELEASE)' |
        awk '$1 == "deb" { print $2; exit }')
    [[ -n $suite ]] || fail "apt's sources (${sources[*]}) name no suite of packages"
}
apt_sources

# chroot_build NAME [PROFILES]: dpkg-buildpackage of the source package
# in a fresh buildd chroot, into which apt-get build-dep installs the
# Build-Depends for the profiles (a comma-separated list; none: all of
# them); /build, with the build tree, the log and what was made, is copied
# out to WORK_DIR/NAME. The nocheck profile comes with the nocheck option.
# HOST_ARCH, if set, makes it a cross build for that architecture, in a
# chroot set up as sbuild's cross mode does: the build architecture's
# crossbuild-essential and the host's libc6-dev, which dpkg-shlibdeps
# reads. AFTER_BUILD, if set, runs in the source tree after the build.
chroot_build() {
    local name=$1 profiles=${2:-} options="parallel=$jobs" args="" arches=$arch include=()
    if [[ -n $profiles ]]; then
        args=--build-profiles=$profiles
    fi
    if [[ ,$profiles, == *,nocheck,* ]]; then
        options="nocheck $options"
    fi
    if [[ -n ${HOST_ARCH:-} ]]; then
        args+=" -a$HOST_ARCH"
        arches=$arch,$HOST_ARCH
        include=(--include="crossbuild-essential-$HOST_ARCH,libc6-dev:$HOST_ARCH")
    fi
    rm -rf "${work:?}/$name" && mkdir -p "$work/$name" "$work/cache-$name"
    cat >"$work/$name.sh" <<SCRIPT
set -e
cd /build
apt-get build-dep -y -q --no-install-recommends $args ./$dsc >build-dep.log 2>&1 ||
    { cat build-dep.log; exit 1; }
dpkg-source -x $dsc src >/dev/null
cd src
status=0
# As sbuild's log, the build's options first: blhc reads from the
# parallel jobs how far a compile line may come after make's line for it.
echo 'DEB_BUILD_OPTIONS=$options' >/build/build.log
DEB_BUILD_OPTIONS='$options' DEB_BUILD_PROFILES='${profiles//,/ }' \\
    dpkg-buildpackage -us -uc $args >>/build/build.log 2>&1 || status=\$?
echo \$status >/build/status
[ \$status != 0 ] || { ${AFTER_BUILD:-:}; }
SCRIPT
    mmdebstrap --variant=buildd --mode=unshare --quiet --architectures="$arches" "${include[@]}" \
        --setup-hook='mkdir -p "$1"/var/cache/apt/archives' \
        --setup-hook="sync-in '$work/cache-$name' /var/cache/apt/archives" \
        --customize-hook='mkdir -p "$1"/build' \
        --customize-hook="copy-in '$work/$name.sh' '$work/source/$dsc' '$work/source/libtobri_$version.orig.tar.gz' '$work/source/libtobri_$debversion.debian.tar.xz' /build" \
        --customize-hook="chroot \"\$1\" sh /build/$name.sh" \
        --customize-hook="sync-out /var/cache/apt/archives '$work/cache-$name'" \
        --customize-hook="sync-out /build '$work/$name'" \
        "$suite" /dev/null "${sources[@]}" ||
        fail "could not make or enter the chroot"
    if [[ $(cat "$work/$name/status") != 0 ]]; then
        tail -80 "$work/$name/build.log"
        fail "dpkg-buildpackage failed in the chroot (log: $work/$name/build.log)"
    fi
}

lintian_clean() { # lintian_clean FILE...: no tag of any level
    local out
    if ! out=$(lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$@" 2>&1) ||
        grep -q '^[EWIPX]: ' <<<"$out"; then
        echo "$out"
        fail "lintian --pedantic on $*"
    fi
    echo "lintian --pedantic: clean (${*##*/})"
}

case $step in
source)
    rm -rf "${work:?}/source" && mkdir -p "$work/source"
    dist "$build_dir"
    cp "$tarball" "$work/source/libtobri_$version.orig.tar.gz"
    tar -xzf "$work/source/libtobri_$version.orig.tar.gz" -C "$work/source"
    cd "$work/source/libtobri-$dist_version"
    # As a packager starts: the packaging directory copied into the tree.
    cp -r packaging/debian .
    dpkg-source -b . >/dev/null
    cd "$work/source"
    [[ -f $dsc ]] || fail "dpkg-source made no $dsc"
    grep -qx 'Format: 3.0 (quilt)' "$dsc" || fail "$dsc is not 3.0 (quilt)"
    [[ $debversion == "$version-1" ]] || fail "the Debian version is $debversion, not $version-1"
    lintian_clean "$work/source/$dsc"
    ;;
base)
    rm -f "$work/base.tar"
    # From the same archives written as one-line sources.list, as Debian's
    # installer writes it, where the other chroots take this machine's
    # files as they are: both forms are read.
    mkdir -p "$work/one-line/sources.list.d"
    # One line per archive and suite, with its components, in apt's order.
    # shellcheck disable=SC2016 # apt's own fields
    apt-get indextargets --no-release-info --format '$(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT)' |
        awk '$1 != "deb" || seen[$0]++ { next }
            { key = $1 " " $2 " " $3 } !(key in c) { order[n++] = key } { c[key] = c[key] " " $4 }
            END { for (i = 0; i < n; i++) print order[i] c[order[i]] }' >"$work/one-line/sources.list"
    printf 'Dir::Etc::sourcelist "%s";\nDir::Etc::sourceparts "%s";\n' \
        "$work/one-line/sources.list" "$work/one-line/sources.list.d/" >"$work/one-line/apt.conf"
    APT_CONFIG=$work/one-line/apt.conf apt_sources
    echo "base: from ${sources[*]} (suite $suite):"
    cat "$work/one-line/sources.list"
    # With its package lists, which autopkgtest installs the tests' needs from.
    mmdebstrap --variant=buildd --mode=unshare --quiet --skip=cleanup/apt/lists \
        "$suite" "$work/base.tar" "${sources[@]}"
    ;;
build)
    # debian/rules clean after the build gives back the unpacked source.
    AFTER_BUILD="debian/rules clean >/dev/null
cd /build && dpkg-source -x $dsc pristine >/dev/null
diff -r src pristine >clean.diff || true" chroot_build build
    grep -q '^100% tests passed, 0 tests failed out of [1-9]' "$work/build/build.log" ||
        fail "dh_auto_test ran no whole suite (log: $work/build/build.log)"
    if [[ -s $work/build/clean.diff ]]; then
        cat "$work/build/clean.diff"
        fail "debian/rules clean leaves the tree other than dpkg-source unpacked it"
    fi
    if grep '^dpkg-shlibdeps: warning' "$work/build/build.log"; then
        fail "dpkg-shlibdeps warned"
    fi
    ls "$work/build"/*.deb
    ;;
nocheck)
    # What the nocheck build compiled and would test, seen in its tree.
    AFTER_BUILD="{ ctest --test-dir obj-* -N | tail -1
find obj-* -name '*.o' ! -path '*/CMakeFiles/tobri*.dir/*'; } >/build/built-tests" \
        chroot_build nocheck nocheck
    if [[ $(cat "$work/nocheck/built-tests") != "Total Tests: 0" ]]; then
        cat "$work/nocheck/built-tests"
        fail "the nocheck build built or registered tests"
    fi
    ls "$work/nocheck"/*.deb
    ;;
cross)
    cross=arm64
    [[ $arch != "$cross" ]] || cross=amd64
    HOST_ARCH=$cross chroot_build cross cross,nocheck
    runtime=$work/cross/libtobri1_${debversion}_$cross.deb
    [[ -f $runtime ]] || fail "the cross build made no $runtime"
    if grep '^dpkg-shlibdeps: warning' "$work/cross/build.log"; then
        fail "dpkg-shlibdeps warned"
    fi
    # The library for the target, and its libc6 version from the
    # target's C library.
    root=$work/cross/root
    rm -rf "$root" && dpkg-deb -x "$runtime" "$root"
    lib=$(find "$root" -name 'libtobri.so.1.*')
    wanted=$(dpkg-architecture -A"$cross" -qDEB_TARGET_GNU_CPU)
    machine=$(readelf -h "$lib" | sed -n 's/^ *Machine: *//p')
    depends=$(dpkg-deb -f "$runtime" Depends)
    echo "${lib#"$root"}: $machine; Depends: $depends"
    [[ $(dpkg-deb -f "$runtime" Architecture) == "$cross" ]] ||
        fail "$runtime is not for $cross"
    [[ ${machine,,} == "${wanted,,}"* || ($wanted == x86_64 && $machine == *X86-64) ]] ||
        fail "the library is for $machine, not $wanted"
    [[ $depends == *"libc6 (>= "* ]] || fail "$runtime: Depends: $depends names no libc6 version"
    ;;
blhc)
    # Every compiler and linker line of the builds with Debian's flags.
    for name in build nocheck cross; do
        log=$work/$name/build.log
        status=0
        out=$(blhc --all "$log" 2>&1) || status=$?
        if [[ -n $out || $status != 0 ]]; then
            echo "$out"
            fail "blhc --all on $log (exit $status)"
        fi
        echo "blhc --all: silent on $name/build.log"
    done
    ;;
reuse)
    rm -rf "${work:?}/reuse" && mkdir -p "$work/reuse"
    dpkg-source -x "$work/source/$dsc" "$work/reuse/src" >/dev/null
    cd "$work/reuse/src"
    [[ -d debian ]] || fail "the unpacked source has no debian/"
    # Not in a git repository around WORK_DIR, whose ignore list reuse
    # would take.
    GIT_CEILING_DIRECTORIES=$work/reuse reuse lint || fail "reuse lint in the unpacked source package"
    ;;
rules)
    rm -rf "${work:?}/rules" && mkdir -p "$work/rules"
    dpkg-source -x "$work/source/$dsc" "$work/rules/src" >/dev/null
    cd "$work/rules/src"
    # What dpkg makes of valgrind's Build-Depends on each architecture, and
    # what debian/rules gives configure there; armel has no valgrind.
    for host in "$arch" armel; do
        # shellcheck disable=SC2016 # Perl's variables
        wanted=$(HOST=$host perl -MDpkg::Deps -MDpkg::Control::Info -e '
            my $bd = Dpkg::Control::Info->new("debian/control")->get_source->{"Build-Depends"};
            my $deps = deps_parse($bd, build_dep => 1, reduce_arch => 1, host_arch => $ENV{HOST});
            print deps_concat($deps) =~ /\bvalgrind\b/ ? "with" : "without"')
        configure=$(DEB_HOST_ARCH=$host make -s -n -f debian/rules override_dh_auto_configure)
        echo "$host: $wanted valgrind; $configure"
        left_out=without
        [[ $configure != *-DTOBRI_WITH_VALGRIND=OFF* ]] || left_out=with
        [[ $wanted != "$left_out" ]] ||
            fail "on $host, debian/rules configures with '$configure', valgrind being a Build-Depends $wanted"
    done
    [[ $(DEB_BUILD_OPTIONS=nocheck make -s -n -f debian/rules override_dh_auto_configure) == *-DBUILD_TESTING=OFF ]] ||
        fail "debian/rules under nocheck does not configure the library alone"
    ;;
same)
    # The packages' files, with their modes, owners and times, the same bytes.
    for package in libtobri1 libtobri-dev; do
        deb=${package}_${debversion}_$arch.deb
        a=$(dpkg-deb --fsys-tarfile "$work/build/$deb" | sha256sum)
        b=$(dpkg-deb --fsys-tarfile "$work/nocheck/$deb" | sha256sum)
        [[ $a == "$b" ]] || fail "$deb of the nocheck build differs from the full build's"
        echo "$deb: the same files with and without nocheck"
    done
    ;;
packages)
    cd "$work/build"
    lintian_clean "$work/build/libtobri_${debversion}_$arch.changes"
    runtime=libtobri1_${debversion}_$arch.deb dev=libtobri-dev_${debversion}_$arch.deb
    problems=()
    field() { dpkg-deb -f "$1" "$2"; }
    # libc6 from the version at which the C library defines dlopen, which
    # the library refers to without a version (cmake/TobriLibcDepends.cmake).
    dlopen=$(objdump -T "$(gcc -print-file-name=libc.so.6)" |
        awk '$NF == "dlopen" && $(NF - 1) ~ /^GLIBC_/ { sub(/^GLIBC_/, "", $(NF - 1)); print $(NF - 1) }')
    [[ -n $dlopen ]] || fail "the C library defines no versioned dlopen"
    for check in "$runtime|Multi-Arch|same" "$dev|Multi-Arch|same" \
        "$runtime|Depends|libc6 (>= $dlopen)" "$runtime|Section|libs" \
        "$dev|Section|libdevel" "$dev|Depends|libtobri1 (= $debversion)"; do
        IFS='|' read -r deb name wanted <<<"$check"
        value=$(field "$deb" "$name")
        [[ $value == "$wanted" ]] || problems+=("$deb: $name is '$value', not '$wanted'")
    done
    # The symbols file as shipped: packaging/debian's, every export.
    shipped=$(dpkg-deb --info "$runtime" symbols)
    [[ $shipped == "$(cat "$source_dir/packaging/debian/libtobri1.symbols")" ]] ||
        problems+=("$runtime: the symbols file is not packaging/debian/libtobri1.symbols: $shipped")
    [[ $(dpkg-deb --info "$runtime" shlibs) == "libtobri 1 libtobri1 (>= $version)" ]] ||
        problems+=("$runtime: shlibs is '$(dpkg-deb --info "$runtime" shlibs)'")
    dpkg-deb --info "$runtime" triggers | grep -qx 'activate-noawait ldconfig' ||
        problems+=("$runtime: no ldconfig trigger")
    # What each package holds, directories aside.
    lib=usr/lib/$multiarch
    # Read, with expect_dev, through the name expect_$package below.
    # shellcheck disable=SC2034
    expect_runtime="$lib/libtobri.so.1 $lib/libtobri.so.$version
        usr/share/doc/libtobri1/changelog.Debian.gz usr/share/doc/libtobri1/changelog.gz
        usr/share/doc/libtobri1/copyright"
    expect_dev="usr/include/tobri.h $lib/libtobri.so $lib/pkgconfig/tobri.pc
        $lib/cmake/tobri/tobriConfig.cmake $lib/cmake/tobri/tobriConfigVersion.cmake
        $lib/cmake/tobri/tobriTargets.cmake $lib/cmake/tobri/tobriTargets-none.cmake
        usr/share/doc/libtobri-dev/changelog.Debian.gz usr/share/doc/libtobri-dev/changelog.gz
        usr/share/doc/libtobri-dev/copyright"
    while read -r file; do
        expect_dev+=" usr/share/doc/libtobri-dev/examples/${file##*/}"
    done <"$source_dir/packaging/debian/libtobri-dev.examples"
    for page in "$source_dir"/man/*.3; do
        expect_dev+=" usr/share/man/man3/${page##*/}.gz"
    done
    # Every entry root's, with Debian's modes, dated with the Debian
    # changelog's entry (dpkg-buildpackage's SOURCE_DATE_EPOCH).
    dated=$(TZ=UTC date -d "@$(dpkg-parsechangelog -l "$source_dir/packaging/debian/changelog" -S Timestamp)" '+%Y-%m-%d %H:%M')
    for deb in "$runtime" "$dev"; do
        odd=$(TZ=UTC dpkg-deb -c "$deb" |
            grep -vE "^(drwxr-xr-x|-rw-r--r--|lrwxrwxrwx) root/root +[0-9]+ $dated " || true)
        [[ -z $odd ]] || problems+=("$deb: entries not root's 0644/0755 of $dated: $odd")
    done
    for package in runtime dev; do
        declare -n deb=$package expected=expect_$package
        files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./||; /[^/]$/p' | sort)
        wanted=$(tr -s ' \n' '\n' <<<"$expected" | sed '/^$/d' | sort)
        [[ $files == "$wanted" ]] ||
            problems+=("$deb holds other files than it should: $(diff <(echo "$wanted") <(echo "$files") | grep '^[<>]' | tr '\n' ' ')")
        unset -n deb expected
    done
    # The licence as the copyright file, tobri.pc with the system's paths.
    root=$work/build/root
    rm -rf "$root" && mkdir -p "$root"
    dpkg-deb -x "$runtime" "$root" && dpkg-deb -x "$dev" "$root"
    for package in libtobri1 libtobri-dev; do
        cmp -s "$root/usr/share/doc/$package/copyright" "$source_dir/packaging/debian/copyright" ||
            problems+=("$package: the copyright file is not packaging/debian/copyright")
    done
    # The last paragraph of the copyright file is the licence's text.
    licence=$(sed -n '/^Permission/,$p' "$source_dir/LICENSE" | sed -e 's/^$/./' -e 's/^/ /')
    paragraph=$(tac "$source_dir/packaging/debian/copyright" | sed '/^License: MIT$/q' | tac | sed 1d)
    [[ $paragraph == "$licence" ]] ||
        problems+=("the licence paragraph of packaging/debian/copyright is not the text of LICENSE")
    pc=$(grep -E '^(prefix|libdir|includedir)=' "$root/$lib/pkgconfig/tobri.pc" | tr '\n' ' ')
    [[ $pc == "prefix=/usr libdir=/$lib includedir=/usr/include " ]] ||
        problems+=("tobri.pc: $pc")
    if ((${#problems[@]})); then
        printf '  %s\n' "${problems[@]}" >&2
        fail "the packages are not what they should be"
    fi
    echo "libtobri1: Depends: $(field "$runtime" Depends); Multi-Arch: same; symbols, shlibs, trigger; tobri.pc: $pc"
    ;;
autopkgtest)
    cd "$work/build"
    # The packages are installed into a fresh copy of the base chroot,
    # never here. autopkgtest-virt-unshare maps subordinate ids, which root
    # has none of here (/etc/subuid); as root, a chroot does the same.
    rm -rf "${work:?}/autopkgtest" "$work/testbed" && mkdir -p "$work/testbed"
    tar -x -C "$work/testbed" -f "$work/base.tar"
    status=0
    autopkgtest --output-dir "$work/autopkgtest" \
        "$work/build/libtobri1_${debversion}_$arch.deb" \
        "$work/build/libtobri-dev_${debversion}_$arch.deb" \
        "$work/build/$dsc" -- chroot "$work/testbed" || status=$?
    rm -rf "${work:?}/testbed"
    ((status == 0)) || fail "autopkgtest failed (exit $status; log: $work/autopkgtest/log)"
    grep -E '^(pkg-config|cmake) +PASS' "$work/autopkgtest/summary"
    [[ $(grep -cE '^(pkg-config|cmake) +PASS' "$work/autopkgtest/summary") == 2 ]] ||
        fail "autopkgtest did not pass both tests: $(cat "$work/autopkgtest/summary")"
    ;;
reprotest)
    rm -rf "${work:?}/reprotest" && mkdir -p "$work/reprotest"
    cd "$work/reprotest"
    dpkg-source -x "$work/source/$dsc" src >/dev/null
    cd src
    reproducible "DEB_BUILD_OPTIONS='nocheck parallel=$jobs' DEB_BUILD_PROFILES=nocheck dpkg-buildpackage -us -uc -b -Pnocheck" \
        '../*.deb'
    ;;
*)
    fail "unknown step"
    ;;
esac
