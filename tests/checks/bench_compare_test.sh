#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# bench/compare's handling of its own arguments, run on a copy of the
# script in a scratch tree, with cmake, git, gnuplot and the benchmark
# replaced by stand-ins that record how they were called:
#   - --plot or --before without a value is a usage error (status 2);
#   - a --before revision is configured without the test suite;
#   - a plot path with quotes and spaces reaches gnuplot unchanged.
#
#   tests/bench_compare_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work/tree/bench" "$work/tree/build/bench/bench" "$work/bin"
cp "$src/bench/compare" "$src/bench/throughput.gp" "$work/tree/bench/"
log=$work/calls.log

# Each stand-in writes one line per call: its name, then each argument
# between <>.
stand_in() { # stand_in NAME PATH [BODY]
    cat >"$2" <<EOF
#!/usr/bin/env bash
{ printf '%s' "$1"; printf ' <%s>' "\$@"; echo; } >>"$log"
${3:-}
EOF
    chmod +x "$2"
}
stand_in cmake "$work/bin/cmake"
# git archive REV: an empty tree.
stand_in git "$work/bin/git" 'tar -c -f - -T /dev/null'
stand_in gnuplot "$work/bin/gnuplot"
stand_in tobri_bench "$work/tree/build/bench/bench/tobri_bench"
stand_in tobri_adversarial "$work/tree/build/bench/bench/tobri_adversarial"
export PATH=$work/bin:$PATH

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# compare ARGS...: runs the copy; its status in $status, its error output
# in $err, the calls it made in $calls.
compare() {
    : >"$log"
    status=0
    err=$("$work/tree/bench/compare" "$@" 2>&1 >/dev/null) || status=$?
    calls=$(cat "$log")
}

for flag in --plot --before; do
    compare --benchmark_filter=x "$flag"
    [[ $status == 2 ]] || fail "$flag without a value: status $status, not 2"
    [[ $err == *"$flag needs a value"* && $err == *usage:* ]] ||
        fail "$flag without a value: no usage error: $err"
    [[ $err != *"unbound variable"* ]] || fail "$flag: $err"
    [[ -z $calls ]] || fail "$flag without a value still ran: $calls"
done

compare --before HEAD
[[ $status == 0 ]] || fail "--before HEAD: status $status: $err"
configure=$(grep '^cmake <-S>' <<<"$calls" || true)
[[ $configure == *"<-DBUILD_TESTING=OFF>"* ]] ||
    fail "--before configures the test suite: ${configure:-no configure}"
[[ $configure != *TOBRI_BUILD_TESTS* ]] ||
    fail "--before passes an option that the build does not know: $configure"
grep -q "^tobri_bench .*<--tobri_before=build/bench/before/build/libtobri.so.1>" \
    <<<"$calls" || fail "--before: the benchmark was not given the build: $calls"

plot="$work/it's a \"plot\"; out='x'.png"
compare --plot "$plot"
[[ $status == 0 ]] || fail "--plot: status $status: $err"
gnuplot_call=$(grep '^gnuplot ' <<<"$calls" || true)
[[ $gnuplot_call == *"<$plot>"* ]] ||
    fail "--plot: the path did not reach gnuplot as it is: ${gnuplot_call:-not called}"
[[ $gnuplot_call == *"<build/bench/results/throughput.dat>"* ]] ||
    fail "--plot: the data file did not reach gnuplot: $gnuplot_call"

if ((failures)); then
    echo "$failures check(s) of bench/compare failed" >&2
    exit 1
fi
echo "bench/compare: argument checks passed"
