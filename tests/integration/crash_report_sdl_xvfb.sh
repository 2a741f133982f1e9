#!/usr/bin/env bash
# The reporter's "Fatal Error!" window on the SDL backend inside a virtual X server:
# the check program faults with "-crash", the reporter's window shows above
# everything, with the heading and the report drawn in it, and a click on "Close
# Now" lets the crashed process end by its signal.
# Skips (exit 77) when Xvfb, xdotool or ImageMagick's import is not installed.
# Usage: crash_report_sdl_xvfb.sh <path to widget_check>
set -u
check="$1"

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/fresh_home.sh"
. "$here/xvfb.sh"
xvfb_skip_unless_installed xdotool import
xvfb_start_home crash-xvfb 1024x768x24
unset TAMO_WINDOW TAMO_CRASH_HANDLER
export SDL_VIDEODRIVER=x11
cd "$root/work" || exit 1

printf '500 close\n' >"$root/script"
TAMO_HEADLESS_SCRIPT="$root/script" "$check" -crash 2>"$log" &
program=$!
xvfb_wait_for_window "Fatal Error!"
[ -n "$window" ] || fail "no Fatal Error! window appeared"
sleep 0.5
# Without a window manager the window stands where it asked to: client 400 x 300
# at (64, 64). The heading's first letters and the report field's text are ink on
# the face colour and the white field.
import -window root "$root/shot.png" || fail "no screenshot"
ink() {  # count of dark pixels in a w x h box at x, y
    convert "$root/shot.png" -crop "$3x$4+$1+$2" -threshold 40% -negate -format '%[fx:mean*w*h]' info:
}
heading=$(ink 72 72 200 14)
report=$(ink 76 160 300 60)
# Some ink, but far from all: an undrawn (black) window would be dark throughout.
awk -v h="$heading" -v r="$report" 'BEGIN { exit !(h > 50 && h < 1400 && r > 200 && r < 9000) }' ||
    fail "the window's texts were not drawn (heading $heading, report $report dark pixels)"
# "Close Now", alone and across the window: its middle ends the report.
xdotool mousemove 264 344 click 1
xvfb_wait_for_end 5 "Close Now did not end the report"
[ "$rc" -eq $((128 + 11)) ] || fail "exit code $rc, not SIGSEGV"
echo "PASS: the report window showed its texts and Close Now ended the process by its signal"
