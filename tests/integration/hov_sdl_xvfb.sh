#!/usr/bin/env bash
# Runs the built program on the SDL backend inside a virtual X server: it must open
# its window, present frames there and, told to end as a session end tells it,
# save and leave with exit code 0. Skips (exit 77) when Xvfb is not installed.
# Usage: hov_sdl_xvfb.sh <path to hov>
set -u
hov="$1"

if ! command -v Xvfb >/dev/null 2>&1 || ! command -v import >/dev/null 2>&1; then
    echo "SKIP: Xvfb or ImageMagick's import is not installed"
    exit 77
fi

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/fresh_home.sh"
. "$here/xvfb.sh"
xvfb_start_home hov-xvfb 1280x1024x24
unset TAMO_WINDOW TAMO_CLOCK
# Only the picture is under test: no sound device is needed.
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
cd "$root/work" || exit 1

"$hov" 2>"$root/stderr" &
program=$!

# Started: the drawing area shows up on the black X screen, as an 800 x 600 block
# wherever the window was placed (the lit part of a screenshot, trimmed).
shown=""
for _ in $(seq 1 60); do
    kill -0 "$program" 2>/dev/null || break
    if import -window root "$root/screen.png" 2>/dev/null; then
        shown="$(convert "$root/screen.png" -trim -format '%w x %h' info: 2>/dev/null)"
        [ "$shown" = "800 x 600" ] && break
    fi
    sleep 0.1
done
kill -0 "$program" 2>/dev/null || fail "the program ended by itself"
[ "$shown" = "800 x 600" ] || fail "the X screen shows ${shown:-nothing} instead of the drawing area"
# A second start on the same desktop gives way to the first and says so.
"$hov" 2>"$root/stderr2"
rc=$?
[ "$rc" -eq 0 ] || fail "second instance: exit code $rc"
[ "$(grep -c "already runs for this user" "$root/stderr2")" = 1 ] ||
    fail "second instance: no line saying it handed over"
grep -q "^Update Count  = " "$root/stderr2" && fail "second instance ran a main loop"
# A few more frames, then the end of the session.
sleep 1
kill -TERM "$program"
wait "$program"
rc=$?
program=""
[ "$rc" -eq 0 ] || fail "exit code $rc"
draws="$(sed -n 's/^Draw Count    = //p' "$root/stderr")"
[ -n "$draws" ] || fail "no run statistics"
[ "$draws" -ge 1 ] || fail "no frame presented"
find "$root/config" -name '*.settings' | grep -q . || fail "no settings stored"
echo "PASS: $draws frames on $DISPLAY"
