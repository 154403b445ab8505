#!/usr/bin/env bash
# The error box on Wayland, run by under_weston.sh: a settings file whose ball
# sprite is missing, the real program on weston. With zenity (what SDL shows
# the box with) the box comes up holding the message and, below it, the
# detail line; a Return closes it and the program ends with 1. Without zenity
# the text goes to a desktop notification instead (a stand-in notify-send
# that notes what it was asked to show). Nothing started here outlives it.
#   wayland_error_box.sh PROGRAM SEND_KEY ASSETS_DIR
set -euo pipefail
program=$1
sendKey=$2
. "$(dirname "$0")/../harness/servers.sh"
begin_work verlet-error-box
demo=""
at_exit+=('[ -z "$demo" ] || kill -KILL -- "-$demo" 2>/dev/null')

fixture=$work/assets
cp -r "$3" "$fixture"
sed -i 's/"ball.png"/"no-ball.png"/' "$fixture/gamesettings.xml"
message='Cannot load sprite "ball".'
detail="$fixture/no-ball.png: no such file"

# Starts the program in a session of its own (so that its box goes with it).
setsid=$(command -v setsid)
startDemo() { # ENV...
    (cd "$fixture" && exec env "$@" "$setsid" "$program" 2>"$work/stderr") &
    demo=$!
}

# Waits for the program to end; its exit status, or 124 after SECONDS.
waitForDemo() { # SECONDS
    for _ in $(seq $(($1 * 10))); do
        if ! kill -0 "$demo" 2>/dev/null; then
            local status=0
            wait "$demo" || status=$?
            demo=""
            return $status
        fi
        sleep 0.1
    done
    return 124
}

# With zenity: the box, its text, and a key that closes it.
if ! command -v zenity >/dev/null; then
    echo "FAILED: zenity is missing (scripts/setup installs it)" >&2
    exit 1
fi
startDemo
box=""
for _ in $(seq 200); do
    box=$(pgrep -s "$demo" -x zenity || true)
    [[ -n "$box" ]] && break
    sleep 0.1
done
check "the box comes up through zenity" test -n "$box"
if [[ -n "$box" ]]; then
    text=$(tr '\0' '\n' <"/proc/$box/cmdline")
    check "the box holds the message, then the detail line" \
        grep -qzF "$message"$'\n'"$detail" <<<"$text"
    sleep 2 # mapped and focused
    "$sendKey" Return
fi
status=0
waitForDemo 15 || status=$?
check "a Return closes the box and the program ends with 1" test $status -eq 1
check "standard error has the text" grep -qxF "$detail" "$work/stderr"

# Without zenity: a notification instead.
mkdir "$work/bin"
cat >"$work/bin/notify-send" <<EOS
#!/bin/sh
printf '%s\n' "\$@" >"$work/notified"
EOS
chmod +x "$work/bin/notify-send"
startDemo PATH="$work/bin"
status=0
waitForDemo 15 || status=$?
check "without zenity the program still ends with 1" test $status -eq 1
check "without zenity the text goes to a notification" \
    grep -qzF "$message"$'\n'"$detail" "$work/notified"
check "standard error has the text then too" grep -qxF "$detail" "$work/stderr"

checks_passed
