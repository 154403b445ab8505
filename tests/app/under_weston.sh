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

. "$(dirname "$0")/../harness/servers.sh"
begin_work verlet-weston
if [[ "${1:-}" == "--headless" ]]; then
    shift
    start_weston "$work" "$ready" --headless || fail "weston did not start or answer"
else
    start_weston "$work" "$ready" || fail "weston did not start or answer"
fi

status=0
env -u DISPLAY XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY=wayland-test \
    VERLET_WESTON_X_DISPLAY="$x_display" "$@" || status=$?
exit $status
