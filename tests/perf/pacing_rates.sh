#!/usr/bin/env bash
# Runs the pacing test once per refresh rate, side by side on the one X
# server this script runs under (xvfb-run), two per processor at a time: the
# runs sleep most of the time. Each run's output is shown in order; the
# script fails when any run fails.
#   pacing_rates.sh TEST_PROGRAM RATE...
set -uo pipefail
program=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/verlet-pacing.XXXXXX")
trap 'rm -rf "$work"' EXIT
at_once=$(($(nproc) * 2))
failed=0
report() {
    local rate=$1 pid=$2
    if ! wait "$pid"; then
        failed=1
        echo "== $rate Hz FAILED"
        cat "$work/$rate.log"
    fi
    grep -h "steps a second" "$work/$rate.log"
}
rates=("$@")
for ((first = 0; first < ${#rates[@]}; first += at_once)); do
    pids=()
    for rate in "${rates[@]:first:at_once}"; do
        # One rasteriser thread each: the runs are many, the cores few.
        VERLET_PACING_HZ=$rate LP_NUM_THREADS=1 "$program" >"$work/$rate.log" 2>&1 &
        pids+=($!)
    done
    i=0
    for rate in "${rates[@]:first:at_once}"; do
        report "$rate" "${pids[$i]}"
        i=$((i + 1))
    done
done
exit $failed
