#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The commands of the maintainers' pages, as a reader runs them.
#
#   docs_commands.sh SOURCE_DIR WORK_DIR LIB_DIR PYTHON PAGE...
#
# Every fenced ```sh or ```python block of each PAGE (relative to
# SOURCE_DIR) carries a mark on the line before it:
#   <!-- run -->            run here, as written;
#   <!-- not run: REASON --> too long for the suite (a whole variant, a
#                           cross build): printed with its reason, not run;
#   <!-- debian: run -->, <!-- rpm: run -->
#                           a step of the debian or rpm variant of
#                           tests/run-all, which runs it: printed, not run.
# Blocks of other kinds (a makefile, a CMake or C fragment) are files that
# the page shows, not commands.
# A block without a mark fails the check. The sh blocks of a page run in
# order, each from the top of one scratch copy of the source tree per page
# (without its build trees and repository), under bash -euo pipefail, with
# HOME a scratch directory, in the caller's locale as a reader runs them.
# The python blocks run with PYTHON, with the built library (in LIB_DIR)
# found through LD_LIBRARY_PATH, as an installed one is found by the
# loader.
set -uo pipefail
source_dir=$1 work=$2 lib_dir=$3 python=$4
shift 4
rm -rf "$work" && mkdir -p "$work/home" || exit 1

failures=0 ran=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for page in "$@"; do
    file=$source_dir/$page
    if [[ ! -f $file ]]; then
        fail "$page: no such page"
        continue
    fi
    stem=${page//\//_}
    blocks=$work/$stem.blocks
    mkdir -p "$blocks"
    # One file per block: N.sh or N.python, and N.mark with its mark.
    awk -v dir="$blocks" '
        inside && /^```$/ { inside = 0; close(body); next }
        inside { print > body; next }
        /^```(sh|python)$/ {
            n++; kind = substr($0, 4)
            body = dir "/" n "." kind
            printf "" > body
            print prev > (dir "/" n ".mark"); close(dir "/" n ".mark")
            inside = 1; next
        }
        /^```[a-z]+$/ && !/^```(make|cmake|c|cpp|text)$/ {
            print "unknown kind: " $0 > (dir "/unknown")
        }
        { prev = $0 }
        END { if (inside) print "unclosed" > (dir "/unclosed") }' "$file"
    [[ -f $blocks/unclosed ]] && fail "$page: a block is not closed"
    [[ -f $blocks/unknown ]] && fail "$page: $(cat "$blocks/unknown")"
    tree=$work/$stem.tree
    copied=0
    count=$(find "$blocks" -name '*.mark' | wc -l)
    for ((n = 1; n <= count; n++)); do
        mark_file=$blocks/$n.mark
        body=$(ls "$blocks/$n".sh "$blocks/$n".python 2>/dev/null)
        kind=${body##*.}
        mark=$(cat "$mark_file")
        label="$page block $n ($kind)"
        if [[ $mark =~ ^\<!--\ not\ run:\ (.+)\ --\>$ ]]; then
            echo "not run: $label: ${BASH_REMATCH[1]}"
            sed 's/^/    /' "$body"
            continue
        fi
        if [[ $mark =~ ^\<!--\ (debian|rpm):\ run\ --\>$ ]]; then
            echo "not run: $label: the ${BASH_REMATCH[1]} variant of tests/run-all runs it"
            sed 's/^/    /' "$body"
            continue
        fi
        if [[ $mark != "<!-- run -->" ]]; then
            fail "$label: no <!-- run --> or <!-- not run: REASON --> mark before it"
            continue
        fi
        echo "run: $label"
        sed 's/^/    /' "$body"
        if [[ $kind == python ]]; then
            (cd "$work" && env HOME="$work/home" \
                LD_LIBRARY_PATH="$lib_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
                "$python" "$body") || fail "$label exits with $?"
        else
            if ((!copied)); then
                # Every build tree is left out, wherever it lies: this
                # check's own work directory may be inside the source
                # tree, as in debhelper's obj-<triplet>.
                excludes=(--exclude=./build --exclude=./.git)
                while IFS= read -r dir; do
                    [[ $dir == "$source_dir" ]] ||
                        excludes+=("--exclude=.${dir#"$source_dir"}")
                done < <(find "$source_dir" -name .git -prune -o -name CMakeCache.txt -printf '%h\n')
                mkdir -p "$tree" &&
                    (cd "$source_dir" && tar -c "${excludes[@]}" .) |
                    tar -x -C "$tree" || { fail "$page: cannot copy the tree"; continue; }
                copied=1
            fi
            (cd "$tree" && env HOME="$work/home" bash -euo pipefail "$body") ||
                fail "$label exits with $?"
        fi
        ran=$((ran + 1))
    done
done
if ((ran == 0)); then
    fail "no block was run"
fi
if ((failures)); then
    echo "$failures of the documented commands failed"
    exit 1
fi
echo "$ran blocks run as written"
