#!/usr/bin/env bash
# The game's music in whole runs, headless in a fresh home.
#   capture: on the virtual clock with TAMO_AUDIO_CAPTURE, past the end of the title
#            music: it is heard from start-up on, and after its end it comes round
#            again from its first sample (the capture one title length later
#            matches the capture from the start).
#   sdl:     on SDL's dummy audio driver in real time, while the loading thread loads
#            the tracks (the tracker module among them): the run ends on its own with
#            code 0 and the device opened.
#   short-loop: a title of one frame above the mixer's rate, looping.
# Usage: hov_music_headless.sh <hov> <title.ogg as generated> capture|sdl|short-loop
set -u
hov="$1"
title="$2"
mode="$3"

. "$(cd "$(dirname "$0")" && pwd)/fresh_home.sh"
. "$(cd "$(dirname "$0")" && pwd)/hov_support.sh"
require_whole_start "$hov"
fresh_home_root hov-music
fresh_home
export TAMO_WINDOW=headless
cd "$root/work" || exit 1

case "$mode" in
capture)
    # The title's frames: the granule position of its last Ogg page.
    frames="$(python3 - "$title" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
last = data.rfind(b"OggS")
print(struct.unpack("<q", data[last + 6:last + 14])[0])
PY
)" || fail "the title music cannot be read"
    ms=$((frames * 1000 / 44100 + 6000))
    export TAMO_CLOCK=virtual TAMO_AUDIO=null
    printf '%d close\n' "$ms" >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" TAMO_AUDIO_CAPTURE="$root/capture.wav" \
        "$hov" 2>"$log" || fail "exit code $?"
    python3 - "$root/capture.wav" "$frames" <<'PY' || fail "the title music did not play and loop"
import math, struct, sys, wave
path, title = sys.argv[1], int(sys.argv[2])
with wave.open(path) as w:
    assert w.getframerate() == 44100 and w.getnchannels() == 2
    data = w.readframes(w.getnframes())
left = struct.unpack("<%dh" % (len(data) // 2), data)[0::2]
# The title fades in over the first seconds: heard, if softly, from 0.2 s on.
second = 44100
for start in range(second // 5, len(left) - second // 10, second // 10):
    part = left[start:start + second // 10]
    if math.sqrt(sum(s * s for s in part) / len(part)) < 20:
        sys.exit("silent at %.1f s" % (start / second))
def similarity(a, b):
    ma, mb = sum(a) / len(a), sum(b) / len(b)
    num = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    return num / math.sqrt(sum((x - ma) ** 2 for x in a) * sum((y - mb) ** 2 for y in b))
# The second time round is the first again (at a louder gain while the first
# faded in); a little off it is another sound.
for at in (2 * second, 4 * second):
    again = similarity(left[at:at + second], left[at + title:at + title + second])
    off = at + title + 1234
    other = similarity(left[at:at + second], left[off:off + second])
    if again < 0.98 or abs(other) > 0.8:
        sys.exit("at %d s the loop does not match (%.3f, %.3f)" % (at // second, again, other))
PY
    ;;
sdl)
    export TAMO_AUDIO=sdl SDL_AUDIODRIVER=dummy
    printf '2000 close\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" timeout 30 "$hov" 2>"$log" || fail "exit code $?"
    grep -q '^Update Count  = ' "$log" || fail "no run statistics"
    grep -q 'no sound device opened' "$log" && fail "the SDL device did not open"
    ;;
short-loop)
    # The title music replaced on disk by a WAV of one stereo frame at 48 kHz: the
    # mixer plays the loop at its own rate over and over, and the run ends in order.
    # Left 0, right 12000: what is heard is that frame (right on, left silent), not
    # the shipped title.
    export TAMO_CLOCK=virtual TAMO_AUDIO=null
    mkdir -p "$root/game"
    cp -r "$(dirname "$hov")"/* "$root/game/"
    mkdir -p "$root/game/music"
    python3 - "$root/game/music/title.wav" <<'PY'
import struct, sys
data = struct.pack("<hh", 0, 12000)
fmt = struct.pack("<HHIIHH", 1, 2, 48000, 48000 * 4, 4, 16)
body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", 4) + data
open(sys.argv[1], "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
PY
    sed 's/^File=title\.ogg$/File=title.wav/' "$(dirname "$0")/../../data/music/music.txt" \
        >"$root/game/music/music.txt"
    grep -qx 'File=title.wav' "$root/game/music/music.txt" || fail "no title.wav listed"
    printf '3000 close\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" TAMO_AUDIO_CAPTURE="$root/capture.wav" \
        "$root/game/hov" 2>"$log" || fail "exit code $?"
    grep -q "^Crash report" "$log" && fail "a crash report"
    grep "^MessageBox" "$log" && fail "a box"
    grep -q '^Update Count  = ' "$log" || fail "no run statistics"
    python3 - "$root/capture.wav" <<'PY' || fail "the one-frame title did not play"
import struct, sys, wave
with wave.open(sys.argv[1]) as w:
    data = w.readframes(w.getnframes())
samples = struct.unpack("<%dh" % (len(data) // 2), data)
left, right = samples[0::2], samples[1::2]
if len(right) < 44100 * 2:
    sys.exit("only %d frames captured" % len(right))
if any(left) or max(right) <= 0:
    sys.exit("left peak %d, right peak %d" % (max(map(abs, left)), max(right)))
PY
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "PASS"
