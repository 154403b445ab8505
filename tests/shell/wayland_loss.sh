#!/usr/bin/env bash
# The real program (verlet-demo) on a Wayland compositor of its own — weston
# with its x11 backend nested in an Xvfb of its own, sockets in a private
# runtime folder — and what happens when the compositor goes away under it:
# killed, or asked to end (it then asks its windows to close first). Either
# way the program says "Lost the connection to the display." and ends with
# exit code 1, as on X11. Everything started here is stopped again.
#   wayland_loss.sh VERLET_DEMO ASSETS_DIR WAYLAND_READY
set -uo pipefail
demo=$1
assets=$2
ready=$3

work=$(mktemp -d)
xvfb=""
weston=""
program=""
finish() {
    for pid in $program $weston $xvfb; do
        kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap finish EXIT

waitFor() { # TEST PATH SECONDS
    for _ in $(seq $(($3 * 10))); do
        if test "$1" "$2"; then return 0; fi
        sleep 0.1
    done
    return 1
}

# weston makes its socket well before it answers its clients.
waitForReady() { # RUNTIME
    XDG_RUNTIME_DIR=$1 WAYLAND_DISPLAY=wayland-test timeout 60 "$ready"
}

failed=0
for signal in KILL TERM; do
    runtime=$work/$signal
    mkdir -m 700 "$runtime"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$runtime/display" \
        2>"$runtime/xvfb.log" &
    xvfb=$!
    waitFor -s "$runtime/display" 10 || { echo "Xvfb did not start"; exit 1; }
    XDG_RUNTIME_DIR=$runtime DISPLAY=:$(head -n 1 "$runtime/display") \
        weston --backend=x11-backend.so --socket=wayland-test --idle-time=0 --no-config \
        --width=1200 --height=960 >"$runtime/weston.log" 2>&1 &
    weston=$!
    waitFor -S "$runtime/wayland-test" 10 || { cat "$runtime/weston.log"; exit 1; }
    waitForReady "$runtime" || { echo "weston did not answer"; exit 1; }
    # OpenAL Soft's wave device writes its file once the program opens its
    # sound, which it does after its first frame is on the screen.
    printf '[general]\ndrivers=wave\n[wave]\nfile=%s/sound.wav\n' "$runtime" >"$runtime/alsoft.conf"
    (cd "$assets" && exec env -u DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$runtime" \
        WAYLAND_DISPLAY=wayland-test ALSOFT_CONF="$runtime/alsoft.conf" LP_NUM_THREADS=2 \
        "$demo" 2>"$runtime/stderr") &
    program=$!
    if ! waitFor -e "$runtime/sound.wav" 30; then
        echo "SIG$signal: the program's first frame did not come: $(cat "$runtime/stderr")"
        failed=1
    else
        sleep 0.5
        kill -"$signal" "$weston"
        start=$(date +%s%N)
        for _ in $(seq 1000); do
            kill -0 "$program" 2>/dev/null || break
            sleep 0.01
        done
        if kill -0 "$program" 2>/dev/null; then
            kill -KILL "$program"
        fi
        wait "$program"
        status=$?
        took=$((($(date +%s%N) - start) / 1000000))
        errors=$(cat "$runtime/stderr")
        echo "[ measured ] compositor sent SIG$signal: the program ended ${took} ms later, exit $status"
        if [[ $status -ne 1 || "$errors" != "Lost the connection to the display." ]]; then
            echo "SIG$signal: exit $status, stderr [$errors]; expected exit 1 and the lost line"
            failed=1
        fi
    fi
    program=""
    kill "$weston" 2>/dev/null
    wait "$weston" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    weston=""
    xvfb=""
done
exit $failed
