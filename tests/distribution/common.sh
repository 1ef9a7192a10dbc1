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
reproducible() {
    reprotest --min-cpus="$jobs" --vary=-user_group \
        --store-dir="$work/reprotest/out" "$1" "$2" -- null
}
