#!/usr/bin/env bash
# What the game costs while it waits for a click, as a player's machine feels it:
# the real program on the SDL backend under a virtual X server (the headless window
# layer on the real clock where Xvfb or xdotool is missing), driven as a player
# drives it: a new player (in a window, the options then put the game back there, as
# a new player plays full screen), the title, the levels, level 1's table under its
# first tip, waiting for the player's first move, while the other seats play, and
# (with WAITING_COST_RESULTS=1) the results of a whole game.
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
#   title_cpu, levels_cpu   CPU per second of wall time in per cent of one core on
#                   each screen, over `seconds` seconds
#   table_tip_cpu   the same on level 1's table under its first tip (the welcome,
#                   before the deal), which stops the table until answered
#   table_cpu       the table waiting for the player's first move, no tip up
#   seats_cpu       the table while the other seats play their turns after the
#                   player's move
#   results_cpu     the results screen of a whole game of level 1 once its counting
#                   and sparkles are over, its button enabled (WAITING_COST_RESULTS=1
#                   only: the game takes some minutes; it fails when no game ends in
#                   WAITING_COST_RESULTS_LIMIT seconds, 420 by default)
#   game_peak_rss_mb  the peak resident set after that game, on its results
# Headless, the figures that need the screen read to be reached print -1 (and the
# run says so on stderr).
# The screenshots of the screens measured go to $WAITING_COST_SHOTS when that is set;
# a run whose screenshot does not show the screen it names, in the mode it names, or
# that does not come to a screen it measures, fails.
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

# A screenshot of the drawing area as it shows now ($root/NAME.png, and in
# $WAITING_COST_SHOTS as NAME-<mode>-<screen>.png), read at 800 x 600 (grab FILE takes
# it: from the X server, or headless the frame the program's script writes there).
shot() {
    grab "$root/$1.png" || fail "no screenshot $1"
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
# The table: its beige bottom bar (under a tip's dimming too), and whose turn it
# shows with no tip up: on_table NAME player|seat.
table_bar='r > 90 && r > g && g > b && r - b > 15'
on_table() {
    shot "$1"
    shows "$1" 150 560 "$table_bar" && [ "$(look "$root/$1.ppm" tip)" = none ] &&
        [ "$(look "$root/$1.ppm" turn)" = "$2" ]
}
# The table under its first tip, the welcome that comes before the deal: its OK
# button where that tip puts it.
under_first_tip() {
    shot "$1"
    shows "$1" 150 560 "$table_bar" &&
        look "$root/$1.ppm" tip | awk '{ exit !($1 >= 602 && $1 <= 608 && $2 >= 383 && $2 <= 389) }'
}
if [ "${WAITING_COST_HEADLESS:-0}" = 1 ] || ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null ||
    ! command -v import >/dev/null; then
    # Headless: the clicks from a timed script on the real clock, mapped into the
    # client as the X way maps them (full screen: the pretend desktop's 1280 x 1024,
    # letterboxed), and frames written by the script at the moments measured. The
    # table past its first tip needs the screen read to answer the tips as they come:
    # those figures print -1.
    trap 'kill "$program" 2>/dev/null; wait; rm -rf "$root"' EXIT
    fresh_home
    [ "$mode" = windowed ] && store_windowed
    command -v convert >/dev/null || fail "no convert to read the frames with"
    t=9000
    window_map() { X=0 Y=0 scale=1000; }
    full_map() { X=0 Y=32 scale=1600; }
    timed() { echo "$t $*"; }
    hclick() {
        timed mouse-move $((X + $1 * scale / 1000)) $((Y + $2 * scale / 1000))
        t=$((t + 100)); timed mouse-down left
        t=$((t + 50)); timed mouse-up left
        t=$((t + 650))
    }
    rest() { timed mouse-move $((X + 3 * scale / 1000)) $((Y + 330 * scale / 1000)); }
    # frame NAME: the frame at this moment, and the moment in $moment_NAME.
    frame() { timed frame "$root/$1.png"; eval "moment_${1//-/_}=$t"; t=$((t + 500)); }
    {
        if [ "$mode" = windowed ]; then window_map; else full_map; fi
        hclick 397 214
        hclick 400 170
        timed text Ash
        t=$((t + 500))
        hclick 396 504
        t=$((t + 3000))
        # The new player's profile opens full screen; in a window, the options put
        # the game back there.
        full_map
        if [ "$mode" = windowed ]; then
            hclick 169 349
            t=$((t + 1500))
            hclick 397 548
            hclick 556 393
            hclick 340 500
            t=$((t + 3000))
            window_map
        fi
        rest
        t=$((t + 1000))
        frame title
        t=$((t + seconds * 1000))
        hclick 283 299
        t=$((t + 1500))
        hclick 397 324
        rest
        t=$((t + 2000))
        frame levels
        t=$((t + seconds * 1000))
        hclick 394 160
        rest
        t=$((t + 3000))
        frame table-tip
        t=$((t + seconds * 1000))
        frame table-tip-after
        t=$((t + 1000))
        timed close
    } >"$root/script"
    # The frames come when the clock reaches their moment; their size says the mode.
    grab() {
        local _ size
        for _ in $(seq 1 100); do
            [ -s "$1" ] && break
            sleep 0.05
        done
        sleep 0.1
        size="$(convert "$1" -format '%w %h' info: 2>/dev/null)" || return 1
        if [ "$size" = "800 600" ]; then shown=windowed; else shown=full; fi
    }
    # until MOMENT: sleeps until the program's clock has reached it, and 200 ms more.
    until_ms() {
        local left=$(($1 + 200 - ($(now_ms) - start)))
        [ $left -gt 0 ] && sleep "$(awk -v ms=$left 'BEGIN { print ms / 1000 }')"
    }
    w=1280 h=1024
    [ "$mode" = windowed ] && w=800 h=600
    cd "$root/work" || exit 1
    start=$(now_ms)
    TAMO_WINDOW=headless TAMO_HEADLESS_SCRIPT="$root/script" "$hov" 2>"$log" &
    program=$!
    echo "startup_ms -1"
    echo "first_present_ms -1"
    echo "first_lit_present_ms -1"
    until_ms "$moment_title"
    if [ "$mode" = windowed ]; then window_map; else full_map; fi
    expect_title title
    peak
    measure title_cpu
    until_ms "$moment_levels"
    expect_levels levels
    measure levels_cpu
    until_ms "$moment_table_tip"
    under_first_tip table-tip || fail "shot table-tip is not the table under its first tip ($mode)"
    measure table_tip_cpu
    until_ms "$moment_table_tip_after"
    under_first_tip table-tip-after || fail "shot table-tip-after is not the table under its first tip ($mode)"
    echo "the table past its first tip is not reached headless: table_cpu, seats_cpu and results_cpu -1" >&2
    echo "table_cpu -1"
    echo "seats_cpu -1"
    [ "${WAITING_COST_RESULTS:-0}" = 1 ] && echo "results_cpu -1"
    exit 0
fi

grab() { import -window root "$1" 2>/dev/null; }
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
# Answers each tip as it comes until the table rests: the player's seat framed with no
# tip up for three screenshots in a row (the turn has come to the player, and the
# tips it raises are answered), or, with "seat", another seat's framed with no tip up.
# Sets $turn to what it came to; fails when the table comes to neither in 90 tries.
settle() {
    local last="" quiet=0 at
    for _ in $(seq 1 90); do
        shot turn
        at="$(look "$root/turn.ppm" tip)"
        if [ "$at" != none ]; then
            click ${at% *} ${at#* }
            rest_mouse
            last=""
            continue
        fi
        turn="$(look "$root/turn.ppm" turn)"
        if [ "$turn" = "$last" ]; then quiet=$((quiet + 1)); else quiet=1; fi
        last=$turn
        [ "$turn" = player ] && [ $quiet -ge 3 ] && return
        [ "$turn" = seat ] && [ "$1" = seat ] && return
        sleep 0.5
    done
    fail "the table did not come to wait for the player's move (see its screenshot turn)"
}
# await TRIES CHECK...: runs the check every half second until it holds, at most
# TRIES times; its status is the last check's.
await() {
    local _
    for _ in $(seq 2 "$1"); do
        "${@:2}" && return
        sleep 0.5
    done
    "${@:2}"
}
# The player's move: two cards off the seed packet, then one of the hand onto the
# compost heap (a click on a card not offered does nothing, so a move cut short by a
# tip is played on by the next).
play_move() {
    click 120 190
    sleep 0.5
    click 120 190
    sleep 0.5
    for x in 110 150 190 230; do click "$x" 340; done
    rest_mouse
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
# The table under its first tip, which stops it until answered.
await 20 under_first_tip table-tip || fail "shot table-tip is not the table under its first tip ($mode)"
measure table_tip_cpu
under_first_tip table-tip-after || fail "shot table-tip-after is not the table under its first tip ($mode)"
click 605 386
rest_mouse
# The table waiting for the player's move, the fellow exhibitors' turns played and
# the tips answered. A tip up at the end of the seconds came up during them: the
# figure is not the waiting table's, and the table is settled again.
for attempt in 1 2 3 4; do
    settle player
    figure="$(measure table_cpu)"
    on_table table player && break
    [ $attempt = 4 ] && fail "shot table is not the table waiting for the player's move ($mode)"
done
echo "$figure"
# The table while the other seats play their turns, after the player's move; the
# seconds are theirs when another seat is framed with no tip up at both ends (the
# player's turn cannot come and go without a click).
for attempt in $(seq 1 8); do
    settle seat
    if [ "$turn" = player ]; then
        play_move
        continue
    fi
    figure="$(measure seats_cpu)"
    on_table seats seat && break
    [ $attempt = 8 ] && fail "shot seats is not the table while the other seats play ($mode)"
done
echo "$figure"
[ "${WAITING_COST_RESULTS:-0}" = 1 ] || exit 0
# The results screen once its counting and sparkles are over, after a whole game:
# the game speed at its fastest (the in-game menu's options, on the player's turn,
# when no tip comes up), then the loop of clicks that plays level 1, through one
# xdotool reading the whole chain, until the profile counts the game (at most
# WAITING_COST_RESULTS_LIMIT seconds, 420 by default).
settle player
click 397 565
sleep 1
click 397 288
sleep 1.5
# The options' tip, where it has not come up before (else the click meets nothing).
click 397 548
shot options
thumb='r > 160 && r - g > 60 && g - b > 20'
expect options "the options with the game speed in the middle" 448 206 "$thumb"
xdotool mousemove $((X + 448 * scale / 1000)) $((Y + 206 * scale / 1000)) mousedown 1 sleep 0.1 \
    mousemove $((X + 600 * scale / 1000)) $((Y + 206 * scale / 1000)) sleep 0.1 \
    mousemove $((X + 720 * scale / 1000)) $((Y + 206 * scale / 1000)) sleep 0.1 mouseup 1
sleep 0.5
shot options-brisk
expect options-brisk "the options with the game speed at its fastest" 622 206 "$thumb"
click 344 500
limit=${WAITING_COST_RESULTS_LIMIT:-420}
level_one_clicks $((limit / 5 + 1)) | awk -v X="$X" -v Y="$Y" -v scale="$scale" '{
    printf "mousemove %d %d mousedown 1 sleep 0.01 mouseup 1 sleep 0.02\n",
        X + $1 * scale / 1000, Y + $2 * scale / 1000
}' >"$root/clicks"
profile="$XDG_DATA_HOME/Tamo Workshop/Hov/profile0.dat"
xdotool "$root/clicks" &
clicks=$!
trap 'kill "$clicks" 2>/dev/null; xvfb_cleanup' EXIT
t0=$(now_ms)
while [ "$(games_played "$profile")" -lt 1 ]; do
    [ $(($(now_ms) - t0)) -lt $((limit * 1000)) ] || fail "no game finished in $limit seconds"
    kill -0 "$program" 2>/dev/null || fail "the program ended during the game"
    sleep 1
done
kill "$clicks" 2>/dev/null
wait "$clicks" 2>/dev/null
xdotool mouseup 1 2>/dev/null
rest_mouse
# Whether the screenshot NAME shows the results screen with its button enabled.
results_done() {
    shot "$1"
    [ "$shown" = "$mode" ] && [ "$(look "$root/$1.ppm" results)" = enabled ]
}
await 60 results_done results || fail "shot results is not the results screen with its button enabled ($mode)"
measure results_cpu
results_done results-after || fail "shot results-after is not the results screen with its button enabled ($mode)"
echo "game_peak_rss_mb $(($(awk '/^VmHWM/ { print $2 }' "/proc/$program/status") / 1024))"
