#!/usr/bin/env bash
# Runs the pacing test once per refresh rate, side by side on the one X
# server this script runs under (xvfb-run), one per processor at a time: the
# runs sleep most of the time. A busy machine can starve a run of its frames
# (the test prints its longest gap between frames): a rate that fails is run
# again alone, and fails the script only when it fails then too.
#   pacing_rates.sh TEST_PROGRAM RATE...
set -uo pipefail
program=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/verlet-pacing.XXXXXX")
trap 'rm -rf "$work"' EXIT
at_once=$(nproc)

run() { # RATE: one run, its output in $work/RATE.log
    # One rasteriser thread each: the runs are many, the cores few.
    VERLET_PACING_HZ=$1 LP_NUM_THREADS=1 "$program" >"$work/$1.log" 2>&1
}

rates=("$@")
again=()
for ((first = 0; first < ${#rates[@]}; first += at_once)); do
    pids=()
    for rate in "${rates[@]:first:at_once}"; do
        run "$rate" &
        pids+=($!)
    done
    i=0
    for rate in "${rates[@]:first:at_once}"; do
        wait "${pids[$i]}" || again+=("$rate")
        grep -h "steps a second" "$work/$rate.log"
        i=$((i + 1))
    done
done
failed=0
for rate in "${again[@]}"; do
    echo "== $rate Hz failed beside the others; alone:"
    if ! run "$rate"; then
        failed=1
        cat "$work/$rate.log"
    fi
    grep -h "steps a second" "$work/$rate.log"
done
exit $failed
