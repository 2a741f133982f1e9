#!/usr/bin/env bash
# What the game costs while it waits for a click, as a player's machine feels it:
# the real program on the SDL backend under a virtual X server (the headless window
# layer on the real clock where Xvfb or xdotool is missing), driven as a player
# drives it: a new player (in a window, the options then put the game back there, as
# a new player plays full screen), the title, the levels, level 1's table with its
# tips answered, waiting for the player's first move.
# Prints one "name value" line per figure:
#   startup_ms      start to the first frame on the screen (X: the first
#                   screenshot with anything lit, with the probe the first taken
#                   after its lit frame; headless: -1)
#   first_present_ms  start to the first frame handed to the X server (with the
#                   probe, see below; -1 without it or headless)
#   first_lit_present_ms  the same for the first frame with anything lit in it (a
#                   window's first expose may send one not yet drawn)
#   bare_sdl_first_present_ms  the same for a bare SDL2 window on the same server
#                   (with the probe and WAITING_COST_BARE; its software surface)
#   peak_rss_mb     the peak resident set on the title; threads the threads there
#   title_cpu, levels_cpu, table_cpu   CPU per second of wall time in per cent of
#                   one core on each screen, over `seconds` seconds (table_cpu -1
#                   when the table did not come to wait for the player's move)
# The screenshots of the waiting screens (title, levels, table) go to
# $WAITING_COST_SHOTS when that is set; a run whose screenshot does not show the
# screen it names, in the mode it names, fails.
# WAITING_COST_HEADLESS=1 takes the headless way even where a virtual X server is there.
# Usage: waiting_cost.sh <path to hov> windowed|full <screen WxHxD> [seconds]
set -u
hov="$1"
mode="$2"
screen="$3"
seconds="${4:-3}"
bench="$(cd "$(dirname "$0")" && pwd)"
here="$bench/../tests/integration"
. "$here/fresh_home.sh"
. "$here/xvfb.sh"
. "$here/hov_support.sh"
fresh_home_root waiting-cost
# The CPU time of all the program's threads so far, in microseconds (the scheduler's
# count in nanoseconds: the 10 ms ticks of /proc/PID/stat are too coarse to tell a
# screen at 2 % from one at 4 % in a few seconds).
cpu_us() { cat /proc/"$program"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s / 1000 }'; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
measure() {  # measure NAME
    local a b t0 t1
    a=$(cpu_us)
    t0=$(now_ms)
    sleep "$seconds"
    b=$(cpu_us)
    t1=$(now_ms)
    awk -v cpu=$((b - a)) -v wall=$((t1 - t0)) -v name="$1" 'BEGIN { printf "%s %.1f\n", name, cpu / 10 / wall }'
}
peak() {
    echo "peak_rss_mb $(($(awk '/^VmHWM/ { print $2 }' "/proc/$program/status") / 1024))"
    echo "threads $(awk '/^Threads/ { print $2 }' "/proc/$program/status")"
}

if [ "${WAITING_COST_HEADLESS:-0}" = 1 ] || ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null ||
    ! command -v import >/dev/null || ! command -v convert >/dev/null; then
    # Headless: the same clicks from a script on the real clock, in client points.
    trap 'kill "$program" 2>/dev/null; rm -rf "$root"' EXIT
    fresh_home
    [ "$mode" = windowed ] && store_windowed
    s=$((seconds * 1000))
    t=6000
    {
        echo "$t mouse-move 397 214"; echo "$((t + 100)) mouse-down left"; echo "$((t + 150)) mouse-up left"
        echo "$((t + 500)) mouse-move 400 170"; echo "$((t + 600)) mouse-down left"; echo "$((t + 650)) mouse-up left"
        echo "$((t + 800)) text Ash"
        echo "$((t + 1100)) mouse-move 396 504"; echo "$((t + 1200)) mouse-down left"; echo "$((t + 1250)) mouse-up left"
        t=$((t + 3000))
        echo "$((t + 2 * s + 100)) mouse-move 283 299"; echo "$((t + 2 * s + 200)) mouse-down left"; echo "$((t + 2 * s + 250)) mouse-up left"
        echo "$((t + 2 * s + 1500)) mouse-move 397 324"; echo "$((t + 2 * s + 1600)) mouse-down left"; echo "$((t + 2 * s + 1650)) mouse-up left"
        echo "$((t + 4 * s + 3000)) close"
    } >"$root/script"
    cd "$root/work" || exit 1
    start=$(now_ms)
    TAMO_WINDOW=headless TAMO_HEADLESS_SCRIPT="$root/script" "$hov" 2>"$log" &
    program=$!
    sleep 9
    echo "startup_ms -1"
    echo "first_present_ms -1"
    echo "first_lit_present_ms -1"
    peak
    measure title_cpu
    sleep $((seconds + 3))
    measure levels_cpu
    echo "table_cpu -1"
    exit 0
fi

xvfb_start_home waiting-cost "$screen"
[ "$mode" = windowed ] && store_windowed
cd "$root/work" || exit 1
unset TAMO_WINDOW TAMO_CLOCK
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
w=${screen%%x*}
rest=${screen#*x}
h=${rest%%x*}
# With the probe (WAITING_COST_PROBE, the library bench_waiting names) preloaded,
# the program notes when it hands its first frame to the server.
probe_file="$root/first-present"
lit_file="$root/first-lit-present"
probe=()
[ -n "${WAITING_COST_PROBE:-}" ] && probe=(env LD_PRELOAD="$WAITING_COST_PROBE"
    TAMO_FIRST_PRESENT_FILE="$probe_file" TAMO_FIRST_LIT_PRESENT_FILE="$lit_file")
start=$(now_ms)
(cd "$(dirname "$hov")" && exec "${probe[@]}" ./hov) 2>"$log" &
program=$!
# With the probe, the screenshots wait until it has noted the first lit frame (at most
# 5 s): a screenshot holds the server up, and taken alongside the start it slowed
# the very presents the probe times.
if [ -n "${WAITING_COST_PROBE:-}" ]; then
    for _ in $(seq 1 500); do
        [ -s "$lit_file" ] && break
        kill -0 "$program" 2>/dev/null || break
        sleep 0.01
    done
fi
# The first frame: the first screenshot of the screen with anything lit on it.
first=-1
for _ in $(seq 1 400); do
    kill -0 "$program" 2>/dev/null || fail "the program ended during its start"
    if import -window root "$root/first.png" 2>/dev/null &&
        [ "$(convert "$root/first.png" -format '%[fx:maxima.intensity > 0]' info: 2>/dev/null)" = 1 ]; then
        first=$(($(now_ms) - start))
        break
    fi
done
echo "startup_ms $first"
for figure in first_present_ms:"$probe_file" first_lit_present_ms:"$lit_file"; do
    if [ -s "${figure#*:}" ]; then
        echo "${figure%%:*} $(($(cat "${figure#*:}") - start))"
    else
        echo "${figure%%:*} -1"
    fi
done
# The yardstick (WAITING_COST_BARE, a bare SDL2 window) on the same server, while the
# game loads: the best of three starts.
if [ -n "${WAITING_COST_PROBE:-}" ] && [ -n "${WAITING_COST_BARE:-}" ]; then
    best=-1
    for _ in 1 2 3; do
        rm -f "$probe_file"
        t0=$(now_ms)
        env LD_PRELOAD="$WAITING_COST_PROBE" TAMO_FIRST_PRESENT_FILE="$probe_file" \
            SDL_FRAMEBUFFER_ACCELERATION=0 "$WAITING_COST_BARE" 2>/dev/null
        if [ -s "$probe_file" ]; then
            took=$(($(cat "$probe_file") - t0))
            { [ "$best" -lt 0 ] || [ "$took" -lt "$best" ]; } && best=$took
        fi
    done
    echo "bare_sdl_first_present_ms $best"
fi
# Where the drawing area shows on the screen: the whole screen, letterboxed, when
# the window covers it, else the window at 1:1. Asked anew whenever the mode can
# have changed (a change of mode can make a new window).
X=0
Y=0
scale=1000
map_drawing_area() {
    local WIDTH="" HEIGHT=""
    xvfb_wait_for_window "Hov"
    [ -n "$window" ] || fail "no window named Hov"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ -n "$WIDTH" ] || fail "no size for the window"
    if [ "$WIDTH" -ge "$w" ] && [ "$HEIGHT" -ge "$h" ]; then
        shown=full
        scale=$((w * 1000 / 800))
        [ $((h * 1000 / 600)) -lt $scale ] && scale=$((h * 1000 / 600))
        X=$(((w - 800 * scale / 1000) / 2))
        Y=$(((h - 600 * scale / 1000) / 2))
    else
        shown=windowed
        scale=1000
    fi
}
click() {
    xdotool mousemove $((X + $1 * scale / 1000)) $((Y + $2 * scale / 1000))
    sleep 0.3
    xdotool click 1
    sleep 0.5
}
# The mouse off every control, where no tool tip comes up.
rest_mouse() {
    xdotool mousemove $((X + 3 * scale / 1000)) $((Y + 330 * scale / 1000))
}
# A screenshot of the drawing area as it shows now ($root/NAME.png, and in
# $WAITING_COST_SHOTS as NAME-<mode>-<screen>.png), read at 800 x 600.
shot() {
    import -window root "$root/$1.png" 2>/dev/null || fail "no screenshot $1"
    [ -n "${WAITING_COST_SHOTS:-}" ] && cp "$root/$1.png" "$WAITING_COST_SHOTS/$1-$mode-${w}x$h.png"
    convert "$root/$1.png" -crop "$((800 * scale / 1000))x$((600 * scale / 1000))+$X+$Y" +repage \
        -resize '800x600!' "$root/$1.ppm" || fail "screenshot $1 unreadable"
}
look() { python3 "$bench/waiting_look.py" "$@" || fail "$1 could not be read"; }
# Whether the screenshot NAME shows, in the mode named, the colour CONDITION (an awk
# test of r, g, b) at (X, Y): shows NAME X Y CONDITION.
shows() {
    [ "$shown" = "$mode" ] &&
        look "$root/$1.ppm" rgb "$2" "$3" |
        awk "NF == 3 { r = \$1; g = \$2; b = \$3; ok = $4 } END { exit !ok }"
}
# Fails the run unless it does: expect NAME SCREEN X Y CONDITION.
expect() {
    shows "$1" "$3" "$4" "$5" ||
        fail "shot $1 is not $2 ($mode): $(look "$root/$1.ppm" rgb "$3" "$4") at ($3, $4), shown $shown"
}
# What only the title shows: the cream of the H of its logo; the levels screen, not
# dimmed by its tip: the grey of level 2's locked picture; the table: its beige
# bottom bar, with no tip up.
expect_title() {
    shot "$1"
    expect "$1" title 485 160 'r > 220 && g > 220 && b > 190 && b < 235'
}
expect_levels() {
    shot "$1"
    expect "$1" "the levels screen" 606 140 \
        'r > 110 && r < 175 && g - r < 15 && r - g < 15 && r - b < 25 && b - r < 10'
}
is_table() {
    shot "$1"
    shows "$1" 150 560 'r > 90 && r > g && g > b && r - b > 15' &&
        [ "$(look "$root/$1.ppm" tip)" = none ]
}
# The splash and loading, then the player screen with its tip.
sleep 7
map_drawing_area
xdotool windowfocus --sync "$window" 2>/dev/null
click 397 214
click 400 170
xdotool type --delay 80 "Ash"
sleep 0.5
click 396 504
sleep 3
# A new player plays full screen: in a window, the options put the game back there.
map_drawing_area
if [ "$mode" = windowed ] && [ "$shown" = full ]; then
    click 169 349
    sleep 1.5
    # The options' tip, then "In a window", then OK.
    click 397 548
    click 556 393
    shot options
    click 340 500
    sleep 3
    map_drawing_area
fi
rest_mouse
sleep 1
expect_title title
peak
measure title_cpu
click 283 299
sleep 1.5
click 397 324
rest_mouse
sleep 2
expect_levels levels
measure levels_cpu
click 394 160
sleep 3
# The table's tips, each answered as it comes, until the player's seat is framed for
# its turn with no tip up for three screenshots a second apart: the fellow
# exhibitors have played theirs, and the table waits for the player's move.
quiet=0
mine=0
for _ in $(seq 1 90); do
    shot tips
    at="$(look "$root/tips.ppm" tip)"
    if [ "$at" != none ]; then
        click ${at% *} ${at#* }
        rest_mouse
        quiet=0
        mine=0
        sleep 1
        continue
    fi
    quiet=$((quiet + 1))
    [ "$(look "$root/tips.ppm" yours)" = yes ] && mine=1
    [ $quiet -ge 3 ] && [ $mine = 1 ] && break
    sleep 1
done
# Where the table did not come to that, or a tip came up meanwhile, its figure is
# not the waiting table's: -1, and the screenshot says what showed instead.
if [ $mine = 1 ] && [ $quiet -ge 3 ] && is_table table; then
    figure="$(measure table_cpu)"
    if is_table table-after; then
        echo "$figure"
        exit 0
    fi
fi
echo "the table did not wait for the player's move: see its screenshot" >&2
echo "table_cpu -1"
exit 0
