#!/usr/bin/env bash
# The installed program, as a user gets it: `cmake --install` to a prefix of
# its own and with DESTDIR, and the Debian package built by CPack, unpacked
# into a temporary root. Each installed program is started from a folder that
# holds no settings file and must reach its first frame (verlet-first-frame,
# on the X server of DISPLAY); a settings file in the working directory must
# still win.
#   install_tests.sh BUILD_DIR FIRST_FRAME_TOOL
set -euo pipefail
build=$(realpath "$1")
firstFrame=$(realpath "$2")
appTests=$(realpath "$(dirname "$0")/../app")
. "$(dirname "$0")/../harness/servers.sh"
begin_work verlet-install

entryValue() { # FILE KEY
    sed -n "s/^$2=//p" "$1"
}

# Runs PROGRAM in an empty folder of its own until its first frame.
firstFrameFromElsewhere() {
    local folder
    folder=$(mktemp -d "$work/elsewhere-XXXX")
    (cd "$folder" && "$firstFrame" "$1")
}

# A settings file in the working directory is read, not the installed one:
# this one has no <settings> element. Without a display, so that the error
# shows on stderr only and no box waits for a click.
workingDirectoryWins() {
    local folder output status=0
    folder=$(mktemp -d "$work/own-settings-XXXX")
    echo "<other/>" >"$folder/gamesettings.xml"
    output=$(cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY "$1" 2>&1) || status=$?
    [[ $status -eq 1 && "$output" == "Cannot find <settings> tag in gamesettings.xml."* ]] || {
        echo "exit $status: $output" >&2
        return 1
    }
}

# Every library the program loads, linked or opened at run time (libepoxy
# opens OpenGL and EGL, SDL the X11 and Wayland libraries, OpenAL Soft
# PulseAudio's), as the dynamic loader reports them: on X11 until the first
# frame, and on a Wayland compositor for a few seconds. Each must come with
# a package that the .deb's Depends or Recommends pull in. ALSA's plug-ins
# are left out: the machine's own ALSA configuration loads those.
loadedLibraries() { # PROGRAM OUTPUT_FOLDER
    local folder
    folder=$(mktemp -d "$work/libraries-XXXX")
    (cd "$folder" && LD_DEBUG=files LD_DEBUG_OUTPUT=$2/x11 "$firstFrame" "$1") >/dev/null 2>&1 || true
    (cd "$folder" && "$appTests/under_weston.sh" --ready "$build/tests/app/wayland_ready" \
        env LD_DEBUG=files LD_DEBUG_OUTPUT=$2/wayland timeout 5 "$1") >/dev/null 2>&1 || true
    cat "$2"/* | sed -n 's/.*calling init: //p' | grep -v '/alsa-lib/' | sort -u
}

packageOf() { # LIBRARY: the installed package that holds it
    local path
    path=$(realpath "$1")
    for candidate in "$path" "${path#/usr}"; do
        dpkg-query -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
    done
    echo "(no package)"
}

runtimeLibrariesDepended() { # DEB PROGRAM
    local ld=$work/ld roots closure library package faults=0 count=0
    mkdir -p "$ld"
    roots=$(dpkg-deb -f "$1" Depends Recommends | sed 's/^[A-Za-z]*: //' | tr ',|' '\n\n' |
        sed 's/(.*)//; s/ //g' | grep -v '^$')
    # shellcheck disable=SC2086
    closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
        --no-breaks --no-replaces --no-enhances $roots | grep -v '^ ' | sort -u)
    while read -r library; do
        count=$((count + 1))
        package=$(packageOf "$library")
        package=${package%%:*}
        if ! grep -qx "$package" <<<"$closure" && ! grep -qx "$package:amd64" <<<"$closure"; then
            echo "$library (from $package) comes with no package the .deb pulls in" >&2
            faults=$((faults + 1))
        fi
    done < <(loadedLibraries "$2" "$ld")
    [[ $count -gt 20 ]] || { echo "only $count libraries seen loaded" >&2; return 1; }
    grep -q 'libGL\.so\|libEGL\.so' <(cat "$ld"/*) || { echo "no OpenGL library seen" >&2; return 1; }
    [[ $faults -eq 0 ]]
}

# cmake --install to a prefix chosen only now.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
entry=$prefix/share/applications/verlet-demo.desktop
check "the entry starts the program of this prefix" \
    test "$(entryValue "$entry" Exec)" = "$prefix/bin/verlet-demo"
check "the entry needs no working directory" test -z "$(entryValue "$entry" Path)"
check "the entry's icon is there" test -f "$(entryValue "$entry" Icon)"
check "the prefix's program reaches its first frame" \
    firstFrameFromElsewhere "$(entryValue "$entry" Exec)"
check "the working directory's settings win" workingDirectoryWins "$prefix/bin/verlet-demo"

check "the entry passes desktop-file-validate" desktop-file-validate "$entry"
check "the AppStream file passes appstreamcli" \
    appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.example.verlet_demo.metainfo.xml"

# With DESTDIR the entry names the final place.
DESTDIR=$work/stage cmake --install "$build" --prefix /usr >/dev/null
entry=$work/stage/usr/share/applications/verlet-demo.desktop
check "under DESTDIR the entry names /usr/bin" test "$(entryValue "$entry" Exec)" = /usr/bin/verlet-demo
check "under DESTDIR the icon goes by name" test "$(entryValue "$entry" Icon)" = verlet-demo
check "under DESTDIR the data is staged" test -f "$work/stage/usr/share/verlet-demo/gamesettings.xml"

# The Debian package.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/verlet-demo_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' | grep -v '/$' | sort >"$work/contents"
expected=(
    usr/bin/verlet-demo
    usr/share/applications/verlet-demo.desktop
    usr/share/doc/verlet-demo/changelog.Debian.gz
    usr/share/doc/verlet-demo/copyright
    usr/share/icons/hicolor/16x16/apps/verlet-demo.png
    usr/share/icons/hicolor/256x256/apps/verlet-demo.png
    usr/share/icons/hicolor/32x32/apps/verlet-demo.png
    usr/share/icons/hicolor/48x48/apps/verlet-demo.png
    usr/share/man/man6/verlet-demo.6.gz
    usr/share/metainfo/org.example.verlet_demo.metainfo.xml
    usr/share/verlet-demo/background.png
    usr/share/verlet-demo/ball.png
    usr/share/verlet-demo/bounce.wav
    usr/share/verlet-demo/gamesettings.xml
    usr/share/verlet-demo/knock.wav
    usr/share/verlet-demo/spring.png
    usr/share/verlet-demo/stick.png
    usr/share/verlet-demo/thud.wav
    usr/share/verlet-demo/woodcircle.png
)
check "the package holds exactly the expected files" \
    diff <(printf '%s\n' "${expected[@]}") "$work/contents"
check "the package depends on SDL through dpkg-shlibdeps" \
    bash -c "dpkg-deb -f '$deb' Depends | grep -q 'libsdl2-2.0-0 (>='"
check "lintian finds no error" lintian --fail-on error "$deb"
root=$work/root
dpkg-deb -x "$deb" "$root"
check "the packaged binary is stripped" \
    bash -c "! readelf -S '$root/usr/bin/verlet-demo' | grep -q '\.debug_\|\.symtab'"
check "the unpacked program reaches its first frame" firstFrameFromElsewhere "$root/usr/bin/verlet-demo"
check "the package names every library the program loads" \
    runtimeLibrariesDepended "$deb" "$root/usr/bin/verlet-demo"

checks_passed
