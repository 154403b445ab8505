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

. "$(dirname "$0")/../harness/servers.sh"
begin_work verlet-wayland-loss
program=""
at_exit+=('[ -z "$program" ] || kill -KILL "$program" 2>/dev/null')

failed=0
for signal in KILL TERM; do
    runtime=$work/$signal
    mkdir -m 700 "$runtime"
    start_weston "$runtime" "$ready" || {
        echo "weston did not start or answer"
        tail -n 20 "$runtime"/*.log
        exit 1
    }
    # OpenAL Soft's wave device writes its file once the program opens its
    # sound, which it does after its first frame is on the screen.
    printf '[general]\ndrivers=wave\n[wave]\nfile=%s/sound.wav\n' "$runtime" >"$runtime/alsoft.conf"
    (cd "$assets" && exec env -u DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$runtime" \
        WAYLAND_DISPLAY=wayland-test ALSOFT_CONF="$runtime/alsoft.conf" LP_NUM_THREADS=2 \
        "$demo" 2>"$runtime/stderr") &
    program=$!
    if ! within 30 test -e "$runtime/sound.wav"; then
        echo "SIG$signal: the program's first frame did not come: $(cat "$runtime/stderr")"
        failed=1
        kill -KILL "$program" 2>/dev/null
        wait "$program" 2>/dev/null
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
    stop "$weston"
    stop "$x_server"
done
exit $failed
