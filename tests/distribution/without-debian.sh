#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Runs a command as on a machine without Debian's package and packaging
# programs: in a mount namespace of its own, where every program whose
# name begins as one of theirs does (the patterns below) is gone. That
# holds in every directory of PATH and in those where CMake's find_program
# looks beyond PATH (bin and sbin of /usr/local, /usr and /). Each such
# directory is an overlay of itself there, from which those names are
# removed, so that what remains runs from where it always does.
#
#   without-debian.sh COMMAND [ARG...]
#
# It needs root, or else the user namespaces that unshare -r makes, in
# which the command runs as the calling user again. Without either it
# fails, saying so: a command run with the tools in sight shows nothing.
set -euo pipefail
export LC_ALL=C

patterns=('dpkg*' 'apt*' 'lintian*' 'dh*' 'debhelper*' 'mmdebstrap*'
    'autopkgtest*' 'reprotest*' 'blhc*')

# The directories that programs are looked for in, each once.
program_dirs() {
    local dir
    local -a dirs
    IFS=: read -ra dirs <<<"$PATH"
    dirs+=(/usr/local/bin /usr/local/sbin /usr/bin /usr/sbin /bin /sbin)
    for dir in "${dirs[@]}"; do
        if [[ -d $dir ]]; then realpath "$dir"; fi
    done | sort -u
}

# The programs of DIR that those patterns name.
debian_programs() {
    local pattern file
    for pattern in "${patterns[@]}"; do
        for file in "$1"/$pattern; do
            if [[ -f $file && -x $file ]]; then echo "$file"; fi
        done
    done
}

if [[ ${1:-} == --inside ]]; then
    # In the namespace, as its root: SCRATCH holds the overlays' upper
    # directories.
    uid=$2 gid=$3 scratch=$4
    shift 4
    mount -t tmpfs tmpfs "$scratch"
    # Read into variables first: a failure inside a process substitution
    # would pass unseen.
    searched=$(program_dirs)
    count=0 overlays=0
    while read -r dir; do
        programs=$(debian_programs "$dir")
        [[ -n $programs ]] || continue
        overlays=$((overlays + 1))
        mkdir "$scratch/$overlays" "$scratch/$overlays/upper" "$scratch/$overlays/work"
        mount -t overlay overlay -o "lowerdir=$dir,upperdir=$scratch/$overlays/upper,workdir=$scratch/$overlays/work" "$dir"
        while read -r program; do
            rm -f "$program"
            count=$((count + 1))
        done <<<"$programs"
    done <<<"$searched"
    while read -r dir; do
        programs=$(debian_programs "$dir")
        if [[ -n $programs ]]; then
            echo "without-debian: still there: ${programs//$'\n'/ }" >&2
            exit 1
        fi
    done <<<"$searched"
    echo "without-debian: $count programs hidden in $overlays directories" \
        "(${patterns[*]})" >&2
    if ((uid != 0)); then
        # Back to the calling user, in a user namespace of its own.
        exec unshare --user --map-user="$uid" --map-group="$gid" -- "$@"
    fi
    exec "$@"
fi

(($#)) || {
    echo "usage: without-debian.sh COMMAND [ARG...]" >&2
    exit 2
}
self=$(realpath "$0")
# Root makes a mount namespace; anyone, or root in a container that may
# not, a user namespace with one.
namespace=(unshare --mount --propagation private)
if ((EUID != 0)) || ! error=$("${namespace[@]}" true 2>&1); then
    namespace=(unshare --map-root-user --mount --propagation private)
    if ! error=$("${namespace[@]}" true 2>&1); then
        echo "without-debian: cannot make a mount namespace to hide Debian's" \
            "programs in (${namespace[*]}: $error)" >&2
        exit 1
    fi
fi
scratch=$(mktemp -d)
rc=0
"${namespace[@]}" bash "$self" --inside "$(id -u)" "$(id -g)" "$scratch" "$@" || rc=$?
rmdir "$scratch"
exit "$rc"
