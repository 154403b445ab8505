#!/usr/bin/env bash
# The README's Install commands, exactly as written there (docs/install.md
# must show the same), in a copy of the source tree and with a home folder of
# their own (`~/.local` is the prefix they name): they must build and install
# the program with its manual page, and the installed program must answer
# --version. Files in assets/ that are not shipped (capture frames in
# assets/out/, a picture of one's own) stay out of the install.
#   readme_install.sh SOURCE_DIR
set -euo pipefail
source=$(realpath "$1")
. "$(dirname "$0")/../harness/servers.sh"
begin_work verlet-readme-install

# The first code block after the "## Install" heading.
awk '/^## Install$/ { inside = 1; next }
     inside && /^```/ { if (block) exit; block = 1; next }
     block' "$source/README.md" >"$work/commands"
grep -q '^cmake --install' "$work/commands" || {
    echo "no Install commands found in README.md" >&2
    exit 1
}
# docs/install.md repeats them for its own readers: the same lines.
awk '/^## From the source, into a prefix$/ { inside = 1; next }
     inside && /^```/ { if (block) exit; block = 1; next }
     block' "$source/docs/install.md" >"$work/install-doc-commands"
diff -u --label README.md --label docs/install.md "$work/commands" "$work/install-doc-commands" >&2 || {
    echo "docs/install.md's commands differ from the README's" >&2
    exit 1
}

mkdir "$work/source" "$work/home"
tar -C "$source" --exclude='./build*' --exclude=./.git --exclude=./out \
    --exclude=node_modules -cf - . | tar -C "$work/source" -xf -
mkdir -p "$work/source/assets/out"
for stray in out/frame-0001.png out/frame-0001.wav mine.png mine.wav notes.xml; do
    cp "$work/source/assets/ball.png" "$work/source/assets/$stray"
done
echo "README's Install commands:" && cat "$work/commands"
(cd "$work/source" && HOME=$work/home CMAKE_BUILD_PARALLEL_LEVEL=4 bash -euo pipefail "$work/commands")

failures=0
for file in bin/verlet-demo share/man/man6/verlet-demo.6.gz share/verlet-demo/gamesettings.xml \
    share/applications/verlet-demo.desktop; do
    [[ -f "$work/home/.local/$file" ]] || {
        echo "FAILED: ~/.local/$file was not installed" >&2
        failures=$((failures + 1))
    }
done
shipped="background.png ball.png bounce.wav gamesettings.xml knock.wav spring.png stick.png thud.wav woodcircle.png"
installed=$(cd "$work/home/.local/share/verlet-demo" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | xargs)
[[ "$installed" == "$shipped" ]] || {
    echo "FAILED: share/verlet-demo/ holds '$installed', not the shipped '$shipped'" >&2
    failures=$((failures + 1))
}
version=$("$work/home/.local/bin/verlet-demo" --version) || failures=$((failures + 1))
[[ "$version" == "verlet-demo "* ]] || {
    echo "FAILED: --version printed '$version'" >&2
    failures=$((failures + 1))
}
[[ $failures -eq 0 ]]
