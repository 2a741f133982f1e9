#!/usr/bin/env bash
# Runs the sound check program headless in a fresh home.
#   capture: on the virtual clock with TAMO_AUDIO_CAPTURE; every logged play must
#            start in the capture at its tick, within one mixing block, and a
#            second start must read the Ogg sound from the per-user cache.
#   sdl:     on SDL's dummy audio driver in real time, with loads slowed so that
#            the output thread mixes while the loading thread loads and the main
#            thread plays; the run must end on its own with code 0.
#   fatal:   every buffer duplication fails after loading: the first click shows
#            the "Hey" box naming DSERR_OUTOFMEMORY and the program ends with 1.
# Usage: sound_check_headless.sh <sound_check> <assetgen> capture|sdl|fatal
set -u
program="$1"
assetgen="$2"
mode="$3"

. "$(cd "$(dirname "$0")" && pwd)/fresh_home.sh"
fresh_home_root sound-check
fresh_home
export TAMO_WINDOW=headless
cd "$root/work" || exit 1
"$assetgen" tone --output click.wav --hz 880 --frames 2205 --rate 22050 --amplitude 12000 &&
    "$assetgen" tone --output chime.ogg --hz 660 --frames 4410 --rate 44100 --channels 2 &&
    "$assetgen" tone --output beep.wav --hz 440 --frames 1102 --rate 11025 --bits 8 ||
    fail "the sounds could not be made"

# Clicks on the Play button at (20, 20, 150, 30), 400 ms apart.
script() {
    : >"$root/script"
    local t=$1
    for _ in 1 2 3 4 5 6; do
        printf '%d mouse-move 95 35\n%d mouse-down left\n%d mouse-up left\n' \
            "$t" $((t + 20)) $((t + 40)) >>"$root/script"
        t=$((t + 400))
    done
    printf '%d close\n' $((t + 300)) >>"$root/script"
}

case "$mode" in
capture)
    export TAMO_CLOCK=virtual TAMO_AUDIO=null
    script 1000
    for run in first second; do
        TAMO_HEADLESS_SCRIPT="$root/script" TAMO_AUDIO_CAPTURE="$root/$run.wav" \
            "$program" 2>"$log" || fail "exit code $? ($run run)"
        [ "$(grep -c '^Load .* ok$' "$log")" -eq 3 ] || fail "the sounds did not load ($run run)"
        [ "$(grep -c '^Play ' "$log")" -eq 6 ] || fail "not every click played ($run run)"
        cache="$(find "$root/data" -path '*/cached/chime.wav')"
        [ -s "$cache" ] || fail "no cache for the Ogg sound ($run run)"
        [ -n "$(find "$root/data" -iname click.wav)" ] && fail "a WAV sound was cached"
        # The second start reads the cache and leaves it as the first one wrote it.
        written="$(stat -c %y "$cache")"
        [ "$run" = first ] && first_written="$written"
        [ "$written" = "$first_written" ] || fail "the cache was written again ($run run)"
        grep '^Play ' "$log" >"$root/$run.plays"
        python3 - "$root/$run.wav" "$root/$run.plays" <<'PY' || fail "a sound started late or early ($run run)"
import struct, sys, wave
with wave.open(sys.argv[1]) as w:
    assert w.getframerate() == 44100 and w.getnchannels() == 2
    frames = w.readframes(w.getnframes())
left = struct.unpack("<%dh" % (len(frames) // 2), frames)[0::2]
ticks = [int(line.split()[3]) for line in open(sys.argv[2])]
# Onsets: the first loud frame after at least 50 ms of silence.
onsets, quiet = [], 10**9
for i, s in enumerate(left):
    if abs(s) > 200:
        if quiet >= 2205:
            onsets.append(i)
        quiet = 0
    else:
        quiet += 1
if len(onsets) != len(ticks):
    sys.exit("%d onsets for %d plays" % (len(onsets), len(ticks)))
for n, (onset, tick) in enumerate(zip(onsets, ticks)):
    expected = onsets[0] + (tick - ticks[0]) * 44100 // 1000
    if abs(onset - expected) > 1024:
        sys.exit("play %d at frame %d, expected %d" % (n, onset, expected))
PY
    done
    ;;
sdl)
    export TAMO_AUDIO=sdl SDL_AUDIODRIVER=dummy SOUND_CHECK_LOADING_MS=150
    script 200
    TAMO_HEADLESS_SCRIPT="$root/script" timeout 30 "$program" 2>"$log" || fail "exit code $?"
    [ "$(grep -c '^Load .* ok$' "$log")" -eq 3 ] || fail "the sounds did not load"
    grep -q '^Play ' "$log" || fail "nothing played"
    grep -q 'no sound device opened' "$log" && fail "the SDL device did not open"
    ;;
fatal)
    export TAMO_CLOCK=virtual TAMO_AUDIO=null SOUND_CHECK_FAIL_DUPLICATE=1
    script 1000
    TAMO_HEADLESS_SCRIPT="$root/script" "$program" 2>"$log"
    rc=$?
    [ "$rc" -eq 1 ] || fail "exit code $rc, not 1"
    grep -q 'Hey' "$log" || fail "no \"Hey\" box"
    grep -q 'DSERR_OUTOFMEMORY' "$log" || fail "the box does not name DSERR_OUTOFMEMORY"
    grep -q '^MessageBox: \[Hey\] DSERR_OUTOFMEMORY$' "$log" || fail "the box is not the sound layer's"
    # The program ends at the first failure; no later click is handled.
    [ "$(grep -c '^Play ' "$log")" -eq 1 ] || fail "clicks were handled after the failure"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "PASS"
