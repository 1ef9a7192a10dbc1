#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# .clusterfuzzlite/build.sh as OSS-Fuzz and ClusterFuzzLite call it: from
# the source tree, with the compilers given, OSS-Fuzz's AddressSanitizer
# flags in CFLAGS and CXXFLAGS, libFuzzer as LIB_FUZZING_ENGINE, and fresh
# SRC, WORK and OUT. Then each target of fuzz/ must be in OUT with its seed
# corpus zipped beside it, holding that corpus' files, and must run from
# OUT alone (the library found through $ORIGIN) for SECONDS over them.
#
#   fuzz/cflite_check.sh SOURCE_DIR WORK_DIR CC CXX SECONDS
set -euo pipefail
export LC_ALL=C
source_dir=$1 work=$2 cc=$3 cxx=$4 seconds=$5
cmake=${CMAKE:-cmake}

rm -rf "$work"
mkdir -p "$work/src" "$work/work" "$work/out"
# OSS-Fuzz's address build, less -stdlib=libc++ (its clang's own C++
# library; the targets need none of its features).
flags="-O1 -fno-omit-frame-pointer -gline-tables-only"
flags+=" -DFUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION"
flags+=" -fsanitize=address -fsanitize-address-use-after-scope"
flags+=" -fsanitize=fuzzer-no-link"
out=$work/out
(cd "$source_dir" && env CC="$cc" CXX="$cxx" CFLAGS="$flags" CXXFLAGS="$flags" \
    LIB_FUZZING_ENGINE=-fsanitize=fuzzer \
    SRC="$work/src" WORK="$work/work" OUT="$out" \
    bash .clusterfuzzlite/build.sh) >"$work/build.log" 2>&1 || {
    cat "$work/build.log"
    echo "cflite: .clusterfuzzlite/build.sh failed (output above)" >&2
    exit 1
}

problems=0
targets=()
for source in "$source_dir"/fuzz/*_fuzz.cpp; do
    name=${source##*/}
    targets+=("fuzz_${name%_fuzz.cpp}")
done
if ((${#targets[@]} == 0)); then
    echo "cflite: no fuzz/*_fuzz.cpp in $source_dir" >&2
    exit 1
fi
# Every executable in OUT is a target of fuzz/; the service runs them all.
for file in "$out"/*; do
    [[ -f $file && -x $file ]] || continue
    name=${file##*/}
    if [[ " ${targets[*]} " != *" $name "* ]]; then
        echo "cflite: $name in OUT is no target of fuzz/" >&2
        problems=$((problems + 1))
    fi
done
for target in "${targets[@]}"; do
    corpus=$source_dir/fuzz/corpus/${target#fuzz_}
    zip=$out/${target}_seed_corpus.zip
    if [[ ! -x $out/$target ]]; then
        echo "cflite: $target is not in OUT" >&2
        problems=$((problems + 1))
        continue
    fi
    if [[ ! -f $zip ]]; then
        echo "cflite: ${zip##*/} is not in OUT" >&2
        problems=$((problems + 1))
        continue
    fi
    want=$(cd "$corpus" && find . -type f | sed 's|^\./||' | sort)
    seeds=$work/seeds/$target
    mkdir -p "$seeds"
    (cd "$seeds" && "$cmake" -E tar xf "$zip")
    got=$(cd "$seeds" && find . -type f | sed 's|^\./||' | sort)
    if [[ -z $want || $got != "$want" ]]; then
        echo "cflite: ${zip##*/} holds" "$got" "instead of" "$want" >&2
        problems=$((problems + 1))
        continue
    fi
    # From another directory, without LD_LIBRARY_PATH: the library must be
    # found beside the target.
    log=$work/$target.log
    if ! (cd / && env -u LD_LIBRARY_PATH \
        ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
        "$out/$target" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
        -artifact_prefix="$work/$target-" "$seeds") >"$log" 2>&1; then
        tail -n 40 "$log"
        echo "cflite: $target failed from OUT (input left under $work)" >&2
        problems=$((problems + 1))
        continue
    fi
    runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log")
    echo "cflite: $target ran ${runs:-?} inputs from ${zip##*/} ($(wc -l <<<"$want") seeds)"
done
if ((problems)); then
    echo "cflite: $problems problems" >&2
    exit 1
fi
echo "cflite: ${#targets[@]} targets built by .clusterfuzzlite/build.sh, each ran from OUT"
