#!/usr/bin/env bash
# scripts/package is reproducible: run in two copies of the source tree (its
# history included) at different paths, one after the other, it writes the
# same .deb byte for byte, every file in it dated at the last commit.
#   reproducible_package.sh SOURCE_DIR
set -euo pipefail
source=$(realpath "$1")
. "$(dirname "$0")/../harness/servers.sh"
begin_work verlet-reproducible

# The working tree as it is, without its build folders.
for copy in first second-at-another-path; do
    mkdir "$work/$copy"
    tar -C "$source" --exclude='./build*' --exclude=./out --exclude=node_modules -cf - . |
        tar -C "$work/$copy" -xf -
    VERLET_JOBS=4 "$work/$copy/scripts/package" >"$work/$copy.path" 2>"$work/$copy.log" ||
        fail "scripts/package failed in the $copy copy"
done
first=$work/first/$(cat "$work/first.path")
second=$work/second-at-another-path/$(cat "$work/second-at-another-path.path")
cmp "$first" "$second" || {
    diff <(dpkg-deb -I "$first"; dpkg-deb -c "$first") <(dpkg-deb -I "$second"; dpkg-deb -c "$second")
    fail "two packages of the same tree differ"
}
epoch=$(git -C "$source" log -1 --format=%ct)
dated=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M')
dpkg-deb -c "$first" | awk -v d="$dated" '$4 " " $5 != d { print; bad = 1 } END { exit bad }' ||
    fail "files in the package are not dated at the last commit ($dated)"
echo "reproducible: $(basename "$first"), $(stat -c %s "$first") bytes, twice the same"
