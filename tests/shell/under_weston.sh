#!/usr/bin/env bash
# Runs a command on a Wayland compositor of its own: weston with its x11
# backend (so that it has a seat, keyboard and all) nested in an Xvfb of its
# own, sockets in a private runtime folder. The command gets WAYLAND_DISPLAY
# and no DISPLAY; the X display weston shows on is in VERLET_WESTON_X_DISPLAY,
# for sending it keys. With --headless, weston's headless backend instead: no
# X server, no seat. Everything started here is stopped again.
#   under_weston.sh [--ready WAYLAND_READY] [--headless] COMMAND [ARGUMENT...]
set -euo pipefail

ready=""
if [[ "${1:-}" == "--ready" ]]; then
    ready=$2
    shift 2
fi

runtime=$(mktemp -d)
chmod 700 "$runtime"
xvfb=""
weston=""
finish() {
    [[ -n "$weston" ]] && kill "$weston" 2>/dev/null && wait "$weston" 2>/dev/null
    [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$runtime"
}
trap finish EXIT

waitFor() { # TEST PATH: up to 10 s
    for _ in $(seq 100); do
        if test "$1" "$2"; then return 0; fi
        sleep 0.1
    done
    echo "under_weston: $2 did not appear" >&2
    return 1
}

options=(--socket=wayland-test --idle-time=0 --no-config)
xdisplay=""
if [[ "${1:-}" == "--headless" ]]; then
    shift
    XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so "${options[@]}" \
        >"$runtime/weston.log" 2>&1 &
    weston=$!
else
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$runtime/display" \
        2>"$runtime/xvfb.log" &
    xvfb=$!
    waitFor -s "$runtime/display"
    xdisplay=:$(head -n 1 "$runtime/display")
    XDG_RUNTIME_DIR=$runtime DISPLAY=$xdisplay weston --backend=x11-backend.so "${options[@]}" \
        --width=1200 --height=960 >"$runtime/weston.log" 2>&1 &
    weston=$!
fi
if ! waitFor -S "$runtime/wayland-test"; then
    cat "$runtime/weston.log" >&2
    exit 1
fi
# weston makes its socket well before it answers its clients (many seconds on
# a busy machine), and the program gives a compositor only a few to answer.
if [[ -n "$ready" ]] &&
    ! XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-test timeout 60 "$ready"; then
    echo "under_weston: weston did not answer" >&2
    exit 1
fi

status=0
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-test \
    VERLET_WESTON_X_DISPLAY="$xdisplay" "$@" || status=$?
exit $status
