#!/usr/bin/env bash
# Runs the built program headless on the virtual clock in a fresh home, closes it
# through a scripted close and checks what a player and the log would see.
# Usage: hov_headless.sh <path to hov>
#        run|second-instance|screen-modes|relative-paths|missing-archive|bad-script|no-display|
#        signals|corrupt-marker|close-during-loading|levels|bad-level|damaged-level|
#        long-tip|close-with-mode-switch
# The modes that need a whole start fail when the game cannot make one.
set -u
hov="$1"
mode="${2:-run}"

. "$(cd "$(dirname "$0")" && pwd)/fresh_home.sh"
. "$(cd "$(dirname "$0")" && pwd)/hov_support.sh"
. "$(cd "$(dirname "$0")" && pwd)/app_checks.sh"
case "$mode" in
bad-script | no-display | corrupt-marker) ;;
*) require_whole_start "$hov" ;;
esac
fresh_home_root hov-it
fresh_home
export TAMO_WINDOW=headless
cd "$root/work" || exit 1

case "$mode" in
run)
    export TAMO_CLOCK=virtual
    store_windowed
    printf '2500 close\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" TAMO_HEADLESS_FRAME="$root/frame.png" \
        "$hov" 2>"$root/stderr"
    check_run_end $? "800 x 600"
    # Two seconds at 10 ms steps, and at least the once-a-second presents.
    count="$(sed -n 's/^Update Count  = //p' "$root/stderr")"
    [ "$count" -ge 200 ] || fail "only $count updates"
    draws="$(sed -n 's/^Draw Count    = //p' "$root/stderr")"
    [ "$draws" -ge 2 ] || fail "only $draws presents"
    ;;
second-instance)
    store_windowed
    check_second_instance "$hov" "800 x 600"
    ;;
screen-modes)
    # Closed once the title shows in both modes: the splash runs its pictures first
    # (loading takes no virtual time), the first of them longer in full screen.
    store_windowed
    check_screen_modes "$hov" "800 x 600" 9000
    ;;
relative-paths)
    check_relative_paths "$hov"
    ;;
missing-archive)
    # The program folder without its second archive, then with a damaged one: the
    # failure names the archive and the process ends with exit code 1.
    export TAMO_CLOCK=virtual
    mkdir -p "$root/game"
    for f in "$(dirname "$hov")"/*; do
        [ "$(basename "$f")" = data.wad ] || cp -r "$f" "$root/game/"
    done
    printf '30000 close\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" "$root/game/hov" 2>"$root/stderr"
    rc=$?
    [ "$rc" -eq 1 ] || fail "exit code $rc"
    grep -q "^MessageBox: \[FATAL ERROR\] " "$root/stderr" || fail "no error box"
    grep -q "The archive $root/game/data.wad is missing or damaged" "$root/stderr" ||
        fail "the box does not name the archive"
    # A damaged one the same.
    head -c 4096 /dev/urandom >"$root/game/data.wad"
    TAMO_HEADLESS_SCRIPT="$root/script" "$root/game/hov" 2>"$root/stderr"
    rc=$?
    [ "$rc" -eq 1 ] || fail "damaged archive: exit code $rc"
    grep -q "The archive $root/game/data.wad is missing or damaged" "$root/stderr" ||
        fail "the box does not name the damaged archive"
    ;;
bad-script)
    # A script line that does not parse, and a script that is not there, end the
    # start with the file and line named and exit code 2.
    printf '100 close\n200 mouse-move 10 ten\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" "$hov" 2>"$root/stderr"
    rc=$?
    [ "$rc" -eq 2 ] || fail "bad line: exit code $rc"
    grep -q "Headless script $root/script line 2: 200 mouse-move 10 ten" "$root/stderr" ||
        fail "the file and line are not named"
    grep -q "DirectX" "$root/stderr" && fail "the DirectX box for a bad script"
    TAMO_HEADLESS_SCRIPT="$root/none.script" "$hov" 2>"$root/stderr"
    rc=$?
    [ "$rc" -eq 2 ] || fail "missing script: exit code $rc"
    grep -q "Headless script $root/none.script: cannot be read" "$root/stderr" ||
        fail "the missing script is not named"
    ;;
no-display)
    # Neither a display nor TAMO_WINDOW=headless: SDL could only run unseen, so the
    # start ends at once, says how to run, and leaves no lock or settings behind.
    unset TAMO_WINDOW SDL_VIDEODRIVER WAYLAND_DISPLAY
    for display in "" ":4711"; do
        if [ -z "$display" ]; then unset DISPLAY; else export DISPLAY="$display"; fi
        "$hov" 2>"$root/stderr"
        rc=$?
        [ "$rc" -eq 1 ] || fail "DISPLAY '$display': exit code $rc"
        grep -q "TAMO_WINDOW=headless" "$root/stderr" || fail "DISPLAY '$display': no advice"
        [ -z "$(find "$root/runtime" "$root/cache" "$root/config" -type f)" ] ||
            fail "DISPLAY '$display': files left behind"
    done
    ;;
signals)
    # The game ignores its command line, so demo recordings are the framework
    # check programs' part.
    check_signals "$hov" plain
    ;;
corrupt-marker)
    # A marker file whose stamp is not the program's: the data-check message, and the
    # start ends in order with exit code 1. A file on disk wins over the archive's.
    export TAMO_CLOCK=virtual
    mkdir -p "$root/game"
    cp -r "$(dirname "$hov")"/* "$root/game/"
    printf 'HV-000000000-main archive marker of Hov\n' >"$root/game/marker.txt"
    printf '30000 close\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" "$root/game/hov" 2>"$root/stderr"
    rc=$?
    [ "$rc" -eq 1 ] || fail "exit code $rc"
    grep -qx "MessageBox: \[FATAL ERROR\] Corrupt data!" "$root/stderr" || fail "no data-check box"
    grep -q "^Update Count  = " "$root/stderr" || fail "no orderly end"
    ;;
close-during-loading)
    # A close at once: the loading thread stops at its next test of the abort flag,
    # the shut-down waits for it, and the program ends in order.
    export TAMO_CLOCK=virtual
    printf '1 close\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" "$hov" 2>"$root/stderr"
    rc=$?
    [ "$rc" -eq 0 ] || fail "exit code $rc"
    grep -q "^MessageBox" "$root/stderr" && fail "a box during an orderly close"
    grep -q "^Resource Loading Time: " "$root/stderr" || fail "the loading thread did not end"
    grep -q "^Update Count  = " "$root/stderr" || fail "no orderly end"
    find "$root/config" -name '*.settings' | grep -q . || fail "no settings stored"
    ;;
levels)
    # The shipped level files and tabs load without a box and loading runs to its end.
    export TAMO_CLOCK=virtual
    printf '500 close\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" "$hov" 2>"$root/stderr"
    rc=$?
    [ "$rc" -eq 0 ] || fail "exit code $rc"
    grep "^MessageBox" "$root/stderr" && fail "a box during start-up"
    grep -q "^Resource Loading Time: " "$root/stderr" || fail "the loading thread did not end"
    ;;
bad-level)
    # A level file on disk (which wins over the archive's) that breaks two limits: one
    # box per broken line, every file still read, and the start ends in order.
    export TAMO_CLOCK=virtual
    mkdir -p "$root/game"
    cp -r "$(dirname "$hov")"/* "$root/game/"
    mkdir -p "$root/game/levels"
    src="$(dirname "$0")/../../data/levels/level3.txt"
    sed -e 's/^PlaysPerTurn=[0-9]*$/PlaysPerTurn=0/' "$src" >"$root/game/levels/level3.txt"
    printf 'CategoryCount=2\n' >>"$root/game/levels/level3.txt"
    plays="$(grep -n '^PlaysPerTurn=' "$root/game/levels/level3.txt" | cut -d: -f1)"
    last="$(wc -l <"$root/game/levels/level3.txt")"
    printf '30000 close\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" "$root/game/hov" 2>"$root/stderr"
    rc=$?
    [ "$rc" -eq 1 ] || fail "exit code $rc"
    grep '^MessageBox' "$root/stderr" >"$root/boxes"
    printf 'MessageBox: [FATAL ERROR] Line %d of levels\\level3.txt could not be read.\n' \
        "$plays" "$last" >"$root/expected"
    diff "$root/expected" "$root/boxes" || fail "not exactly the two line boxes"
    grep -q "^Update Count  = " "$root/stderr" || fail "no orderly end"
    ;;
damaged-level)
    # A level file of 20,000 bad lines and an empty one, both on disk: the first shows
    # three line boxes and one for the rest (its lines and its missing name, line 0,
    # each on stderr), the empty one is refused with line 0, and the start ends in
    # order.
    export TAMO_CLOCK=virtual
    mkdir -p "$root/game"
    cp -r "$(dirname "$hov")"/* "$root/game/"
    mkdir -p "$root/game/levels"
    awk 'BEGIN { for (i = 0; i < 20000; ++i) print "no separator " i }' \
        >"$root/game/levels/level1.txt"
    : >"$root/game/levels/level2.txt"
    printf '30000 close\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" "$root/game/hov" 2>"$root/stderr"
    rc=$?
    [ "$rc" -eq 1 ] || fail "exit code $rc"
    grep '^MessageBox' "$root/stderr" >"$root/boxes"
    {
        for line in 1 2 3; do
            printf 'MessageBox: [FATAL ERROR] Line %d of levels\\level1.txt could not be read.\n' \
                "$line"
        done
        printf 'MessageBox: [FATAL ERROR] ... and 19998 more lines of levels\\level1.txt could not be read.\n'
        printf 'MessageBox: [FATAL ERROR] Line 0 of levels\\level2.txt could not be read.\n'
    } >"$root/expected"
    diff "$root/expected" "$root/boxes" || fail "not the four boxes of the damaged file and the empty one's"
    logged="$(grep -c '^Line [0-9]* of levels\\level1.txt could not be read\.$' "$root/stderr")"
    [ "$logged" -eq 20001 ] || fail "$logged bad lines on stderr, not 20001"
    grep -q "^Update Count  = " "$root/stderr" || fail "no orderly end"
    ;;
long-tip)
    # A tip file on disk whose level-start tip wraps onto its 16th line exactly at a
    # line break: a new player opens level 1, the tip shows with all 16 lines (the
    # break stays text on the last one) and the run ends in order, without a crash.
    # Clicks in frame points: 800 x 600 until the new profile's full screen, then
    # scaled by 1.6 below a 32-pixel bar.
    export TAMO_CLOCK=virtual
    store_windowed
    mkdir -p "$root/game"
    cp -r "$(dirname "$hov")"/* "$root/game/"
    mkdir -p "$root/game/tips"
    long="$(printf 'a\\n%.0s' $(seq 1 14))x $(printf 'W%.0s' $(seq 1 40))\\nend"
    # The text through the environment: awk -v would read its backslashes.
    TIP_TEXT="Text=$long" awk '
        /^Id=/ { first = $0 == "Id=101" }
        first && /^Text=/ { print ENVIRON["TIP_TEXT"]; next }
        { print }' "$(dirname "$0")/../../data/tips/tips1.txt" >"$root/game/tips/tips1.txt"
    grep -qxF "Text=$long" "$root/game/tips/tips1.txt" || fail "no long tip written"
    cat >"$root/script" <<SCRIPT
$(new_player_lines)
11000 mouse-move 453 510
11100 mouse-down left
11150 mouse-up left
12600 mouse-move 635 550
12700 mouse-down left
12750 mouse-up left
13600 mouse-move 630 290
13700 mouse-down left
13750 mouse-up left
18000 frame $root/tip.png
18500 close
SCRIPT
    TAMO_HEADLESS_SCRIPT="$root/script" "$root/game/hov" 2>"$root/stderr"
    rc=$?
    [ "$rc" -eq 0 ] || fail "exit code $rc"
    grep -q "^Crash report" "$root/stderr" && fail "a crash report"
    grep "^MessageBox" "$root/stderr" && fail "a box"
    grep -q "^Update Count  = " "$root/stderr" || fail "no orderly end"
    # The tip's lines of "a" down its left, and the word on its 16th line.
    python3 "$frame_check" white "$root/tip.png" 720 440 40 380 50 || fail "no tip lines"
    python3 "$frame_check" white "$root/tip.png" 740 820 500 34 200 || fail "no 16th line"
    ;;
close-with-mode-switch)
    # A close in the same update as an Alt+Enter, then two switches and a close in
    # one update: each switch makes a new window, and a close asked of the one it
    # replaced still ends the run, in order. A lost close would leave the virtual
    # clock running for ever; the limit ends such a run.
    export TAMO_CLOCK=virtual
    store_windowed
    for script in '7000 key 13 down alt\n7000 key 13 up alt\n7000 close\n' \
        '7000 key 13 down alt\n7000 key 13 up alt\n7000 key 13 down alt\n7000 key 13 up alt\n7000 close\n'; do
        printf "$script" >"$root/script"
        timeout 20 env TAMO_HEADLESS_SCRIPT="$root/script" "$hov" 2>"$root/stderr"
        rc=$?
        [ "$rc" -ne 124 ] || fail "the close was lost: the run did not end"
        [ "$rc" -eq 0 ] || fail "exit code $rc"
        grep -q "^Update Count  = " "$root/stderr" || fail "no orderly end"
        count="$(sed -n 's/^Update Count  = //p' "$root/stderr")"
        [ "$count" -lt 1000 ] || fail "$count updates: the run went on after the close"
    done
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "PASS: $mode"
