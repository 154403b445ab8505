#!/usr/bin/env bash
# verlet-demo.exe under Wine, on the run's Xvfb (DISPLAY) and Wine prefix
# (WINEPREFIX), with a PulseAudio server of the test's own (null sink, private
# runtime folder, no system configuration), stopped afterwards.
#   play      the window appears; the hits are heard at the frames the trace
#             tool gives; no more than 65 frames a second; frozen by another
#             window's activation (and using no processor time then), the
#             picture is the desktop program's at
#             the same frame, and after Backspace scene 1's; Enter and Space
#             are taken; Escape ends the program with 0
#   inactive  a long sound, started by a hit, is silent while another window
#             is active (and no frame runs), and heard again on activation
#   broken    a settings file that does not parse, in a folder whose name is
#             not ASCII: the box captioned "Error" shows the message with the
#             error icon; Return closes it, and the program ends with 1;
#             standard error repeats it and names the file
# usage: program_test.sh CASE DEMO.EXE WINDOW_PROBE.EXE NATIVE_BUILD ASSETS
set -euo pipefail

case=$1 demo=$2 probe=$3 native=$4 assets=$5
title="Verlet Demo"
x_probe=$native/tests/app/x_probe
hits_heard=$native/tests/app/hits_heard
picture_match=$native/tests/harness/picture_match
trace=$native/verlet-trace
capture=$native/verlet-capture
for tool in "$x_probe" "$hits_heard" "$picture_match" "$trace" "$capture"; do
    [ -x "$tool" ] || { echo "FAIL: $tool is missing (build the desktop first)"; exit 1; }
done
: "${DISPLAY:?the run's X server}" "${WINEPREFIX:?the run's Wine prefix}"

. "$(dirname "$0")/../harness/servers.sh"
begin_work verlet-windows

# The sound server, and its sink's monitor recorded from before the program starts.
start_recorded_sound_server() {
    start_sound_server "$work" || fail "the sound server did not start"
    record_monitor "$work/monitor.raw" || fail "nothing recorded from the monitor"
}

# The program in FOLDER; its pid in $program, its picture times in presents.
start_program() {
    (cd "$1" && exec wine "$demo") </dev/null >"$work/demo.out" 2>"$work/demo.err" &
    program=$!
    started+=("$program")
    watch_presents "$x_probe" "$title" 30 120
}

# A normal run prints nothing (Wine would report a crash on standard error).
frames() {
    wc -l <"$work/presents"
}
frames_past() {
    [ "$(frames)" -ge "$1" ]
}
# No picture for half a second: the program stands still.
frames_stopped() {
    local before
    before=$(frames)
    sleep 0.5
    [ "$(frames)" -eq "$before" ]
}
frames_run() {
    local before
    before=$(frames)
    sleep 0.3
    [ "$(frames)" -gt "$before" ]
}

# The processor time of the program's main thread so far, in ticks of 10 ms
# (Wine runs the program in the process the wine command became; its own
# sound threads mix on meanwhile, as DirectSound does).
processor_ticks() {
    awk '{ print $14 + $15 }' "/proc/$program/task/$program/stat"
}

# Another window takes the activation for SECONDS; back when it is closed.
cover() {
    wine "$probe" cover "$1" </dev/null >/dev/null 2>"$work/cover.log" &
    cover_pid=$!
    started+=("$cover_pid")
}
uncover() {
    reap "$cover_pid" || fail "the covering window failed"
    wine "$probe" activate "$title" </dev/null || fail "the program could not be activated"
}

# The window's picture against the desktop program's frames around FRAME
# (frame counts by pictures may be a frame or two off): the best match.
best_match() {
    local shot=$1 frame=$2 keys=$3 out=$4 best=999 f d
    mkdir -p "$out"
    "$capture" --dir "$assets" --frames $((frame + 3)) --png-every 1 --out "$out" \
        ${keys:+--keys "$keys"} >/dev/null 2>&1 || fail "the capture tool failed"
    for f in $(seq $((frame - 2)) $((frame + 2))); do
        [ -f "$out/frame-$(printf %05d "$f").png" ] || continue
        d=$("$picture_match" "$shot" "$out/frame-$(printf %05d "$f").png")
        best=$(awk -v a="$d" -v b="$best" 'BEGIN { print (a < b) ? a : b }')
    done
    echo "$best"
}

# The loudest sample of the monitor between two byte offsets.
loudest() {
    tail -c +"$(($1 + 1))" "$work/monitor.raw" | head -c $(($2 - $1)) |
        od -An -v -td2 -w2 | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }'
}
monitor_bytes() {
    stat -c %s "$work/monitor.raw"
}

# The default data's tolerance for a picture drawn by another GL: the mean
# difference of the averaged cells, 0 to 255.
picture_tolerance=4

# A normal run prints nothing (nothing_printed): Wine would report a crash
# on standard error.
case $case in
play)
    start_recorded_sound_server
    start_program "$assets"
    # Frozen early, before the first hit (frame 55), so that the desktop
    # program's frames to compare with are few.
    within 30 frames_past 5 || fail "no frames"
    # Paced from the first frame on: the first pictures come no faster than
    # 60 a second either.
    early=$(awk 'NR == 1 { first = $1 } NR == 5 { printf "%.1f", 4000 / ($1 - first) }' "$work/presents")
    echo "frames per second over the first pictures: $early"
    awk -v r="$early" 'BEGIN { exit !(r <= 65) }' || fail "the first frames come $early a second"
    cover 4
    within 3 frames_stopped || fail "frames go on while another window is active"
    frame=$(frames)
    # Blocked for messages: the main thread uses no processor time.
    before=$(processor_ticks)
    sleep 1
    idle=$(($(processor_ticks) - before))
    echo "main thread's processor time while another window is active: $((idle * 10)) ms in 1 s"
    [ "$idle" -le 2 ] || fail "the inactive program used $((idle * 10)) ms of processor time in 1 s"
    "$x_probe" shot "$title" "$work/scene0.ppm" || fail "no screenshot"
    match=$(best_match "$work/scene0.ppm" "$frame" "" "$work/scene0")
    echo "frame $frame against the desktop program's: $match"
    awk -v m="$match" -v t=$picture_tolerance 'BEGIN { exit !(m <= t) }' ||
        fail "frame $frame differs from the desktop program's by $match"
    uncover
    within 3 frames_run || fail "no frames after the activation"

    within 30 frames_past 330 || fail "fewer than 330 frames in 30 s"
    rate=$(awk 'NR == 100 { first = $1 } NR == 330 { last = $1 }
                END { printf "%.1f", 230000 / (last - first) }' "$work/presents")
    echo "frames per second under Wine: $rate"
    awk -v r="$rate" 'BEGIN { exit !(r <= 65) }' || fail "$rate frames a second: the pacing does not hold"

    "$x_probe" keys "$title" BackSpace || fail "Backspace could not be pressed"
    pressed=$(frames)
    within 3 frames_past $((pressed + 5)) || fail "no frames after Backspace"
    cover 4
    within 3 frames_stopped || fail "frames go on while another window is active"
    since=$(($(frames) - pressed))
    "$x_probe" shot "$title" "$work/scene1.ppm" || fail "no screenshot"
    match=$(best_match "$work/scene1.ppm" "$since" "1:backspace" "$work/scene1")
    echo "scene 1, frame $since, against the desktop program's: $match"
    awk -v m="$match" -v t=$picture_tolerance 'BEGIN { exit !(m <= t) }' ||
        fail "after Backspace the picture is not scene 1's ($match)"
    uncover

    "$x_probe" keys "$title" Return space space || fail "keys could not be pressed"
    within 3 frames_run || fail "no frames after Enter and Space"
    ! ended "$program" || fail "the program ended on Enter or Space"
    "$x_probe" keys "$title" Escape || fail "Escape could not be pressed"
    ends_with 0 15
    nothing_printed
    stop "$recorder"
    "$trace" --scene 0 --steps 300 --sounds >"$work/hits.csv"
    lengths=()
    for file in knock.wav bounce.wav thud.wav; do
        lengths+=("$(soxi -D "$assets/$file" | awk '{ print $1 * 1000 }')")
    done
    # Wine's DirectSound mixes ahead in periods of its own and its PulseAudio
    # stream adds a latency that varies: up to 6 frames (100 ms) off.
    "$hits_heard" --within 6 "$work/monitor.raw" "$work/presents" "$work/hits.csv" 300 \
        "${lengths[@]}" ||
        fail "the hits were not heard at their frames"
    ;;
inactive)
    # The balls' sound made six seconds long.
    mkdir -p "$work/data"
    cp "$assets"/*.png "$assets"/*.wav "$assets/gamesettings.xml" "$work/data/"
    sox -n -r 22050 -c 1 -b 16 "$work/data/bounce.wav" synth 6 sine 440 vol 0.5
    first=$("$trace" --scene 0 --steps 300 --sounds | awk -F, '$2 == 1 { print $1; exit }')
    [ -n "$first" ] || fail "no ball hit in scene 0's first 300 steps"
    start_recorded_sound_server
    start_program "$work/data"
    within 30 frames_past $((first + 20)) || fail "fewer than $((first + 20)) frames"
    now=$(monitor_bytes)
    [ "$(loudest $((now - 17640)) "$now")" -gt 2000 ] || fail "the ball's sound is not heard"
    cover 2
    within 3 frames_stopped || fail "frames go on while another window is active"
    from=$(monitor_bytes)
    sleep 0.5
    to=$(monitor_bytes)
    level=$(loudest "$from" "$to")
    echo "loudest sample while another window is active: $level"
    [ "$level" -lt 64 ] || fail "the sound is heard while another window is active"
    uncover
    within 3 frames_run || fail "no frames after the activation"
    sleep 0.2
    now=$(monitor_bytes)
    [ "$(loudest $((now - 8820)) "$now")" -gt 2000 ] || fail "the sound is not heard again"
    "$x_probe" keys "$title" Escape || fail "Escape could not be pressed"
    ends_with 0 15
    nothing_printed
    ;;
broken)
    # In a folder whose name is not ASCII: the detail line names it as it is.
    mkdir -p "$work/données"
    printf "<settings><game name='x'>" >"$work/données/gamesettings.xml"
    (cd "$work/données" && exec wine "$demo") </dev/null >"$work/demo.out" 2>"$work/demo.err" &
    program=$!
    started+=("$program")
    wine "$probe" box Error 30 </dev/null | tr -d '\r' >"$work/box" || fail "no error box"
    [ "$(head -n 1 "$work/box")" = "Cannot load settings file gamesettings.xml." ] ||
        fail "the box says: $(cat "$work/box")"
    grep -qx "icon: error" "$work/box" || fail "the box shows no error icon"
    "$x_probe" keys Error Return || fail "Return could not be pressed in the box"
    ends_with 1 15
    grep -q "Cannot load settings file gamesettings.xml." "$work/demo.err" ||
        fail "standard error does not repeat the message"
    grep -q 'données\\gamesettings.xml:' "$work/demo.err" ||
        fail "the detail line does not name the file: $(tail -n 1 "$work/demo.err")"
    ;;
*)
    fail "no case $case"
    ;;
esac
echo "windows program $case: passed"
