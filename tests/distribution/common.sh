# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# What the scripts of tests/distribution share; each sources it after
# setting work, jobs and (for a script of steps) step.
# shellcheck disable=SC2154

fail() {
    echo "${0##*/}${step:+ $step}: $*" >&2
    exit 1
}

# reproducible BUILD ARTIFACTS: reprotest runs the shell command BUILD in
# a copy of the current directory twice, the second time varied, and
# compares the ARTIFACTS (a pattern relative to it). Every variation but
# the user and group, which needs sudo and a second user on the machine:
# the time through faketime, the file order through disorderfs (FUSE),
# the host and domain names in a UTS namespace, the kernel through setarch.
# Where the kernel refuses a user namespace (a chroot, a container), which
# reprotest needs for the names (unshare -r --uts), it says so and stops:
# the test registers "reprotest skipped:" as a skip.
reproducible() {
    local refused
    if ! refused=$(unshare -r --uts true 2>&1); then
        echo "reprotest skipped: no user namespace here, for the host and domain names: $refused"
        return 0
    fi
    reprotest --min-cpus="$jobs" --vary=-user_group \
        --store-dir="$work/reprotest/out" "$1" "$2" -- null
}

# dist BUILD_DIR: the release tarball, made by BUILD_DIR's dist target as
# docs/releasing.md makes it, checked against its .sha256. Sets tarball
# (its path) and dist_version (its name after "libtobri-"), which is also
# its top directory's.
dist() {
    local out
    out=$(cmake --build "$1" --target dist 2>&1) || {
        echo "$out"
        fail "the dist target failed"
    }
    tarball=$(sed -n 's/^-- dist: \(.*\.tar\.gz\)$/\1/p' <<<"$out")
    [[ -n $tarball && -f $tarball ]] || {
        echo "$out"
        fail "the dist target named no tarball"
    }
    (cd "${tarball%/*}" && sha256sum --check --quiet "${tarball##*/}.sha256") ||
        fail "$tarball does not match its .sha256"
    dist_version=${tarball##*/libtobri-}
    dist_version=${dist_version%.tar.gz}
}
