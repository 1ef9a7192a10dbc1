#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The commands of the maintainers' pages, as a reader runs them.
#
#   docs_commands.sh SOURCE_DIR WORK_DIR BUILD_DIR CMAKE PYTHON CXX PAGE...
#
# Every fenced ```sh, ```python or ```cpp block of each PAGE (relative to
# SOURCE_DIR) carries a mark on the line before it:
#   <!-- run -->            run here, as written;
#   <!-- not run: REASON --> too long for the suite (a whole variant, a
#                           cross build): printed with its reason, not run;
#   <!-- debian: run -->, <!-- rpm: run -->
#                           a step of the debian or rpm variant of
#                           tests/run-all, which runs it: printed, not run.
# Blocks of other kinds (a makefile, a CMake or C fragment, a text) are
# files that the page shows, not commands.
# A block without a mark fails the check. The sh blocks of a page run in
# order, each from the top of one scratch copy of the source tree per page
# (without its build trees and repository), under bash -euo pipefail, with
# HOME a scratch directory, in the caller's locale as a reader runs them.
# The python and cpp blocks run against the
# build tree installed into a prefix of its own (with CMAKE), found as
# README tells for one: through PKG_CONFIG_PATH, without LD_LIBRARY_PATH.
# The python blocks run with PYTHON, and once more without PKG_CONFIG_PATH,
# where they must fail with pkg-config's message; a cpp block is a program, compiled
# with CXX as docs/cxx.md says (C++17, -pedantic -Wall -Wextra -Werror,
# with pkg-config's flags and an rpath) and run.
set -uo pipefail
source_dir=$1 work=$2 build_dir=$3 cmake=$4 python=$5 cxx=$6
shift 6
rm -rf "$work" && mkdir -p "$work/home" || exit 1

prefix=$work/prefix
"$cmake" --install "$build_dir" --prefix "$prefix" >/dev/null || exit 1
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
installed=(env -u LD_LIBRARY_PATH -u PKG_CONFIG_LIBDIR HOME="$work/home"
    PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig")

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
        /^```(sh|python|cpp)$/ {
            n++; kind = substr($0, 4)
            body = dir "/" n "." kind
            printf "" > body
            print prev > (dir "/" n ".mark"); close(dir "/" n ".mark")
            inside = 1; next
        }
        /^```[a-z]+$/ && !/^```(make|cmake|c|text)$/ {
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
        body=$(ls "$blocks/$n".sh "$blocks/$n".python "$blocks/$n".cpp 2>/dev/null)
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
            (cd "$work" && "${installed[@]}" "$python" "$body") ||
                fail "$label exits with $?"
            # Where pkg-config finds no tobri, the reader sees its reason:
            # it searches an empty directory alone, whatever the system has.
            mkdir -p "$work/no-pc"
            if out=$(cd "$work" && env -u LD_LIBRARY_PATH -u PKG_CONFIG_PATH \
                PKG_CONFIG_LIBDIR="$work/no-pc" HOME="$work/home" "$python" "$body" 2>&1); then
                fail "$label runs where pkg-config finds no tobri"
            elif [[ $out != *"Package tobri was not found"* ]]; then
                fail "$label does not show pkg-config's message where it finds no tobri: $out"
            fi
        elif [[ $kind == cpp ]]; then
            (cd "$work" && "${installed[@]}" bash -euo pipefail -c '
                flags=$(pkg-config --cflags --libs tobri)
                rpath=$(pkg-config --variable=libdir tobri)
                "$1" -std=c++17 -pedantic -Wall -Wextra -Werror -o "$2" "$3" \
                    $flags -Wl,-rpath,"$rpath"
                "$2"' _ "$cxx" "${body%.cpp}" "$body") ||
                fail "$label exits with $?"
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
