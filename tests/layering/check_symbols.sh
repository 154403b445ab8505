#!/usr/bin/env bash
# The layering as the linker sees it, over the built archives and objects.
#   check_symbols.sh calls LIBRARIES KNOWN
#       Fails when a library of the program calls a function (or uses a
#       variable) that a library beside or above it defines: every undefined
#       symbol of a library must be defined, if by a library of the program at
#       all, only by the libraries of its own folder or of the folders below.
#   check_symbols.sh tests LIBRARIES KNOWN OBJECTS
#       Fails when an object file listed in OBJECTS (the build's
#       test_objects.txt, the tests' objects) defines a symbol that a library of the program defines: a test links
#       the real code and reaches into it through the backends' hooks only.
# LIBRARIES is the build's program_libraries.txt: "<layer> <folder> <target>
# <archive>" a line, bottom layer first. KNOWN holds the lines of the report
# that are known and allowed for now ("#" starts a comment).
set -euo pipefail

mode=$1
libraries=$2
known=$3
. "$(dirname "$0")/../harness/servers.sh"
begin_work verlet-layering

# "<symbol> <layer> <folder> <target>" for every symbol a library defines for
# good (not weak: inline functions and templates are defined in many places).
while read -r layer folder target archive; do
    nm -P -g --defined-only "$archive" 2>/dev/null |
        awk -v l="$layer" -v f="$folder" -v t="$target" \
            'NF >= 2 && $2 ~ /^[TDBRGSC]$/ { print $1, l, f, t }'
done <"$libraries" | sort -u -k1,1 -k4,4 >"$work/defined"

report() {
    grep -v '^#' "$known" | grep -v '^$' >"$work/known" || true
    c++filt <"$work/found" | grep -v -x -F -f "$work/known" >"$work/new" || true
    if [[ -s "$work/new" ]]; then
        echo "$1" >&2
        sed 's/^/  /' "$work/new" >&2
        exit 1
    fi
}

case "$mode" in
calls)
    while read -r layer folder target archive; do
        nm -P -g -u "$archive" 2>/dev/null | awk '{ print $1 }' | sort -u >"$work/undefined"
        join "$work/undefined" "$work/defined" |
            awk -v l="$layer" -v f="$folder" -v t="$target" \
                '$4 != t && $3 != f && $2 >= l { print t " uses " $1 ", defined by " $4 }'
    done <"$libraries" >"$work/found"
    report "Calls that run sideways or upward (a library uses what a library beside or above it defines):"
    ;;
tests)
    objects=$4
    while read -r object; do
        [[ -n "$object" ]] || continue
        nm -P -g --defined-only "$object" 2>/dev/null |
            awk 'NF >= 2 && $2 ~ /^[TDBRGSC]$/ { print $1 }' | sort -u >"$work/own"
        shown=${object#*/tests/}
        join "$work/own" "$work/defined" |
            awk -v o="${shown/CMakeFiles\/*.dir\//}" '{ print o " defines " $1 ", defined by " $4 }'
    done <"$objects" >"$work/found"
    report "Test objects that define a symbol of the program instead of linking it:"
    ;;
*)
    echo "usage: $0 calls LIBRARIES KNOWN | tests LIBRARIES KNOWN OBJECTS" >&2
    exit 2
    ;;
esac
