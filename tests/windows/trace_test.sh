#!/usr/bin/env bash
# The physics on Windows is the desktop's: verlet-trace.exe under Wine prints,
# for every scene with kicks, the same bodies and the same sound rows as the
# native trace tool, the angles (atan2 of each C library) within 1e-6.
#   trace_test.sh NATIVE_TRACE WINDOWS_TRACE_EXE
set -euo pipefail
native=$1
windows=$2
if [ ! -x "$native" ]; then
    echo "trace_test: no native trace tool at $native (build the desktop first)" >&2
    exit 1
fi
. "$(dirname "$0")/../harness/servers.sh"
begin_work verlet-trace

kicks=(--steps 600 --kick 60:1234 --kick 250:987654 --kick 251:40000)
failures=0
for scene in 0 1 2 3 4 5 6 7; do
    for mode in bodies sounds; do
        extra=()
        [ "$mode" = sounds ] && extra=(--sounds)
        "$native" --scene "$scene" "${kicks[@]}" "${extra[@]}" >"$work/native.csv"
        wine "$windows" --scene "$scene" "${kicks[@]}" "${extra[@]}" </dev/null |
            tr -d '\r' >"$work/windows.csv"
        # Every field equal, but the angle column's within the tolerance.
        if ! awk -F, -v tolerance=1e-6 '
            NR == FNR { native[FNR] = $0; rows = FNR; next }
            FNR == 1 {
                if ($0 != native[1]) { print "header differs: " $0; bad = 1; exit }
                for (c = 1; c <= NF; c++) if ($c == "angle") angle = c
                next
            }
            {
                split(native[FNR], n, ",")
                for (c = 1; c <= NF; c++) {
                    if (c == angle) {
                        d = $c - n[c]; if (d < 0) d = -d
                        if (d > tolerance) { print "row " FNR ": angle differs by " d; bad = 1; exit }
                    } else if ($c != n[c]) {
                        print "row " FNR ": " $0 " against " native[FNR]; bad = 1; exit
                    }
                }
            }
            END { if (!bad && FNR != rows) { print FNR " rows against " rows; bad = 1 } exit bad }
        ' "$work/native.csv" "$work/windows.csv"; then
            echo "trace_test: scene $scene ($mode): the Windows trace differs" >&2
            failures=$((failures + 1))
        fi
    done
done
[ "$failures" -eq 0 ] && echo "trace_test: 8 scenes, bodies and sounds, as the native trace"
exit "$failures"
