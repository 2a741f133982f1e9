#!/usr/bin/env bash
# Runs the built game headless on the virtual clock in a fresh home and checks the
# fonts on the first screens a new player sees. First the player screen over the
# darkened title, once its tip is dismissed: its labels in the profile-list font, the grey label of the OK
# button a missing name disables, and the title beneath at half brightness. Then,
# after "Zoë" is typed and OK clicked, the title in full screen (a new profile is
# not windowed): the welcome line in its font, the version line and the button
# labels. Fails when the game cannot start whole.
# Usage: hov_fonts_headless.sh <path to hov>
set -u
hov="$1"

command -v convert >/dev/null 2>&1 || { echo "FAIL: ImageMagick's convert is missing" >&2; exit 1; }

. "$(cd "$(dirname "$0")" && pwd)/fresh_home.sh"
. "$(cd "$(dirname "$0")" && pwd)/hov_support.sh"
require_whole_start "$hov"
fresh_home_root hov-fonts
fresh_home
# The first start opens a window; the new profile then switches to full screen.
store_windowed
export TAMO_WINDOW=headless TAMO_CLOCK=virtual
cd "$root/work" || exit 1

# Pixels of the frame's rectangle WxH+X+Y whose grey level is above PERCENT.
pixels_above() {
    convert "$1" -crop "$2" +repage -colorspace gray -threshold "$3%" \
        -format "%[fx:round(mean*w*h)]" info:
}
# A rectangle of the drawing area (x y w h) in the full-screen frame: 800 x 600
# scaled by 1.6 into the 1280 x 1024 desktop, 32 pixels from the top.
full() {
    printf '%dx%d+%d+%d' $(($3 * 8 / 5)) $(($4 * 8 / 5)) $(($1 * 8 / 5)) $(($2 * 8 / 5 + 32))
}

# The loading thread runs in real time while virtual time runs as fast as the main
# loop goes, so the input comes late enough for a slow (sanitised, loaded) machine
# to have finished loading and opened the player screen.
# Tip 0 lies over the player screen first: its OK takes it away, and a click in the
# name field gives the field back the keyboard the tip took.
cat >"$root/script" <<SCRIPT
19500 mouse-move 397 214
19550 mouse-down left
19600 mouse-up left
19700 mouse-move 397 171
19750 mouse-down left
19800 mouse-up left
20000 frame $root/player.png
20100 text Zoë
20500 mouse-move 400 510
20600 mouse-down left
20650 mouse-up left
22000 frame $root/title.png
22100 close
SCRIPT
TAMO_HEADLESS_SCRIPT="$root/script" "$hov" 2>"$root/stderr"
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
grep -q "^Resource Loading Time: " "$root/stderr" || fail "loading did not finish"
for frame in player title; do
    [ -s "$root/$frame.png" ] || fail "no $frame frame written"
done

# The player screen (466 x 560 at 167, 20) in its window.
p="$root/player.png"
[ "$(pixels_above "$p" 300x24+250+130 60)" -ge 60 ] || fail "no name label"
[ "$(pixels_above "$p" 300x24+250+378 60)" -ge 60 ] || fail "no opponents label"
# OK without a name: a grey label, nothing white on the button.
[ "$(pixels_above "$p" 80x24+360+492 55)" -ge 10 ] || fail "the disabled OK shows no label"
[ "$(pixels_above "$p" 80x24+360+492 75)" -eq 0 ] || fail "the disabled OK label is not grey"
# Left of the player picture the title lies at half brightness: nothing above half.
[ "$(pixels_above "$p" 60x560+100+20 52)" -eq 0 ] || fail "the title beneath is not darkened"

# The title in full screen, the new player's block drawn.
t="$root/title.png"
# The welcome line's glyphs stand from its top at y 158 (its baseline is the font's
# ascent lower) on the title's dark board, so only the letters are bright there.
[ "$(pixels_above "$t" "$(full 100 150 250 30)" 80)" -ge 100 ] || fail "no welcome line"
[ "$(pixels_above "$t" "$(full 600 472 130 20)" 70)" -ge 30 ] || fail "no version line"
[ "$(pixels_above "$t" "$(full 120 295 100 26)" 80)" -ge 40 ] || fail "no button label"
echo "PASS: fonts"
