#!/usr/bin/env bash
# The real program on a real sound server. The test starts a PulseAudio server
# of its own (null sink, private runtime folder, no system configuration) and
# an Xvfb of its own, runs verlet-demo in the default assets on both, and stops
# everything it started.
#   hits         records the sink's monitor while scene 0's structures fall:
#                the hits are heard at the frames the trace tool gives, and it
#                is silent before the first; Escape ends the program with 0.
#   server-gone  kills the sound server under the running program: it goes on
#                silently, frames and keys included, prints nothing, and Escape
#                ends it with 0.
# The sound stack stalled: in each the window draws and Escape ends the
# program within 1 s with 0, and one line says what became of the sound.
#   frozen-start     the server frozen (SIGSTOP) before the program starts
#   frozen-mid-run   the server frozen under the running program
#   conf-fifo        ALSOFT_CONF names a FIFO that nobody writes
#   stop-line        the server and the X server frozen: SIGTERM cannot end
#                    the program, and the watchdog's line reaches stderr
# usage: pulse_test.sh CASE DEMO TRACE HITS_HEARD X_PROBE ASSETS
set -euo pipefail

case=$1 demo=$2 trace=$3 hits_heard=$4 x_probe=$5 assets=$6
title="Verlet Demo"
frames_checked=300

. "$(dirname "$0")/../harness/servers.sh"
begin_work verlet-pulse
start_sound_server "$work" || fail "the sound server did not start"
server=$sound_server
start_x_server "$work" || fail "Xvfb did not start"
export DISPLAY=$x_display
# The sink's monitor, recorded from before the program starts.
record_monitor "$work/monitor.raw" || fail "nothing recorded from the monitor"

# --- the program, with nothing of the caller's that would change its sound
case $case in
frozen-start | stop-line) kill -STOP "$server" ;;
esac
# The stalls are the sound server's (or the configuration's): the library
# tries no other output first. A program ended while the library probes
# JACK could leave JACK's shared lock taken for every later client.
sound_conf=()
case $case in
frozen-start | frozen-mid-run | stop-line) sound_conf=(ALSOFT_DRIVERS=pulse) ;;
esac
if [ "$case" = conf-fifo ]; then
    mkfifo "$work/alsoft.fifo"
    sound_conf=(ALSOFT_CONF="$work/alsoft.fifo")
fi
(cd "$assets" && exec env -u ALSOFT_LOGLEVEL -u ALSOFT_LOGFILE "${sound_conf[@]}" "$demo") \
    >"$work/demo.out" 2>"$work/demo.err" &
program=$!
started+=("$program")
watch_presents "$x_probe" "$title" 20 60
one_output() {
    [ "$(pactl list short sink-inputs | wc -l)" -eq 1 ]
}
case $case in
hits | server-gone | frozen-mid-run)
    within 10 one_output || fail "the program did not open an output on the sound server"
    echo "the program's output: $(pactl list short sink-inputs | cut -f 5-)"
    ;;
esac

# Escape ends the program within SECONDS, with 0.
escape_ends_it() { # SECONDS
    "$x_probe" keys "$title" Escape || fail "Escape could not be pressed"
    ends_with 0 "$1"
}

frames_past() {
    [ "$(wc -l <"$work/presents")" -ge "$1" ]
}

picture_is_not() {
    [ "$("$x_probe" picture)" != "$1" ]
}

picture_changes() {
    local before
    before=$("$x_probe" picture)
    within 2 picture_is_not "$before"
}

# Standard error holds exactly one line, matching the pattern.
one_line() {
    [ "$(wc -l <"$work/demo.err")" -eq 1 ] && grep -q "$1" "$work/demo.err" ||
        fail "standard error is not the one line \"$1\": $(cat "$work/demo.err")"
}

# A stalled sound stack holds up neither the frames nor the keys.
window_goes_on() {
    picture_changes || fail "no frames while the sound stack is stalled"
    "$x_probe" keys "$title" BackSpace space || fail "keys could not be pressed"
    picture_changes || fail "no frames after the keys"
}

case $case in
hits)
    within 30 frames_past $((frames_checked + 30)) ||
        fail "fewer than $((frames_checked + 30)) frames in 30 s"
    escape_ends_it 10
    nothing_printed
    stop "$recorder"
    "$trace" --scene 0 --steps "$frames_checked" --sounds >"$work/hits.csv"
    lengths=()
    for file in knock.wav bounce.wav thud.wav; do # rows 0, 1, 2 of the default settings
        lengths+=("$(soxi -D "$assets/$file" | awk '{ print $1 * 1000 }')")
    done
    "$hits_heard" "$work/monitor.raw" "$work/presents" "$work/hits.csv" "$frames_checked" \
        "${lengths[@]}" ||
        fail "the hits were not heard at their frames"
    ;;
server-gone)
    sleep 2 # the first hit is heard at frame 55
    kill -KILL "$server"
    stop "$server"
    sleep 1
    ! ended "$program" || fail "the program ended with its sound server"
    picture_changes || fail "no frames after the sound server went away"
    "$x_probe" keys "$title" BackSpace space Return space || fail "keys could not be pressed"
    sleep 1 # the hits of scene 1, on no server
    ! ended "$program" || fail "the program ended on a key"
    picture_changes || fail "no frames after the keys"
    escape_ends_it 10
    nothing_printed
    ;;
frozen-start | conf-fifo)
    window_goes_on
    escape_ends_it 1
    one_line "^Sound is off: the sound device had not opened when the program ended\.$"
    ;;
frozen-mid-run)
    sleep 1
    kill -STOP "$server"
    sleep 0.5
    window_goes_on
    escape_ends_it 1
    one_line "^Sound: the sound device did not close within 0.5 s"
    ;;
stop-line)
    window_goes_on
    kill -STOP "$x_server" # the X server: the main thread waits on it for ever
    kill -TERM "$program"
    ends_with 1 5
    kill -CONT "$x_server"
    grep -q "^verlet-demo: stopped by SIGTERM: it had not ended 2 s after being asked to\.$" \
        "$work/demo.err" || fail "no stop line on standard error: $(cat "$work/demo.err")"
    ;;
*)
    fail "no case $case"
    ;;
esac
echo "pulse $case: passed"
