#!/usr/bin/env bash
# The game's music in whole runs, headless in a fresh home.
#   capture: on the virtual clock with TAMO_AUDIO_CAPTURE, past the end of the title
#            music: it is heard from start-up on, and after its end it comes round
#            again from its first sample (the capture one title length later
#            matches the capture from the start).
#   sdl:     on SDL's dummy audio driver in real time, while the loading thread loads
#            the tracks (the tracker module among them): the run ends on its own with
#            code 0 and the device opened.
# Usage: hov_music_headless.sh <hov> <title.ogg as generated> capture|sdl
set -u
hov="$1"
title="$2"
mode="$3"

. "$(cd "$(dirname "$0")" && pwd)/fresh_home.sh"
. "$(cd "$(dirname "$0")" && pwd)/hov_support.sh"
skip_unless_starts "$hov"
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
*)
    fail "unknown mode $mode"
    ;;
esac
echo "PASS"
