#!/usr/bin/env bash
# One whole game of level 1 through the shipped program, headless on the virtual
# clock, with the real music library and the null sound output capturing what it
# mixed. A new player (windowed, the game speed at its fastest) opens level 1; then
# a loop of clicks plays (level_one_clicks of hov_support.sh), which leaves the
# finished game on its results. The loop knows no card of the deck: it plays
# whatever the level deals.
# The clock starts at the same tick every run, and the game's draws are seeded from
# it, so the run plays the same game each time.
# Once the profile counts the game played, the run is ended by SIGTERM (an orderly
# close) and checked: exit code 0, the profile's record of level 1, the capture as
# long as the run and heard throughout, with no clipped runs.
# Usage: hov_whole_game_headless.sh <path to hov>
set -u
hov="$1"

. "$(cd "$(dirname "$0")" && pwd)/fresh_home.sh"
. "$(cd "$(dirname "$0")" && pwd)/hov_support.sh"
require_whole_start "$hov"
fresh_home_root hov-game
fresh_home
export TAMO_WINDOW=headless TAMO_CLOCK=virtual TAMO_AUDIO=null
cd "$root/work" || exit 1
store_windowed
profile="$XDG_DATA_HOME/Tamo Workshop/Hov/profile0.dat"
# Virtual time the loop may take for the game; the script closes the run after it.
loop_ms=900000

# The way to the table, in client points of the 800 x 600 window: the first tip,
# the new player Ash (his profile starts in full screen: Alt+Enter back to the
# window), the options' tip, the speed thumb dragged past Brisk, OK, Play, the
# levels' tip, level 1.
{
    new_player_lines
    cat <<'EOF'
9500 key 13 down alt
9550 key 13 up alt
10500 mouse-move 167 349
10600 mouse-down left
10650 mouse-up left
12100 mouse-move 397 548
12200 mouse-down left
12250 mouse-up left
12600 mouse-move 448 206
12700 mouse-down left
12800 mouse-move 600 206
12900 mouse-move 720 206
13000 mouse-up left
13400 mouse-move 344 500
13500 mouse-down left
13550 mouse-up left
14000 mouse-move 282 299
14100 mouse-down left
14150 mouse-up left
15500 mouse-move 397 304
15600 mouse-down left
15650 mouse-up left
16000 mouse-move 393 140
16100 mouse-down left
16150 mouse-up left
EOF
    # The playing loop, a click every 30 ms, as long as the loop may take.
    level_one_clicks $((loop_ms / 30 / 150 + 1)) | awk -v start=18000 -v len="$loop_ms" '
    BEGIN { t = start; end = start + len }
    t < end {
        printf "%d mouse-move %d %d\n%d mouse-down left\n%d mouse-up left\n", t, $1, $2, t + 10, t + 20
        t += 30
    }
    END { printf "%d close\n", t + 1000 }'
} >"$root/script"

TAMO_HEADLESS_SCRIPT="$root/script" TAMO_AUDIO_CAPTURE="$root/capture.wav" \
    "$hov" 2>"$log" &
pid=$!
ended=""
for _ in $(seq 1 1200); do
    if ! kill -0 "$pid" 2>/dev/null; then
        ended=early
        break
    fi
    if [ "$(games_played "$profile")" -ge 1 ]; then
        # The results come up and their sounds play a moment.
        sleep 1
        kill -TERM "$pid"
        ended=game
        break
    fi
    sleep 0.2
done
if [ -z "$ended" ]; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid"
    fail "no game finished in four minutes"
fi
wait "$pid"
rc=$?
[ "$ended" = game ] || fail "the run ended (exit code $rc) before the game did"
[ "$rc" -eq 0 ] || fail "exit code $rc"
grep -q "^Update Count  = " "$log" || fail "no orderly end"
grep "^MessageBox" "$log" && fail "a box"
grep -q "^Crash report" "$log" && fail "a crash report"
seconds="$(sed -n 's/^Seconds       = //p' "$log")"
[ -n "$seconds" ] || fail "no run time"

# The profile: Ash, one game of level 1 played and marked, a best score kept; no
# other level touched.
python3 - "$profile" <<'PY' || fail "the profile does not hold the game"
import sys
data = open(sys.argv[1], "rb").read()
name = data[data[6]:].split(b"\0")[0]
if name != b"Ash":
    sys.exit("profile of %r" % name)
played = [(data[49 + level] >> 2) & 15 for level in range(10)]
if played != [1] + [0] * 9:
    sys.exit("games played by level: %s" % played)
if not data[39] & 1:
    sys.exit("level 1 not marked played (flags %d)" % data[39])
best = data[19] | (256 if data[49] & 64 else 0)
if best <= 0:
    sys.exit("no best score kept")
print("level 1: best score %d, flags %d" % (best, data[39]))
PY

# The capture: the run's length (mixed on its clock), the music heard throughout,
# and no run of clipped samples.
python3 - "$root/capture.wav" "$seconds" <<'PY' || fail "the capture is wrong"
import array, math, operator, sys, wave
path, seconds = sys.argv[1], float(sys.argv[2])
with wave.open(path) as w:
    if (w.getframerate(), w.getnchannels(), w.getsampwidth()) != (44100, 2, 2):
        sys.exit("format %d Hz, %d channels" % (w.getframerate(), w.getnchannels()))
    samples = array.array("h", w.readframes(w.getnframes()))
if sys.byteorder == "big":
    samples.byteswap()
length = len(samples) / 2 / 44100
if abs(length - seconds) > max(1.0, seconds * 0.02):
    sys.exit("%.1f s captured of a %.1f s run" % (length, seconds))
# Each second from the first on is heard.
second = 2 * 44100
for start in range(second, len(samples) - second, second):
    part = samples[start:start + second]
    if math.sqrt(sum(map(operator.mul, part, part)) / len(part)) < 20:
        sys.exit("silent at %d s" % (start // second))
# A clipped run: four samples of a channel in a row at full scale.
worst = 0
if samples.count(32767) + samples.count(-32767) + samples.count(-32768):
    run = [0, 0]
    for i, s in enumerate(samples):
        c = i & 1
        run[c] = run[c] + 1 if s >= 32767 or s <= -32767 else 0
        worst = max(worst, run[c])
if worst >= 4:
    sys.exit("a clipped run of %d samples" % worst)
print("%.1f s captured, peak %d" % (length, max(map(abs, samples))))
PY
echo "PASS: a whole game of level 1 in $seconds virtual seconds"
