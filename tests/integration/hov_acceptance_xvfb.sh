#!/usr/bin/env bash
# The acceptance run, in two parts, each from a fresh home on the SDL backend under a
# virtual X server, driven through the X server with xdotool as a player would.
# First the program `make play` starts (build/game/hov, from its own folder): the
# splash, the player screen with its first tip, the tip's button, a name, OK, the
# title, Play and the levels with their tip, then Alt+F4, which must end it in order
# with exit code 0. Then the acceptance walk (HovAcceptanceWalk.cpp), the walk runner
# on the real clock started as main starts it from the same folder: a new player,
# the options, level 1 played out by mouse, the results, every announcement and the
# title's quit, exit code 0. A screenshot of each screen goes to the review folder.
# Given a level (1-10), only the walk runs, through a whole game of that level
# instead (its tab opened on the new player's profile), the table shot every 10
# seconds of play; the walk's log, with a line of the hands and the draw pile at each
# shot, is kept as walk.log in the review folder.
# Skips (exit 77) when Xvfb, xdotool or ImageMagick is not installed; fails when the
# game cannot start whole.
# Usage: hov_acceptance_xvfb.sh <path to hov> <review folder> <acceptance walk> [level]
set -u
hov="$1"
level="${4:-}"
# The folder and the walk are used from the program's folder: made absolute first.
mkdir -p "$2"
review="$(cd "$2" && pwd)"
walk="$(cd "$(dirname "$3")" && pwd)/$(basename "$3")"

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/fresh_home.sh"
. "$here/xvfb.sh"
xvfb_skip_unless_installed xdotool import convert
. "$here/hov_support.sh"
require_whole_start "$hov"
# A fresh home starts on the full screen: 800 x 600 scaled by 1.6 into 1280 x 1024,
# 32 rows of letterbox above.
xvfb_start_home hov-acceptance 1280x1024x24
mkdir -p "$review"
rm -f "$review"/*.png

# A drawing-area point as the X screen shows it.
screen_x() { echo $(($1 * 8 / 5)); }
screen_y() { echo $(($2 * 8 / 5 + 32)); }
click() {  # click X Y: the drawing-area point
    xdotool mousemove "$(screen_x "$1" "$2")" "$(screen_y "$1" "$2")"
    sleep 0.3
    xdotool click 1
    sleep 0.5
}
shot() {  # shot NAME
    import -window root "$review/$1.png" 2>/dev/null || fail "no screenshot of $1"
}
# Mean brightness of a screenshot, 0..1.
lit() { convert "$1" -colorspace Gray -format '%[fx:mean]' info:; }

unset TAMO_WINDOW TAMO_CLOCK
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# The program as `make play` starts it; not for a chosen level, which is about the
# game.
if [ -z "$level" ]; then
    (cd "$(dirname "$hov")" && exec ./hov) 2>"$log" &
    program=$!
    xvfb_wait_for_window "Hov"
    [ -n "$window" ] || fail "no window named Hov"
    # The splash: its first picture is up for a few seconds.
    sleep 1.5
    shot splash
    [ "$(convert "$review/splash.png" -trim -format '%w x %h' info: 2>/dev/null)" != "" ] ||
        fail "nothing on the X screen"
    # Loading and the splash's last picture, then the player screen with its tip.
    for _ in $(seq 1 60); do
        kill -0 "$program" 2>/dev/null || fail "the program ended during the splash"
        grep -q "^Update Count" "$log" && fail "the program ended during the splash"
        sleep 0.5
        shot player-tip
        # The player screen lies dimmed over the title: the frame darkens after the
        # bright closing picture.
        awk -v l="$(lit "$review/player-tip.png")" 'BEGIN { exit !(l < 0.2) }' && break
    done
    sleep 1
    shot player-tip
    # The switch to the full screen made the window anew; Xvfb runs no window manager,
    # so the keyboard goes to it only once it is focused.
    xvfb_wait_for_window "Hov"
    [ -n "$window" ] || fail "no window named Hov after the splash"
    xdotool windowfocus --sync "$window" 2>/dev/null
    click 397 214
    shot player
    click 400 170
    xdotool type --delay 80 "Ash"
    sleep 0.5
    shot player-named
    click 396 504
    sleep 2
    shot title
    # Play: the levels over the title, their tip first.
    click 283 299
    sleep 1.5
    shot levels-tip
    click 397 324
    sleep 1
    shot levels
    kill -0 "$program" 2>/dev/null || fail "the program ended before Alt+F4"
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key alt+F4
    xvfb_wait_for_end 10 "still running 10 s after Alt+F4"
    [ "$rc" -eq 0 ] || fail "exit code $rc"
    grep -q "^Update Count  = " "$log" || fail "no run statistics"
    profile="$(find "$XDG_DATA_HOME" -name 'profile*.dat' | head -n1)"
    [ -n "$profile" ] || fail "no profile saved for the new player"
    grep -q "Ash" "$profile" || fail "the saved profile does not hold the name typed"
fi

# The walk: a home of its own (the runner makes it), the same X server and folder.
fresh_home
log="$root/walk.log"
if [ -n "$level" ]; then
    test="AcceptanceWalk.AWholeGameOfTheChosenLevelByMouse"
else
    test="AcceptanceWalk.AWholeGameByMouseAndKeyboardThroughTheXServer"
fi
(cd "$(dirname "$hov")" && HOV_ACCEPTANCE_SHOTS="$review" HOV_ACCEPTANCE_LEVEL="$level" \
    exec "$walk" --gtest_filter="$test") >"$log" 2>&1 &
program=$!
wait "$program"
rc=$?
program=""
[ -z "$level" ] || cp "$log" "$review/walk.log"
[ "$rc" -eq 0 ] || fail "the acceptance walk ended with exit code $rc"
grep -q "^\[  PASSED  \] 1 test" "$log" || fail "the acceptance walk did not run"
shots="splash player-tip player title options options-fastest levels-tip levels table results
    title-levels title-again"
# Level 1 always brings an award; a later level's game may not, but is shot on the way.
if [ -z "$level" ]; then
    shots="$shots table-mid-game award-1"
else
    shots="$shots table-010s"
fi
for shot in $shots; do
    [ -s "$review/walk-$shot.png" ] || fail "no screenshot of $shot in the walk"
done
echo "PASS: screenshots in $review"
