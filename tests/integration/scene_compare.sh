#!/usr/bin/env bash
# Runs a program headless on the virtual clock with one input script, without and
# with "Is3D" = 1 in its settings, and compares the frames the script's "frame"
# commands wrote (scene_compare.py). The script names its frames "@OUT@/name.png".
# Usage: scene_compare.sh PROGRAM SETTINGS-KEY SCRIPT SETTINGS-TOOL [compare options]
# SCENE_COMPARE_ENV may hold extra "NAME=VALUE" words for both runs, and
# SCENE_COMPARE_DWORDS "NAME=NUMBER" settings stored before both.
set -u
program="$1"
key="$2"
script="$3"
settings="$4"
shift 4
here="$(cd "$(dirname "$0")" && pwd)"

. "$here/fresh_home.sh"
fresh_home_root scene-compare

run() {  # run <name> <is3d>
    fresh_home
    mkdir -p "$root/$1"
    local dword
    for dword in ${SCENE_COMPARE_DWORDS:-}; do
        "$settings" "$key" set-dword "${dword%%=*}" "${dword#*=}" || fail "could not store $dword"
    done
    [ "$2" = 1 ] && { "$settings" "$key" set-dword Is3D 1 || fail "could not store Is3D"; }
    sed "s|@OUT@|$root/$1|g" "$script" >"$root/$1.script"
    (cd "$root/work" && env TAMO_WINDOW=headless TAMO_CLOCK=virtual \
        TAMO_HEADLESS_SCRIPT="$root/$1.script" TAMO_3D_REPORT="$root/$1.report" \
        ${SCENE_COMPARE_ENV:-} "$program" 2>"$log")
    local rc=$?
    [ "$rc" -eq 0 ] || fail "$1 run: exit code $rc"
    touch "$root/$1.report"
}

run flat 0
[ -s "$root/flat.report" ] && fail "the 2-D run drew through the device"
run deep 1
runtime="$("$settings" "$key" get 'Test3D\RuntimeError')"
[ "$runtime" = "<none>" ] || [ -z "$runtime" ] || fail "the 3-D run failed: $runtime"

frames=()
for flat in "$root"/flat/*.png; do
    name="$(basename "$flat")"
    [ -s "$root/deep/$name" ] || fail "the 3-D run wrote no $name"
    frames+=("$flat" "$root/deep/$name")
done
[ "${#frames[@]}" -gt 0 ] || fail "the script wrote no frame"
python3 "$here/scene_compare.py" "$@" "$root/deep.report" "${frames[@]}" ||
    fail "the 3-D frames differ from the 2-D frames"
echo "PASS"
