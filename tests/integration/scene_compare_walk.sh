#!/usr/bin/env bash
# The game in 3-D against 2-D where only a game draws: the screen walk's level-1
# walk for the comparison, run without and then with "Is3D" = 1 (the walk stores
# it before the start), frames compared with scene_compare.py. Both runs must list
# the same update counts beside their frames: the same game, frame for frame.
# Usage: scene_compare_walk.sh WALK-PROGRAM FOLDER [compare options]
# FOLDER keeps the frames (flat/, deep/) and the 3-D run's device report.
set -u
walk="$1"
out="$2"
shift 2
here="$(cd "$(dirname "$0")" && pwd)"

. "$here/fresh_home.sh"
fresh_home_root scene-compare-walk

# Each walk makes a temporary home of its own: the two run side by side.
start() {  # start <name> <is3d>
    rm -rf "${out:?}/$1" "$out/$1.report"
    mkdir -p "$out/$1"
    # No R5G6B5 textures on the 32-bit display: their quantisation alone would exceed
    # the tolerance for opaque pictures.
    env SCENE_WALK_OUT="$out/$1" SCENE_WALK_IS3D="$2" TAMO_3D_REPORT="$out/$1.report" \
        TAMO_DISPLAY_FAULTS=caps=no-r5g6b5 \
        "$walk" --gtest_filter='ScreenWalk.LevelOneInThreeD*' >"$root/$1.log" 2>&1 &
}
finish() {  # finish <name> <pid>
    wait "$2"
    local rc=$?
    log="$root/$1.log"
    [ "$rc" -eq 0 ] || fail "$1 walk: exit code $rc"
    [ -s "$out/$1/frames.txt" ] || fail "the $1 walk listed no frame"
    touch "$out/$1.report"
}

fresh_home
start flat 0
flat=$!
start deep 1
deep=$!
# A walk that failed leaves the other one stopped.
trap 'kill "$flat" "$deep" 2>/dev/null; rm -rf "$root"' EXIT
finish flat "$flat"
[ -s "$out/flat.report" ] && fail "the 2-D walk drew through the device"
finish deep "$deep"
cmp -s "$out/flat/frames.txt" "$out/deep/frames.txt" ||
    fail "the walks played different games: $(paste -d' ' "$out/flat/frames.txt" \
        "$out/deep/frames.txt" | tr '\n' ';')"

frames=()
while read -r name _; do
    [ -s "$out/flat/$name.png" ] && [ -s "$out/deep/$name.png" ] || fail "no frame $name"
    frames+=("$out/flat/$name.png" "$out/deep/$name.png")
done <"$out/flat/frames.txt"
python3 "$here/scene_compare.py" "$@" "$out/deep.report" "${frames[@]}" ||
    fail "the 3-D frames differ from the 2-D frames"
echo "PASS"
