#!/usr/bin/env bash
# Runs the built game headless on the virtual clock in a fresh home and checks the
# last frame for the text the generated fonts draw on the title screen's first form:
# the loading line in the default font at the top left, the other nine fonts' lines
# under it, and nothing anywhere else. Skips (77) while the game cannot start whole.
# Usage: hov_fonts_headless.sh <path to hov>
set -u
hov="$1"

command -v convert >/dev/null 2>&1 || { echo "FAIL: ImageMagick's convert is missing" >&2; exit 1; }

. "$(cd "$(dirname "$0")" && pwd)/fresh_home.sh"
. "$(cd "$(dirname "$0")" && pwd)/hov_support.sh"
skip_unless_starts "$hov"
fresh_home_root hov-fonts
fresh_home
# A first start opens full screen; the frame checks are for the 800 x 600 window.
store_windowed
export TAMO_WINDOW=headless TAMO_CLOCK=virtual
cd "$root/work" || exit 1

# Pixels of the frame's rectangle WxH+X+Y that are far brighter than the dark
# background: the white text's covered pixels.
bright_pixels() {
    convert "$root/frame.png" -crop "$1" +repage -colorspace gray -threshold 50% \
        -format "%[fx:round(mean*w*h)]" info:
}

# The loading thread runs in real time while virtual time runs as fast as the
# main loop goes, so the close comes late enough for a slow (sanitised, loaded)
# machine to finish loading and draw the nine lines first.
printf '30000 close\n' >"$root/script"
TAMO_HEADLESS_SCRIPT="$root/script" TAMO_HEADLESS_FRAME="$root/frame.png" \
    "$hov" 2>"$root/stderr"
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
# A font that does not load raises the abort flag, and the program closes at once.
count="$(sed -n 's/^Update Count  = //p' "$root/stderr")"
[ "${count:-0}" -ge 200 ] || fail "only ${count:-0} updates: start-up or loading stopped"
grep -q "^Resource Loading Time: " "$root/stderr" || fail "loading did not finish"
[ -s "$root/frame.png" ] || fail "no frame written"

# The default font's line: its top at y 40, about 15 pixels high, from x 40.
line="$(bright_pixels 300x18+30+38)"
[ "$line" -ge 60 ] || fail "the default font's line shows $line text pixels"
# The nine lines of the other fonts below it.
lines="$(bright_pixels 300x230+30+60)"
[ "$lines" -ge 600 ] || fail "the other fonts' lines show $lines text pixels"
# Nothing to the right of the text or below it.
for empty in 420x560+360+20 760x280+20+300; do
    stray="$(bright_pixels "$empty")"
    [ "$stray" -eq 0 ] || fail "$stray text pixels in the empty area $empty"
done
echo "PASS: fonts"
