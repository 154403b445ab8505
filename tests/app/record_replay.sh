#!/usr/bin/env bash
# A live session recorded and replayed. The test starts an Xvfb of its own,
# runs verlet-demo --record on a copy of the default assets and presses keys
# in its window the way a user would, then replays the recording:
#   kicks     Space only: verlet-capture --replay --trace gives the trace
#             verlet-trace gives for scene 0 with the recorded kicks, the same
#             bytes every time; the program in the window plays it to its end
#             and ends with 0 by itself.
#   scenes    Backspace, Enter and Space: two replays give the same bytes;
#             without --record the program leaves its folder as it was.
#   killed    a session killed mid-way leaves its whole lines, and the replay
#             refuses it as truncated, writing nothing.
#   size      settings of another window size refuse the replay, in the
#             capture tool and in the window.
# usage: record_replay.sh kicks|scenes|killed|size DEMO CAPTURE TRACE X_PROBE ASSETS
set -euo pipefail

case=$1 demo=$2 capture=$3 trace=$4 x_probe=$5 assets=$6
title="Verlet Demo"

. "$(dirname "$0")/../harness/servers.sh"
begin_work verlet-replay
start_x_server "$work" || fail "Xvfb did not start"
export DISPLAY=$x_display

cp -r "$assets" "$work/assets"
# No sound server: the program runs silently, as it does without one.
export ALSOFT_DRIVERS=null

# Starts the program in the copied assets with the given arguments.
start_demo() {
    (cd "$work/assets" && exec "$demo" "$@") >"$work/demo.out" 2>"$work/demo.err" &
    program=$!
    started+=("$program")
    "$x_probe" wait "$title" 20 || fail "no window"
}

# Presses each group of keys (one argument each) a little apart, then Escape.
session() {
    local keys
    start_demo --record "$work/session.txt"
    for keys in "$@"; do
        sleep 0.4
        # shellcheck disable=SC2086
        "$x_probe" keys "$title" $keys || fail "could not press $keys"
    done
    sleep 0.3
    "$x_probe" keys "$title" Escape || fail "could not press Escape"
    within 10 ended "$program" || fail "Escape did not end the program"
    reap "$program" || fail "the recording session ended with $?"
    nothing_printed
    echo "recorded:"
    cat "$work/session.txt"
}

replay() { # replay NAME: the capture tool's trace of the recording into NAME.csv
    "$capture" --dir "$work/assets" --replay "$work/session.txt" --trace "$work/$1.csv" \
        2>"$work/capture.log" || fail "the replay ended with $?"
}

# The capture tool refuses the recording with exit code 1, saying EXPECTED on
# one line, and writes no trace.
refused() { # EXPECTED
    local code=0
    "$capture" --dir "$work/assets" --replay "$work/session.txt" --trace "$work/t.csv" \
        2>"$work/capture.log" || code=$?
    [ "$code" -eq 1 ] || fail "the recording was replayed (exit $code)"
    [ "$(cat "$work/capture.log")" = "$1" ] || fail "said: $(cat "$work/capture.log")"
    [ ! -e "$work/t.csv" ] || fail "a refused replay wrote a trace"
}

case $case in
kicks)
    session space "space space" space
    [ "$(grep -c '^key .* space ' "$work/session.txt")" -eq 4 ] || fail "not four kicks recorded"
    frames=$(sed -n 's/^end //p' "$work/session.txt")
    [ "$frames" -gt 0 ] || fail "no end line with the frames"
    kicks=()
    while read -r _ frame _ ms; do
        kicks+=(--kick "$frame:$ms")
    done < <(grep '^key ' "$work/session.txt")
    replay first
    replay second
    cmp "$work/first.csv" "$work/second.csv" || fail "two replays differ"
    "$trace" --scene 0 --steps "$frames" "${kicks[@]}" | grep -v '^0,' >"$work/expected.csv"
    cmp "$work/expected.csv" "$work/first.csv" ||
        fail "the replay's trace is not verlet-trace's with ${kicks[*]}"
    "$trace" --scene 0 --steps "$frames" | grep -v '^0,' | cmp -s - "$work/first.csv" &&
        fail "the kicks changed nothing"
    # In the window: played to its end, with the keyboard's keys ignored.
    start_demo --replay "$work/session.txt"
    "$x_probe" keys "$title" BackSpace space 2>/dev/null || true
    within 30 ended "$program" || fail "the replay in the window did not end by itself"
    reap "$program" || fail "the replay in the window ended with $?"
    nothing_printed
    ;;
scenes)
    listing() { find "$work/assets" -printf '%p %s %T@\n' | sort; }
    before=$(listing)
    start_demo
    "$x_probe" keys "$title" BackSpace space Escape || fail "could not press keys"
    within 10 ended "$program" || fail "Escape did not end the program"
    reap "$program" || fail "the program ended with $?"
    [ "$(listing)" = "$before" ] || fail "without --record the program changed its folder"
    session BackSpace space "Return space" "BackSpace BackSpace" space
    grep -q '^key .* backspace ' "$work/session.txt" || fail "no Backspace recorded"
    grep -q '^key .* enter ' "$work/session.txt" || fail "no Enter recorded"
    replay first
    replay second
    cmp "$work/first.csv" "$work/second.csv" || fail "two replays differ"
    ;;
killed)
    start_demo --record "$work/session.txt"
    sleep 0.4
    "$x_probe" keys "$title" space || fail "could not press Space"
    sleep 0.4
    kill -KILL "$program"
    reap "$program" || true
    grep -q '^key ' "$work/session.txt" || fail "the killed session left no key line"
    lines=$(wc -l <"$work/session.txt")
    refused "verlet-capture: $work/session.txt: line $((lines + 1)): missing: the recording is truncated (no end line: the session did not end normally)"
    ;;
size)
    session space
    sed -i 's/width="1024" height="768"/width="800" height="600"/' "$work/assets/gamesettings.xml"
    grep -q 'width="800"' "$work/assets/gamesettings.xml" || fail "the settings did not change"
    expected="verlet-capture: $work/session.txt: recorded in a 1024 x 768 window, but the settings give 800 x 600: the bodies would not move as they did"
    refused "$expected"
    code=0
    (cd "$work/assets" && exec "$demo" --replay "$work/session.txt") 2>"$work/window.log" ||
        code=$?
    [ "$code" -eq 1 ] || fail "the window replayed in another size (exit $code)"
    [ "$(cat "$work/window.log")" = "${expected/verlet-capture/verlet-demo}" ] ||
        fail "the window said: $(cat "$work/window.log")"
    ;;
*)
    fail "no case $case"
    ;;
esac
echo "record_replay $case: passed"
