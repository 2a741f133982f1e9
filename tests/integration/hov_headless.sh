#!/usr/bin/env bash
# Runs the built program headless on the virtual clock in a fresh home, closes it
# through a scripted close and checks what a player and the log would see.
# Usage: hov_headless.sh <path to hov>
#        run|second-instance|screen-modes|relative-paths|missing-archive|bad-script|no-display|signals
set -u
hov="$1"
mode="${2:-run}"
frame_check="$(cd "$(dirname "$0")" && pwd)/frame_check.py"

. "$(cd "$(dirname "$0")" && pwd)/fresh_home.sh"
fresh_home_root hov-it
fresh_home
export TAMO_WINDOW=headless
cd "$root/work" || exit 1

# The width and height of a PNG file, from its header chunk.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d x %d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

check_first_run() {
    local rc="$1"
    [ "$rc" -eq 0 ] || fail "exit code $rc"
    grep -q "^Update Count  = " "$root/stderr" || fail "no run statistics"
    grep -q "^Seconds       = " "$root/stderr" || fail "no run time"
    [ -s "$root/frame.png" ] || fail "no frame written"
    local size
    size="$(png_size "$root/frame.png")"
    [ "$size" = "800 x 600" ] || fail "frame is $size"
    # Settings are stored on the way out.
    find "$root/config" -type f | grep -q . || fail "no settings stored"
}

case "$mode" in
run)
    export TAMO_CLOCK=virtual
    printf '2500 close\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" TAMO_HEADLESS_FRAME="$root/frame.png" \
        "$hov" 2>"$root/stderr"
    check_first_run $?
    # Two seconds at 10 ms steps, and at least the once-a-second presents.
    count="$(sed -n 's/^Update Count  = //p' "$root/stderr")"
    [ "$count" -ge 200 ] || fail "only $count updates"
    draws="$(sed -n 's/^Draw Count    = //p' "$root/stderr")"
    [ "$draws" -ge 2 ] || fail "only $draws presents"
    ;;
second-instance)
    # Headless runs show no window, so none gives way to another: a second one
    # started while the first runs (real time, so the first still runs) goes
    # through its own main loop, and neither takes the one-instance lock.
    printf '4000 close\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" TAMO_HEADLESS_FRAME="$root/frame.png" \
        "$hov" 2>"$root/stderr" &
    first=$!
    for _ in $(seq 1 100); do
        grep -q "^Application requests" "$root/stderr" 2>/dev/null && break
        sleep 0.05
    done
    printf '500 close\n' >"$root/script2"
    TAMO_CLOCK=virtual TAMO_HEADLESS_SCRIPT="$root/script2" "$hov" 2>"$root/stderr2"
    second=$?
    [ "$second" -eq 0 ] || { cat "$root/stderr2" >&2; fail "second instance exit code $second"; }
    grep -q "^Update Count  = " "$root/stderr2" || fail "second instance ran no main loop"
    grep -q "already runs" "$root/stderr2" && fail "second instance handed over"
    find "$root/runtime" "$root/cache" -name '*.lock' | grep -q . && fail "a headless run took the lock"
    kill -0 "$first" 2>/dev/null || fail "first instance ended early"
    wait "$first"
    check_first_run $?
    ;;
screen-modes)
    # The same start once in a window and once on the full screen, each closed at
    # once, so the one frame presented is the first (later ones follow the loading
    # thread, which runs in real time). The full-screen frame must show the
    # windowed one scaled into the desktop.
    export TAMO_CLOCK=virtual
    printf '1 close\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" TAMO_HEADLESS_FRAME="$root/windowed.png" \
        "$hov" 2>"$root/stderr"
    rc=$?
    [ "$rc" -eq 0 ] || fail "windowed exit code $rc"
    [ "$(sed -n 's/^Draw Count    = //p' "$root/stderr")" = 1 ] || fail "windowed: not one present"
    # A fresh home whose only setting is the full-screen mode, in the file the
    # windowed run wrote its settings to.
    settings="$(cd "$root/config" && find . -name '*.settings' | head -n1)"
    [ -n "$settings" ] || fail "no settings file written"
    rm -rf "$root/config" "$root/data" "$root/cache" "$root/home"
    mkdir -p "$root/home" "$root/data" "$root/cache" "$(dirname "$root/config/$settings")"
    printf 'tamo-settings 1\n[]\nScreenMode=4:%%01%%00%%00%%00\n' >"$root/config/$settings"
    TAMO_HEADLESS_SCRIPT="$root/script" TAMO_HEADLESS_FRAME="$root/full.png" \
        "$hov" 2>"$root/stderr"
    rc=$?
    [ "$rc" -eq 0 ] || fail "full-screen exit code $rc"
    [ "$(sed -n 's/^Draw Count    = //p' "$root/stderr")" = 1 ] || fail "full screen: not one present"
    [ "$(png_size "$root/full.png")" != "800 x 600" ] || fail "the full-screen frame is window-sized"
    grep -q '^ScreenMode=4:%01' "$root/config/$settings" || fail "full screen was not kept"
    python3 "$frame_check" same-picture "$root/windowed.png" "$root/full.png" ||
        fail "the first frame differs between window and full screen"
    ;;
relative-paths)
    # Relative HOME, script and frame paths (the script's own frame lines too) name
    # what they name in the folder the program was started from, though it changes
    # to its own folder at once.
    export TAMO_CLOCK=virtual
    unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
    mkdir -p me
    printf '400 frame early.png\n500 close\n' >script
    HOME=me TAMO_HEADLESS_SCRIPT=script TAMO_HEADLESS_FRAME=frame.png "$hov" 2>"$root/stderr"
    rc=$?
    [ "$rc" -eq 0 ] || fail "exit code $rc"
    [ -s "$root/work/frame.png" ] || fail "the frame is not where it was asked for"
    [ -s "$root/work/early.png" ] || fail "the script's frame is not where it was asked for"
    [ -e "$(dirname "$hov")/me" ] && fail "the settings went to the program folder"
    [ "$(find "$root/work/me" -name '*.settings' | wc -l)" = 1 ] ||
        fail "the settings are not in one file under the relative home"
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
    # SIGTERM and SIGINT close a headless run in order: exit code 0, the settings
    # saved and the recording written, as the SDL backend does.
    for sig in TERM INT; do
        fresh_home
        "$hov" -record 2>"$root/stderr" &
        program=$!
        for _ in $(seq 1 100); do
            grep -q "^Application requests" "$root/stderr" 2>/dev/null && break
            sleep 0.05
        done
        sleep 0.5
        kill -"$sig" "$program"
        wait "$program"
        rc=$?
        [ "$rc" -eq 0 ] || fail "SIG$sig: exit code $rc"
        grep -q "^Update Count  = " "$root/stderr" || fail "SIG$sig: no orderly end"
        find "$root/config" -name '*.settings' | grep -q . || fail "SIG$sig: no settings stored"
        find "$root/data" -name 'tamoapp.dmo' -size +0 | grep -q . || fail "SIG$sig: no recording"
    done
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "PASS: $mode"
