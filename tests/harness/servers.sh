# shellcheck shell=bash
# The test scripts' own servers and the way they wait, check and fail, sourced
# by every test script and by scripts/test-windows and scripts/check-package:
#   begin_work NAME          the script's own folder, $work; at exit every
#                            process in started is stopped, each command of
#                            at_exit runs, and $work is removed
#   start_x_server FOLDER    an Xvfb of its own ($x_server, $x_display)
#   start_weston RUNTIME [READY]  a Wayland compositor of its own ($weston)
#   start_sound_server FOLDER     a PulseAudio server of its own
#   record_monitor FILE      what that server's sink plays ($recorder)
#   stop PID / reap PID      stops one process started here / waits for it
#   within SECONDS COMMAND...     polls a command
#   fail MESSAGE             ends the script with the message and its logs
#   check NAME COMMAND... / checks_passed   named checks and their count
#   ended PID / nothing_printed   the program under test: ended, and silent
#                            ($work/demo.out and demo.err empty)
#   ends_with CODE SECONDS   the program under test ($program) ends so
#   watch_presents X_PROBE TITLE WAIT SECONDS   its window's pictures
# Nothing started here outlives the script, and nothing of the caller's
# (home folder, system servers' configuration) is read or written.

work=""
started=()
at_exit=()

begin_work() { # NAME
    work=$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX")
    trap end_work EXIT
}

# Errors are ignored here: a cleanup must not change the script's result.
end_work() {
    local command
    stop_started
    for command in "${at_exit[@]}"; do
        eval "$command" || true
    done
    [ -z "$work" ] || rm -rf --one-file-system "$work" || true
}

stop_started() {
    local pid
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
        kill -CONT "$pid" 2>/dev/null || true # a frozen one takes the signal too
    done
    for pid in "${started[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    started=()
}

stop() { # PID
    kill "$1" 2>/dev/null || true
    kill -CONT "$1" 2>/dev/null || true
    reap "$1" || true
}

# Waits for a process started here and forgets it; its exit status.
reap() { # PID
    local pid kept=() status=0
    wait "$1" 2>/dev/null || status=$?
    for pid in "${started[@]}"; do
        [ "$pid" = "$1" ] || kept+=("$pid")
    done
    started=("${kept[@]}")
    return $status
}

# Polls COMMAND every 50 ms for up to SECONDS; fails when it never succeeds.
within() { # SECONDS COMMAND...
    local tries=$(($1 * 20))
    shift
    while ! "$@" 2>/dev/null; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.05
    done
}

# The message, then the end of every log in $work and of the program's
# standard error there (demo.err).
fail() { # MESSAGE
    local log
    echo "FAIL: $*"
    for log in "$work"/*.log "$work"/demo.err; do
        if [ -s "$log" ]; then
            echo "--- $(basename "$log")"
            tail -n 20 "$log"
        fi
    done
    exit 1
}

checks_passed=0
checks_failed=0
check() { # NAME COMMAND...: one named check; the script goes on either way
    if "${@:2}"; then
        checks_passed=$((checks_passed + 1))
    else
        checks_failed=$((checks_failed + 1))
        echo "FAILED: $1" >&2
    fi
}
checks_passed() { # prints the count; fails when a check failed
    echo "$checks_passed passed, $checks_failed failed"
    [ "$checks_failed" -eq 0 ]
}

# Gone, or ended and waiting to be reaped.
ended() { # PID
    local state
    state=$(cut -d ' ' -f 3 "/proc/$1/stat" 2>/dev/null) || return 0
    [ "$state" = Z ]
}

ends_with() { # CODE SECONDS
    within "$2" ended "$program" || fail "the program did not end within $2 s"
    local code=0
    reap "$program" || code=$?
    [ "$code" -eq "$1" ] || fail "the program ended with $code, not $1"
}

# Waits up to WAIT seconds for the window TITLE, then records the time of
# every picture it presents, for up to SECONDS, into $work/presents (one a
# line): they count the program's frames.
watch_presents() { # X_PROBE TITLE WAIT SECONDS
    "$1" wait "$2" "$3" || fail "no window"
    "$1" presents "$2" "$4" >"$work/presents" 2>"$work/presents.log" &
    started+=("$!")
}

nothing_printed() {
    [ ! -s "$work/demo.err" ] || fail "the program wrote to standard error"
    [ ! -s "$work/demo.out" ] || fail "the program wrote to standard output"
}

# An X server of its own, its log in FOLDER/xvfb.log.
start_x_server() { # FOLDER
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
    x_server=$!
    started+=("$x_server")
    within 10 test -s "$1/display" || return 1
    x_display=:$(head -n 1 "$1/display")
}

# weston with its x11 backend (so that it has a seat, keyboard and all) on an
# X server of its own ($x_display), or with --headless its headless backend:
# no X server, no seat. Its socket is RUNTIME/wayland-test, its log
# RUNTIME/weston.log. weston makes its socket well before it answers its
# clients (many seconds on a busy machine), and the program gives a
# compositor only a few to answer: READY, a client that waits for an answer,
# is run when given. On failure the log tells why.
start_weston() { # RUNTIME READY|"" [--headless]
    local runtime=$1 ready=$2
    local options=(--socket=wayland-test --idle-time=0 --no-config)
    chmod 700 "$runtime"
    x_display=""
    if [ "${3:-}" = --headless ]; then
        XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so "${options[@]}" \
            >"$runtime/weston.log" 2>&1 &
    else
        start_x_server "$runtime" || return 1
        XDG_RUNTIME_DIR=$runtime DISPLAY=$x_display weston --backend=x11-backend.so \
            "${options[@]}" --width=1200 --height=960 >"$runtime/weston.log" 2>&1 &
    fi
    weston=$!
    started+=("$weston")
    within 10 test -S "$runtime/wayland-test" || return 1
    [ -z "$ready" ] || XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-test timeout 60 "$ready"
}

# A PulseAudio server with a null sink, verlet_test: everything it and its
# clients read lives in FOLDER, and PULSE_SERVER and PULSE_CLIENTCONFIG
# point this script's clients at it. Its pid is $sound_server.
start_sound_server() { # FOLDER
    local folder=$1
    mkdir -p "$folder/runtime" "$folder/home" "$folder/state"
    : >"$folder/daemon.conf"
    printf 'autospawn = no\n' >"$folder/client.conf"
    local socket="$folder/runtime/native"
    export PULSE_SERVER="unix:$socket" PULSE_CLIENTCONFIG="$folder/client.conf"
    env -i PATH="$PATH" HOME="$folder/home" XDG_RUNTIME_DIR="$folder/runtime" \
        XDG_CONFIG_HOME="$folder/home" PULSE_RUNTIME_PATH="$folder/runtime" \
        PULSE_STATE_PATH="$folder/state" PULSE_CONFIG="$folder/daemon.conf" \
        PULSE_CLIENTCONFIG="$folder/client.conf" \
        pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
        --high-priority=no --realtime=no --log-target=stderr \
        -L "module-null-sink sink_name=verlet_test rate=44100 channels=2" \
        -L "module-native-protocol-unix socket=$socket auth-anonymous=1" \
        2>"$folder/pulseaudio.log" &
    sound_server=$!
    started+=("$sound_server")
    within 10 pactl info >/dev/null || return 1
}

# The sink's monitor into FILE (16-bit stereo at 44100 Hz, raw) until the
# recorder, $recorder, is stopped; its log beside FILE.
record_monitor() { # FILE
    parec -d verlet_test.monitor --format=s16le --rate=44100 --channels=2 --raw \
        --latency-msec=10 >"$1" 2>"$(dirname "$1")/parec.log" &
    recorder=$!
    started+=("$recorder")
    within 10 test -s "$1" || return 1
}
