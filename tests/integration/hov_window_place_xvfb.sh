#!/usr/bin/env bash
# Where the game's window comes up and what place it stores, on the SDL backend in a
# virtual X server of 1280 x 1024, first without a window manager, then under
# openbox, each from a fresh home whose only setting is the windowed mode:
#   1. the first start centres the 800 x 600 window (client corner 240, 180) and
#      stores that place (PreferredX 239, PreferredY 150: the window's outer corner,
#      whatever frame a manager puts around it);
#   2. ten Alt+Enter round trips (window, full screen, window) bring the window back
#      where it was each time, and the place stored after them is the same;
#   3. a restart shows it there again;
#   4. moved from outside (as a user drags it), the new place is stored and the next
#      start shows the window there.
# Skips (exit 77) without Xvfb, xdotool, xwininfo, xprop or openbox; fails when the
# game cannot start whole.
# Usage: hov_window_place_xvfb.sh <path to hov>
set -u
hov="$1"

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/fresh_home.sh"
. "$here/xvfb.sh"
xvfb_skip_unless_installed xdotool xwininfo xprop openbox
. "$here/hov_support.sh"
# A box the game shows when it cannot start would wait for an answer on the X screen.
require_whole_start "$hov"
xvfb_start_home hov-place 1280x1024x24
unset TAMO_WINDOW TAMO_CLOCK
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
manager=""
stop_manager() {
    [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
    manager=""
}
trap 'stop_manager; xvfb_cleanup' EXIT
case_name=""
settings_file() { echo "$XDG_CONFIG_HOME/tamo/tamo workshop%5Chov.settings"; }

# An integer setting as stored: "Name=4:" and four little-endian bytes, each either
# itself or %XX.
stored() {
    python3 - "$(settings_file)" "$1" <<'EOF'
import re, sys
for line in open(sys.argv[1], encoding="latin-1"):
    name, _, value = line.rstrip("\n").partition("=")
    if name == sys.argv[2] and value.startswith("4:"):
        raw = re.sub(r"%([0-9A-F]{2})", lambda m: chr(int(m.group(1), 16)), value[2:])
        print(int.from_bytes(raw.encode("latin-1"), "little", signed=True))
        break
EOF
}

# Waits until a viewable window named Hov is <width> pixels wide; sets $window and
# $corner ("x,y" of its client area on the screen). Fails after 10 s.
wait_for_hov() {
    local info
    for _ in $(seq 1 200); do
        kill -0 "$program" 2>/dev/null || fail "$case_name: the program ended"
        # Asked by name: a manager's own windows (openbox keeps dozens) cost no
        # look each.
        for candidate in $(xdotool search --name '^Hov$' 2>/dev/null); do
            [ "$(xdotool getwindowname "$candidate" 2>/dev/null)" = Hov ] || continue
            info="$(xwininfo -id "$candidate" 2>/dev/null)" || continue
            if grep -q "Map State: IsViewable" <<<"$info" &&
                [ "$(sed -n 's/^ *Width: //p' <<<"$info")" = "$1" ]; then
                window="$candidate"
                corner="$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info"),$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")"
                return
            fi
        done
        sleep 0.05
    done
    fail "$case_name: no window Hov $1 pixels wide ($(xvfb_state))"
}

# Starts the game from its folder and waits for its window and the end of loading,
# after which the keys reach the game.
start_game() {
    : >"$log"
    (cd "$(dirname "$hov")" && exec ./hov) 2>"$log" &
    program=$!
    wait_for_hov 800
    for _ in $(seq 1 200); do
        grep -q "^Resource Loading Time" "$log" && return
        kill -0 "$program" 2>/dev/null || fail "$case_name: the program ended while loading"
        sleep 0.05
    done
    fail "$case_name: loading did not end"
}

stop_game() {
    local rc
    kill -TERM "$program"
    wait "$program"
    rc=$?
    program=""
    [ "$rc" -eq 0 ] || fail "$case_name: exit code $rc"
}

# Without a manager nothing gives a new window the keyboard: it is given first.
press_alt_enter() {
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key alt+Return
}

expect_corner() {  # expect_corner X,Y WHEN
    [ "$corner" = "$1" ] || fail "$case_name: $2 the window's client corner is at $corner, not $1"
}

expect_stored() {  # expect_stored X Y WHEN
    local x y
    x="$(stored PreferredX)"
    y="$(stored PreferredY)"
    [ "$x,$y" = "$1,$2" ] || fail "$case_name: $3 the stored place is ${x:-none},${y:-none}, not $1,$2"
}

# One desktop: with or without a manager; <moved corner> is where the client of a
# window moved to (300, 200) from outside lands, <moved place> what must be stored.
check_desktop() {
    local movedCorner="$2" movedX="$3" movedY="$4" trip
    case_name="$1"
    fresh_home
    store_windowed

    start_game
    expect_corner 240,180 "first start:"
    stop_game
    expect_stored 239 150 "after the first start"

    start_game
    expect_corner 240,180 "second start:"
    for trip in $(seq 1 10); do
        press_alt_enter
        wait_for_hov 1280
        press_alt_enter
        wait_for_hov 800
        expect_corner 240,180 "after Alt+Enter round trip $trip"
    done
    stop_game
    expect_stored 239 150 "after ten Alt+Enter round trips"

    start_game
    expect_corner 240,180 "restart:"
    # As a user's drag, the client window is moved; a manager puts its frame there.
    xdotool windowmove "$window" 300 200
    for _ in $(seq 1 40); do
        wait_for_hov 800
        [ "$corner" = "$movedCorner" ] && break
        sleep 0.05
    done
    expect_corner "$movedCorner" "moved from outside:"
    # The server has moved the window; the program takes the move from its queue at
    # its next update. A start this fast can be told to end before that update.
    sleep 1
    stop_game
    expect_stored "$movedX" "$movedY" "after the move"

    start_game
    expect_corner "$movedCorner" "start after the move:"
    stop_game
    expect_stored "$movedX" "$movedY" "after the start after the move"
    echo "PASS: $case_name"
}

# Without a manager the client is where it is put: at 300, 200, its outer corner
# (the layer's fixed frame: 1 pixel left, 30 above) at 299, 170.
check_desktop "without a window manager" 300,200 299 170

# openbox frames a window with a 1-pixel border and a 20-pixel caption, and puts
# that frame's corner at 300, 200: the client at 301, 220.
openbox >/dev/null 2>&1 &
manager=$!
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
done
check_desktop "under openbox" 301,220 300 190
stop_manager
