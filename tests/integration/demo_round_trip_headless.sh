#!/usr/bin/env bash
# Records a scripted run of the widget check program into a demo file and plays it
# back with no input and another clipboard: the replay must end on the same frame
# and log the same outcomes at the same update counts, and its file save and
# registry write must leave the disk and the store alone. The recording holds a
# question answered in a dialog that waits in nested main-loop steps. It is played
# once more with the playback paused for two seconds (and stepped once meanwhile),
# which must change nothing but the time taken. All twice: once with the loading
# thread slower in the replay, once with it faster.
# Usage: demo_round_trip_headless.sh <path to widget_check>
set -u
program="$1"

. "$(cd "$(dirname "$0")" && pwd)/fresh_home.sh"
fresh_home_root demo-round-trip

fail() {
    echo "FAIL: $*" >&2
    for f in "$root"/*.log; do
        echo "--- $f ---" >&2
        cat "$f" >&2
    done
    exit 1
}

export TAMO_WINDOW=headless TAMO_CLOCK=virtual

check_file="$root/data/Tamo Games/WidgetCheck/check.dat"

# run <name> <script> <clipboard> <loading ms> <options...>
# A run takes well under a second; one that hangs is stopped.
run() {
    local name="$1" script="$2" clip="$3" loading="$4"
    shift 4
    (cd "$root/work" &&
        WIDGET_CHECK_CLIPBOARD="$clip" WIDGET_CHECK_LOADING_MS="$loading" \
            TAMO_HEADLESS_SCRIPT="$script" TAMO_HEADLESS_FRAME="$root/$name.png" \
            timeout 30 "$program" "$@" 2>"$root/$name.log")
    local rc=$?
    [ "$rc" -ne 124 ] || fail "$name: still running after 30 s"
    [ "$rc" -eq 0 ] || fail "$name: exit code $rc"
}

# The virtual seconds a run took, in milliseconds.
run_ms() {
    sed -n 's/^Seconds *= //p' "$1" | awk '{ printf "%d", $1 * 1000 }'
}

# What must agree: every line the program logs on its main thread except the
# timing statistics, and the loading thread's read on its own.
main_lines() {
    grep -v -e '^LoadingRead ' -e '^Seconds ' -e '^Sleep Count ' -e '^Draw Count ' \
        -e '^Draw Time ' -e '^Screen Blt ' -e '^Avg FPS ' -e '^Resource Loading Time' \
        -e '^Dialog: ' -e '^Dialog \[' "$1"
}

round_trip() {
    local record_loading="$1" play_loading="$2" need_handover="$3"
    fresh_home
    # The dialog's NO button, then every control: a click, a check box, a drag
    # on the slider, typing and Ctrl+V into the edit field, Save, Load, a wheel
    # turn, and F12 (the edit field's text, and no caret left blinking). Then Ask,
    # and YES in its question; the move in the same tick as the answer comes after
    # the nested steps have ended, with the question gone.
    cat >"$root/live.script" <<'SCRIPT'
1000 mouse-move 490 220
1050 mouse-down left
1100 mouse-up left
1300 mouse-move 95 35
1350 mouse-down left
1400 mouse-up left
1500 mouse-move 30 80
1550 mouse-down left
1600 mouse-up left
1800 mouse-move 30 120
1850 mouse-down left
1900 mouse-move 60 121
1950 mouse-move 140 119
2000 mouse-up left
2200 mouse-move 50 160
2250 mouse-down left
2300 mouse-up left
2400 text abc
2500 key 0x11 down
2550 key 0x56 down ctrl
2600 key 0x56 up ctrl
2650 key 0x11 up
2800 mouse-move 95 215
2850 mouse-down left
2900 mouse-up left
3100 mouse-move 95 255
3150 mouse-down left
3200 mouse-up left
3400 mouse-move 60 160
3450 wheel -1
3600 key 0x7B down
3650 key 0x7B up
3800 mouse-move 95 295
3850 mouse-down left
3900 mouse-up left
4200 mouse-move 310 220
4250 mouse-down left
4300 mouse-up left
4300 mouse-move 95 35
5000 close
SCRIPT
    : >"$root/empty.script"
    # Paused, one step, resumed.
    cat >"$root/pause.script" <<'SCRIPT'
1200 text P
1700 text N
3200 text p
SCRIPT
    run live "$root/live.script" "live-clip" "$record_loading" -record "-demofile=$root/a.dmo"
    [ -s "$root/a.dmo" ] || fail "no demo file written"
    grep -q '^EditText abclive-clip ' "$root/live.log" || fail "the paste did not reach the edit field"
    grep -q '^FileLoad 1 abclive-clip ' "$root/live.log" || fail "the live file load failed"
    grep -q '^RegistryRead 1 abclive-clip ' "$root/live.log" || fail "the live registry read failed"
    grep -q '^Wheel -1$' "$root/live.log" || fail "no wheel turn"
    grep -q '^SliderChanged(3, ' "$root/live.log" || fail "the drag did not move the slider"
    grep -q '^Question 200 120 400 136 at ' "$root/live.log" ||
        fail "the question is not where the script clicks"
    grep -q '^Answered 1000 at ' "$root/live.log" || fail "the question got no YES"
    if [ "$need_handover" = yes ]; then
        grep -q '^Loaded at ' "$root/live.log" || fail "loading was not handed over in the live run"
    fi

    # The world changes: the saved file and the stored value are gone.
    rm -f "$check_file"
    "$program" --store-delete CheckText
    [ "$("$program" --store-get CheckText)" = "<none>" ] || fail "the value could not be removed"

    run play "$root/empty.script" "other-clip" "$play_loading" -play "-demofile=$root/a.dmo"

    diff <(main_lines "$root/live.log") <(main_lines "$root/play.log") >"$root/diff.log" ||
        fail "the replay logged otherwise (see diff.log)"
    diff <(grep '^LoadingRead ' "$root/live.log") <(grep '^LoadingRead ' "$root/play.log") \
        >"$root/diff.log" || fail "the loading thread read otherwise"
    cmp -s "$root/live.png" "$root/play.png" || fail "the last frames differ"

    run paused "$root/pause.script" "other-clip" "$play_loading" -play "-demofile=$root/a.dmo"
    diff <(main_lines "$root/live.log") <(main_lines "$root/paused.log") >"$root/diff.log" ||
        fail "the paused replay logged otherwise (see diff.log)"
    cmp -s "$root/live.png" "$root/paused.png" || fail "the paused replay ended on another frame"
    local paused_for=$(($(run_ms "$root/paused.log") - $(run_ms "$root/play.log")))
    [ "$paused_for" -ge 1500 ] || fail "the pause held the replay for only $paused_for ms"
    [ -e "$check_file" ] && fail "the replay's file save reached the disk"
    [ "$("$program" --store-get CheckText)" = "<none>" ] ||
        fail "the replay's registry write reached the store"
    rm -f "$root"/*.log
}

round_trip 0 150 yes
round_trip 150 0 no

echo "PASS"
