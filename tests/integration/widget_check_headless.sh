#!/usr/bin/env bash
# Runs the widget check program headless on the virtual clock in a fresh home. A
# first short run reports the dialog's layout; a second run presses a control
# behind the modal dialog, then the dialog's NO button, then the control again,
# and the log must show what the manager and the application were told.
# Usage: widget_check_headless.sh <path to widget_check>
set -u
program="$1"
frame_check="$(cd "$(dirname "$0")" && pwd)/frame_check.py"

. "$(cd "$(dirname "$0")" && pwd)/fresh_home.sh"
fresh_home_root widget-check
fresh_home
export TAMO_WINDOW=headless TAMO_CLOCK=virtual
cd "$root/work" || exit 1

run() {
    TAMO_HEADLESS_SCRIPT="$root/script" TAMO_HEADLESS_FRAME="$root/frame.png" \
        "$program" 2>"$log"
    local rc=$?
    [ "$rc" -eq 0 ] || fail "exit code $rc"
}

# Line number of the first line matching a pattern (empty when none).
first_line() {
    grep -n -m1 -e "$1" "$log" | cut -d: -f1
}

# ---- Layout ----
printf '500 close\n' >"$root/script"
run
dialog="$(sed -n 's/^Dialog //p' "$log")"
set -- $dialog
[ "$#" -eq 4 ] || fail "no dialog layout"
[ "$1 $2 $3" = "200 120 400" ] || fail "dialog at $dialog"
[ "$4" -gt 0 ] || fail "dialog height $4"
yes_button="$(sed -n 's/^DialogButton 1000 //p' "$log")"
no_button="$(sed -n 's/^DialogButton 1001 //p' "$log")"
set -- $yes_button
[ "$#" -eq 4 ] && [ "$1" -eq 224 ] && [ "$3" -eq 172 ] || fail "YES button at $yes_button"
set -- $no_button
[ "$#" -eq 4 ] && [ "$1" -eq 404 ] && [ "$3" -eq 172 ] || fail "NO button at $no_button"
no_x=$(($1 + $3 / 2))
no_y=$(($2 + $4 / 2))
dialog_h="$(echo "$dialog" | cut -d' ' -f4)"

# The frame written at the end of that run still shows the dialog: its panel, the
# outline and both texts.
[ -s "$root/frame.png" ] || fail "no frame written while the dialog was up"
cp "$root/frame.png" "$root/dialog.png"
python3 "$frame_check" dialog "$root/dialog.png" 200 120 400 "$dialog_h" ||
    fail "the dialog's panel or text is missing from the frame"

# ---- Presses ----
# The push button at (20, 20, 150, 30) and the check box at (20, 70) are left of
# the dialog, so only the modal block can keep a press from them.
cat >"$root/script" <<SCRIPT
1000 mouse-move 95 35
1050 mouse-down left
1100 mouse-up left
1200 mouse-move 30 80
1250 mouse-down left
1300 mouse-up left
2000 mouse-move $no_x $no_y
2100 mouse-down left
2200 mouse-up left
2600 mouse-move 95 35
2650 mouse-down left
2700 mouse-up left
2800 mouse-move 30 80
2850 mouse-down left
2900 mouse-up left
3200 close
SCRIPT
run

# Nothing behind the dialog heard the first presses: the first event for the
# push button and the check box are the ones after the dialog closed.
answer="$(first_line '^ButtonPressed(3007)$')"
[ -n "$answer" ] || fail "NO was not pressed"
behind="$(first_line '^Button[A-Za-z]*(1)$')"
[ -n "$behind" ] || fail "the push button never answered, even after the dialog closed"
[ "$behind" -gt "$answer" ] || fail "a press behind the dialog reached the push button"
checked="$(first_line '^CheckboxChanged(2, ')"
[ -n "$checked" ] || fail "the check box never answered, even after the dialog closed"
[ "$checked" -gt "$answer" ] || fail "a press behind the dialog reached the check box"

# NO is reported as its answer id, the hook comes before the pop, the focus returns.
grep -q '^ButtonClick(3007)$' "$log" || fail "no ButtonClick(3007)"
grep -q '^ButtonClick(2007)$' "$log" && fail "YES reported"
grep -q '^ModalDialogClosed modal-stack 1$' "$log" || fail "ModalDialogClosed after the pop"
grep -q '^ModalStackAfterClose 0$' "$log" || fail "the modal entry was not popped"
closed="$(first_line '^ModalStackAfterClose')"
focus="$(sed -n "$((closed + 1))p" "$log")"
[ "$focus" = "Focus edit" ] || fail "focus after the close: $focus"

# The frame on screen when NO was pressed shows the dialog's panel.
lit="$(sed -n 's/^DialogPixelsLit \([0-9]*\) .*/\1/p' "$log")"
[ -n "$lit" ] || fail "no frame was presented while the dialog was up"
[ "$lit" -gt 0 ] || fail "the dialog's area is all black"
[ -s "$root/frame.png" ] || fail "no frame written"

# ---- Shadow ----
# The dialog is dragged by its margin (10 px in, clear of the grab clamp) in one
# move to x -8 (the left limit) and down so that its bottom shadow band lies across
# the white edit field at (20, 150, 150, 24). Under the band the field must show at
# half its brightness, compared with the frame of the first run.
shadow_y=$((170 - dialog_h))
cat >"$root/script" <<SCRIPT
300 mouse-move 300 130
350 mouse-down left
450 mouse-move 92 $((130 + shadow_y - 120))
500 mouse-up left
800 close
SCRIPT
run
python3 "$frame_check" shadow "$root/frame.png" "$root/dialog.png" -8 "$shadow_y" 400 "$dialog_h" ||
    fail "the dialog's shadow does not darken what lies under it"
python3 "$frame_check" dialog "$root/frame.png" -8 "$shadow_y" 400 "$dialog_h" ||
    fail "the dragged dialog's panel or text is missing"

# ---- Resources ----
# A resource description names a picture, a bitmap font and a sound (by absolute
# paths: the program runs in its own folder): the check
# program draws the first two at (20, 420) and plays the sound. The picture is a
# 24 x 16 block of (200, 40, 160); the font's glyphs are white, 6 pixels wide,
# advancing 7, with ascent 10, and the text is drawn at (40, 12) in the view.
mkdir -p "$root/work/res"
python3 - "$root/work/res" <<'PY'
import struct, sys, zlib
folder = sys.argv[1]
def png(name, width, height, rgba):
    raw = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))
    def chunk(tag, body):
        return (struct.pack(">I", len(body)) + tag + body +
                struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF))
    with open(f"{folder}/{name}", "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
png("check.png", 24, 16, (200, 40, 160, 255))
png("glyphs.png", 16, 12, (255, 255, 255, 255))
with open(f"{folder}/font.txt", "w") as f:
    f.write("CreateLayer Main;\nLayerSetImage Main glyphs.png;\nLayerSetAscent Main 10;\n"
            "LayerSetImageMap Main ('A' 'B') ((0 0 6 12) (8 0 6 12));\n"
            "LayerSetCharWidths Main ('A' 'B') (7 7);\n")
# One tenth of a second of a 440 Hz square wave, 22050 Hz, 16-bit mono.
samples = b"".join(struct.pack("<h", 8000 if (i // 25) % 2 else -8000) for i in range(2205))
with open(f"{folder}/check.wav", "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, 22050, 44100, 2, 16) + b"data" +
            struct.pack("<I", len(samples)) + samples)
with open(f"{folder}/../resources.xml", "w") as f:
    f.write('<?xml version="1.0"?>\n<ResourceDescription>\n'
            f'<Group name="check">\n<SetDefaults path="{folder}/" idprefix="CHECK_"/>\n'
            '<Image path="check.png" id="IMAGE"/>\n<Font path="font.txt" id="FONT"/>\n</Group>\n'
            '<Group name="sounds">\n<Sound path="check" id="SOUND" volume="0.5"/>\n</Group>\n'
            '</ResourceDescription>\n')
PY
printf '500 close\n' >"$root/script"
TAMO_HEADLESS_SCRIPT="$root/script" TAMO_HEADLESS_FRAME="$root/frame.png" \
    TAMO_AUDIO=null TAMO_AUDIO_CAPTURE="$root/capture.wav" \
    "$program" -resources="$root/work/resources.xml" 2>"$log" || fail "exit code $? with -resources"
grep -q '^Resources 1 $' "$log" || fail "the description's group did not load: $(grep '^Resources' "$log")"
grep -q '^ResourceView 20 420 200 24 text ABBA$' "$log" || fail "no resource view"
python3 "$frame_check" block "$root/frame.png" 20 420 24 16 200 40 160 ||
    fail "the description's picture is missing from the frame"
python3 "$frame_check" white "$root/frame.png" 60 420 30 16 250 ||
    fail "the bitmap-font text is missing from the frame"
# The sound goes through the application's sound manager, which loads it and plays it.
grep -q '^SoundResources 1 ' "$log" || fail "the sound group did not load: $(grep '^SoundResources' "$log")"
grep -q '^SoundPlayed ' "$log" || fail "the loaded sound was not played"
# ... and it reached the mixer: the null output's capture holds the square wave.
python3 - "$root/capture.wav" <<'PY' || fail "the played sound is not in the capture"
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(b"data")
samples = struct.unpack("<%dh" % ((len(data) - at - 8) // 2), data[at + 8:at + 8 + (len(data) - at - 8) // 2 * 2])
sys.exit(0 if max(abs(v) for v in samples) > 1000 else 1)
PY

[ -n "${WIDGET_CHECK_SHOW:-}" ] && cat "$log" >&2
echo "PASS"
