#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz) and runs each one for a bounded time, all in parallel.
#   fuzz/run.sh [-t SECONDS] [-o DIR] [--no-build] [TARGET...]
# TARGET is a name such as profile or load_mod; without any, every target runs. Each run starts from
# the committed seeds in fuzz/corpus/<target> and keeps what it finds in DIR/corpus/<target>
# (DIR is build/fuzz/run unless given), so the seeds stay as committed. A crash, a broken property,
# a leak or an input slower than 10 s fails the run; the input is left in DIR/artifacts/<target>/
# and the log in DIR/logs/<target>.log. Exit status: 0 when every target ran clean.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=30
out=build/fuzz/run
build=1
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
        -t) seconds="$2"; shift 2 ;;
        -o) out="$2"; shift 2 ;;
        --no-build) build=0; shift ;;
        -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
        *) targets+=("$1"); shift ;;
    esac
done
if [ ${#targets[@]} -eq 0 ]; then
    for d in fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi

if [ "$build" -eq 1 ]; then
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "$(nproc)" >/dev/null
fi

mkdir -p "$out/logs"
pids=()
for t in "${targets[@]}"; do
    bin="build/fuzz/fuzz/fuzz_$t"
    [ -x "$bin" ] || { echo "fuzz: no target $t ($bin)" >&2; exit 2; }
    mkdir -p "$out/corpus/$t" "$out/artifacts/$t"
    # -timeout: one input may take at most 10 s; -rss_limit_mb: and 2 GB.
    "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -dict=fuzz/zarn.dict -artifact_prefix="$out/artifacts/$t/" \
        "$out/corpus/$t" "fuzz/corpus/$t" >"$out/logs/$t.log" 2>&1 &
    pids+=($!)
done

failed=0
passed=0
for i in "${!targets[@]}"; do
    t="${targets[$i]}"
    status=0
    wait "${pids[$i]}" || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$t.log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$out/logs/$t.log" | tail -1 || true)
    if [ "$status" -eq 0 ]; then
        echo "fuzz $t: ${runs:-?} runs in ${seconds} s, ${cov:-cov: ?}, no finding"
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "fuzz $t: FAILED (exit $status), log $out/logs/$t.log, input in $out/artifacts/$t/"
        grep -m1 -E 'ERROR|property broken|runtime error' "$out/logs/$t.log" || true
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
