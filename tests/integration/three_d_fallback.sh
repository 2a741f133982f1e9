#!/usr/bin/env bash
# The 3-D run of the scene program when the device fails, headless on the virtual
# clock in a fresh home each time:
#  - a DrawPrimitive that fails leaves its description and the code's name in
#    "Test3D\RuntimeError", and from the next presented frame on the frames are
#    those of the 2-D run;
#  - a SetRenderTarget that fails draws nothing and leads, at exit, to the second
#    hardware-acceleration question: No stores "Is3D" = 0, Yes leaves it unstored.
#  - full screen with 3-D on a 1680 x 1050 desktop presents the centred 1400 x 1050
#    rectangle between black bars, and a click there reaches the same point of the
#    scene as in the window.
# Usage: three_d_fallback.sh <scene_check> <settings_store>
set -u
program="$1"
settings="$2"
key='Tamo Games\SceneCheck'
here="$(cd "$(dirname "$0")" && pwd)"

. "$here/fresh_home.sh"
fresh_home_root three-d-fallback

run() {  # run <name> <is3d> [NAME=VALUE ...]
    local name="$1" is3d="$2"
    shift 2
    fresh_home
    mkdir -p "$root/$name"
    [ "$is3d" = 1 ] && { "$settings" "$key" set-dword Is3D 1 || fail "could not store Is3D"; }
    if [ -n "${clicks:-}" ]; then
        printf '%s\n' "$clicks" >"$root/$name.script"
    else
        printf '1450 frame %s/b.png\n2550 frame %s/c.png\n2800 close\n' "$root/$name" \
            "$root/$name" >"$root/$name.script"
    fi
    (cd "$root/work" && env TAMO_WINDOW=headless TAMO_CLOCK=virtual \
        TAMO_HEADLESS_SCRIPT="$root/$name.script" TAMO_3D_REPORT="$root/$name.report" "$@" \
        "$program" 2>"$log")
    local rc=$?
    [ "$rc" -eq 0 ] || fail "$name run: exit code $rc"
    touch "$root/$name.report"
}

# ---- A failed draw ----
run flat 0
run failing 1 TAMO_DISPLAY_FAULTS=draw-primitive=40:DDERR_SURFACELOST
stored="$("$settings" "$key" get 'Test3D\RuntimeError')"
[ "$stored" = "DrawPrimitive (Tri) 1: DDERR_SURFACELOST" ] || fail "RuntimeError is '$stored'"
grep -q '^scene' "$root/failing.report" || fail "the failing run never drew in 3-D"
python3 "$here/scene_compare.py" --tolerance 0 --fraction 1 "$root/failing.report" \
    "$root/flat/b.png" "$root/failing/b.png" "$root/flat/c.png" "$root/failing/c.png" ||
    fail "after the failure the frames are not those of the 2-D run"

# ---- A failed render target ----
for answer in 7 6; do
    run target 1 TAMO_DISPLAY_FAULTS=set-render-target=DDERR_SURFACELOST \
        TAMO_HEADLESS_BOX_ANSWER=$answer
    # The video-card test draws on its own 100 x 100 target; the screen gets nothing.
    grep -q '^scene .* 800x600$' "$root/target.report" &&
        fail "a scene opened without a render target"
    stored="$("$settings" "$key" get Is3D)"
    if [ "$answer" = 7 ]; then
        [ "$stored" = 0 ] || fail "No to the second question left Is3D as '$stored'"
    else
        [ "$stored" = "<none>" ] || fail "Yes to the second question stored Is3D '$stored'"
    fi
done
# ---- The letterboxed full screen ----
clicks="1000 mouse-move 400 300
1050 mouse-down left
1100 mouse-up left
1450 frame $root/plain/b.png
1600 close"
# The windowed 3-D run is the picture the full screen must show, filtering and all.
run plain 1 TAMO_DISPLAY_FAULTS=caps=no-r5g6b5
grep -q '^Pressed 400 300$' "$log" || fail "the windowed click did not reach (400, 300)"
clicks="1000 mouse-move 840 525
1050 mouse-down left
1100 mouse-up left
1450 frame $root/full/b.png
1600 close"
run full 1 TAMO_DISPLAY_FAULTS=caps=no-r5g6b5 TAMO_SCENE_DESKTOP=1680x1050 \
    TAMO_SCENE_FULLSCREEN=1
grep -q '^scene .* 800x600$' "$root/full.report" || fail "the full screen did not draw in 3-D"
grep -q '^Pressed 400 300$' "$log" || fail "the full-screen click did not reach (400, 300)"
python3 "$here/frame_check.py" letterboxed "$root/plain/b.png" "$root/full/b.png" \
    140 0 1400 1050 3 || fail "the full screen does not show the centred 1400 x 1050 picture"
echo "PASS"
