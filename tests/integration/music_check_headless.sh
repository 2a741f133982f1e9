#!/usr/bin/env bash
# Runs the music check program headless in a fresh home.
#   capture: on the virtual clock with TAMO_AUDIO_CAPTURE: the title music is heard
#            from start-up on and still after its one second, so it loops; the
#            tracks load.
#   sdl:     on SDL's dummy audio driver in real time, with loads slowed so that the
#            tracks load while the main thread fades the title, and a track fades
#            in after; the run must end on its own with code 0.
#   fmod:    the application with the use-sample-library flag: the title is a sample
#            song cached as a plain WAV, the effect loads from an ".mp3" file and is
#            cached, the music is heard, and the program ends in order with code 0.
# Usage: music_check_headless.sh <music_check> <assetgen> capture|sdl|fmod
set -u
program="$1"
assetgen="$2"
mode="$3"

. "$(cd "$(dirname "$0")" && pwd)/fresh_home.sh"
fresh_home_root music-check
fresh_home
export TAMO_WINDOW=headless
cd "$root/work" || exit 1
"$assetgen" tone --output title.ogg --hz 440 --frames 44100 --rate 44100 --channels 2 \
        --amplitude 16000 &&
    "$assetgen" tone --output track1.ogg --hz 550 --frames 22050 --rate 22050 &&
    "$assetgen" tone --output track2.ogg --hz 660 --frames 22050 --rate 44100 --channels 2 &&
    "$assetgen" xm --output tune.xm --orders 4 &&
    "$assetgen" tone --output beep.wav --hz 880 --frames 4410 --rate 44100 &&
    lame --silent beep.wav beep.mp3 && rm beep.wav ||
    fail "the songs could not be made"

# Audible: the left channel's RMS over each window of the capture, from..to seconds.
audible() {
    python3 - "$1" "$2" "$3" <<'PY'
import math, struct, sys, wave
path, start, end = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
with wave.open(path) as w:
    assert w.getframerate() == 44100 and w.getnchannels() == 2
    frames = w.readframes(w.getnframes())
left = struct.unpack("<%dh" % (len(frames) // 2), frames)[0::2]
window = 4410
t = start
while t < end:
    part = left[int(t * 44100):int(t * 44100) + window]
    if len(part) < window:
        sys.exit("the capture ends at %.2f s" % (len(left) / 44100))
    rms = math.sqrt(sum(s * s for s in part) / len(part))
    if rms < 1000:
        sys.exit("silent at %.1f s (rms %.0f)" % (t, rms))
    t += 0.1
PY
}

case "$mode" in
capture)
    export TAMO_CLOCK=virtual TAMO_AUDIO=null
    printf '3000 close\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" TAMO_AUDIO_CAPTURE="$root/capture.wav" \
        "$program" 2>"$log" || fail "exit code $?"
    grep -q '^Title loaded$' "$log" || fail "the title did not load"
    [ "$(grep -c '^Load .* ok$' "$log")" -eq 3 ] || fail "the tracks did not load"
    audible "$root/capture.wav" 0.2 2.8 || fail "the title music was not heard throughout"
    ;;
sdl)
    export TAMO_AUDIO=sdl SDL_AUDIODRIVER=dummy MUSIC_CHECK_LOADING_MS=150 MUSIC_CHECK_FADE_AT=20 \
        MUSIC_CHECK_PLAY_TRACK=1
    printf '1500 close\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" timeout 30 "$program" 2>"$log" || fail "exit code $?"
    [ "$(grep -c '^Load .* ok$' "$log")" -eq 3 ] || fail "the tracks did not load"
    grep -q '^Fade title at update 20$' "$log" || fail "the title did not fade"
    # The fade began before the last track had loaded.
    fade=$(grep -n '^Fade title' "$log" | cut -d: -f1)
    last=$(grep -n '^Load track2' "$log" | cut -d: -f1)
    [ "$fade" -lt "$last" ] || fail "the title faded only after loading"
    grep -q '^Track at update' "$log" || fail "no track faded in"
    grep -q 'no sound device opened' "$log" && fail "the SDL device did not open"
    ;;
fmod)
    export TAMO_CLOCK=virtual TAMO_AUDIO=null MUSIC_CHECK_FMOD=1
    printf '2500 close\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" TAMO_AUDIO_CAPTURE="$root/capture.wav" \
        "$program" 2>"$log" || fail "exit code $?"
    grep -q '^Title loaded$' "$log" || fail "the title did not load"
    [ "$(grep -c '^Load .* ok$' "$log")" -eq 3 ] || fail "the tracks did not load"
    grep -q '^Effect beep ok$' "$log" || fail "the MP3 effect did not load"
    [ -s "$(find "$root/data" -path '*/cached/title.wav')" ] || fail "no cache for the title"
    [ -s "$(find "$root/data" -path '*/cached/beep.wav')" ] || fail "no cache for the effect"
    audible "$root/capture.wav" 0.2 2.2 || fail "the title music was not heard throughout"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "PASS"
