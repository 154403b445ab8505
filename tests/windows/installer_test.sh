#!/usr/bin/env bash
# The installer under Wine, on the run's Xvfb (DISPLAY) and Wine prefix
# (WINEPREFIX): it installs silently into a folder given with /D, whose name
# is not ASCII; the installed program, started from another folder, finds its
# data there and runs; the uninstaller removes every file, the Start-menu entry and the
# uninstall entry.
# usage: installer_test.sh INSTALLER_FOLDER X_PROBE
set -euo pipefail

folder=$1 x_probe=$2
title="Verlet Demo"
: "${DISPLAY:?the run's X server}" "${WINEPREFIX:?the run's Wine prefix}"
installer=$(find "$folder" -maxdepth 1 -name 'verlet-demo-*-windows-x64.exe' | head -n 1)
[ -n "$installer" ] || { echo "FAIL: no installer in $folder (scripts/build-windows makes it)"; exit 1; }
[ -x "$x_probe" ] || { echo "FAIL: $x_probe is missing (build the desktop first)"; exit 1; }

. "$(dirname "$0")/../harness/servers.sh"
begin_work verlet-install
target="$WINEPREFIX/drive_c/verlet-démo-test"
at_exit+=('rm -rf "$target"')
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/verlet-demo"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\verlet-demo'

echo "installer: $(basename "$installer"), $(stat -c %s "$installer") bytes"
wine "$installer" /S '/D=C:\verlet-démo-test' </dev/null >/dev/null 2>&1 || fail "the installer failed"
for file in verlet-demo.exe LICENSE.txt data/gamesettings.xml data/background.png \
    data/bounce.wav Uninstall.exe; do
    [ -f "$target/$file" ] || fail "not installed: $file"
done
[ -f "$start_menu/Verlet Demo.lnk" ] || fail "no Start-menu entry"
wine reg query "$uninstall_key" </dev/null >/dev/null 2>&1 || fail "no uninstall entry"

# From a folder without settings: the installed data is found. With a sound
# server of the test's own, so that the program has a device to open and
# nothing to say about sound.
start_sound_server "$work" || fail "the sound server did not start"
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && exec wine "$target/verlet-demo.exe") </dev/null \
    >"$work/demo.out" 2>"$work/demo.err" &
program=$!
started+=("$program")
"$x_probe" wait "$title" 30 || fail "the installed program shows no window"
before=$("$x_probe" picture)
picture_changed() {
    [ "$("$x_probe" picture)" != "$before" ]
}
within 5 picture_changed || fail "the installed program draws nothing"
"$x_probe" keys "$title" Escape || fail "Escape could not be pressed"
code=0
reap "$program" || code=$?
[ "$code" -eq 0 ] || fail "the installed program ended with $code"
[ ! -s "$work/demo.err" ] || fail "the installed program wrote to standard error"

# The uninstaller copies itself away and runs from there: it is done when
# the folder is gone and then the Start-menu entry (it removes them in that
# order).
wine "$target/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller failed"
gone() {
    [ ! -e "$1" ]
}
within 30 gone "$target" || fail "left behind: $(cd "$target" && find . -mindepth 1 | tr '\n' ' ')"
within 10 gone "$start_menu" || fail "the Start-menu entry is left behind"
! wine reg query "$uninstall_key" </dev/null >/dev/null 2>&1 || fail "the uninstall entry is left behind"
echo "windows installer: passed"
