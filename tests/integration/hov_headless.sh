#!/usr/bin/env bash
# Runs the built program headless on the virtual clock in a fresh home, closes it
# through a scripted close and checks what a player and the log would see.
# Usage: hov_headless.sh <path to hov> run|second-instance|screen-modes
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
    # Real time here: the first instance must still run when the second starts.
    printf '4000 close\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" TAMO_HEADLESS_FRAME="$root/frame.png" \
        "$hov" 2>"$root/stderr" &
    first=$!
    # Wait until the first instance holds its lock (it listens on its socket).
    for _ in $(seq 1 100); do
        find "$root/runtime" -name '*.sock' | grep -q . && break
        sleep 0.05
    done
    "$hov" 2>"$root/stderr2"
    second=$?
    [ "$second" -eq 0 ] || { cat "$root/stderr2" >&2; fail "second instance exit code $second"; }
    grep -q "^Update Count  = " "$root/stderr2" && fail "second instance ran a main loop"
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
*)
    fail "unknown mode $mode"
    ;;
esac
echo "PASS: $mode"
