# Sourced by the integration scripts, after fresh_home.sh (and xvfb.sh for the SDL
# check): whole-program checks of what the framework does for any application,
# run on a given program. Each fails through fail(); the program's stderr is $log.
#   png_size <file>                          "W x H" of a PNG file
#   check_run_end <rc> <size>                an orderly end of a run with a frame of
#                                            <size> written to $root/frame.png
#   check_second_instance <program> <size>   two headless runs side by side
#   check_screen_modes <program> <size> [close-ms]  window and full screen show one
#                                            picture at the close (default 2000 ms)
#   check_relative_paths <program>           relative paths survive the change of folder
#   check_signals <program> <record|plain>   SIGTERM and SIGINT end a run in order
#   check_sdl_session <program> <lit size>   the SDL backend on the X server in $DISPLAY
# The headless checks expect TAMO_WINDOW=headless and the current folder $root/work.

app_checks_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
frame_check="$app_checks_dir/frame_check.py"

png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d x %d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

# Started: the first lines of a run that has opened its window are in $1.
wait_started() {
    for _ in $(seq 1 100); do
        grep -q "^Application requests" "$1" 2>/dev/null && return
        sleep 0.05
    done
}

check_run_end() {
    local rc="$1" size
    [ "$rc" -eq 0 ] || fail "exit code $rc"
    grep -q "^Update Count  = " "$log" || fail "no run statistics"
    grep -q "^Seconds       = " "$log" || fail "no run time"
    [ -s "$root/frame.png" ] || fail "no frame written"
    size="$(png_size "$root/frame.png")"
    [ "$size" = "$2" ] || fail "frame is $size, not $2"
    # Settings are stored on the way out.
    find "$root/config" -type f -name '*.settings' | grep -q . || fail "no settings stored"
}

# Headless runs show no window, so none gives way to another: a second one started
# while the first runs (real time, so the first still runs) goes through its own
# main loop, and neither takes the one-instance lock.
check_second_instance() {
    local program="$1" size="$2" first second
    printf '4000 close\n' >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" TAMO_HEADLESS_FRAME="$root/frame.png" \
        "$program" 2>"$log" &
    first=$!
    wait_started "$log"
    printf '500 close\n' >"$root/script2"
    TAMO_CLOCK=virtual TAMO_HEADLESS_SCRIPT="$root/script2" "$program" 2>"$root/stderr2"
    second=$?
    [ "$second" -eq 0 ] || { cat "$root/stderr2" >&2; fail "second instance exit code $second"; }
    grep -q "^Update Count  = " "$root/stderr2" || fail "second instance ran no main loop"
    grep -q "already runs" "$root/stderr2" && fail "second instance handed over"
    find "$root/runtime" "$root/cache" -name '*.lock' | grep -q . && fail "a headless run took the lock"
    kill -0 "$first" 2>/dev/null || fail "first instance ended early"
    wait "$first"
    check_run_end $? "$size"
}

# The screen mode and window place a settings file holds ("" when none).
stored_place() {
    grep -h -e '^ScreenMode=' -e '^PreferredX=' -e '^PreferredY=' "$1" 2>/dev/null
}

# The same start once in a window and once on the full screen (on the pretend
# desktop, 1280 x 1024), each closed after two virtual seconds. The full-screen
# frame must show the windowed one scaled into the desktop, and neither run may
# store its screen mode or window place: the pretend desktop's would move the
# user's next real window. Whatever the home holds beforehand (the caller's
# settings) is the windowed start's.
check_screen_modes() {
    local program="$1" size="$2" closeAt="${3:-2000}" settings before rc
    export TAMO_CLOCK=virtual
    before="$(stored_place "$root"/config/*/*.settings)"
    printf '%s close\n' "$closeAt" >"$root/script"
    TAMO_HEADLESS_SCRIPT="$root/script" TAMO_HEADLESS_FRAME="$root/windowed.png" \
        "$program" 2>"$log"
    rc=$?
    [ "$rc" -eq 0 ] || fail "windowed exit code $rc"
    [ "$(png_size "$root/windowed.png")" = "$size" ] || fail "the windowed frame is not $size"
    settings="$(cd "$root/config" && find . -name '*.settings' | head -n1)"
    [ -n "$settings" ] || fail "no settings file written"
    [ "$(stored_place "$root/config/$settings")" = "$before" ] ||
        fail "the windowed headless run stored its screen mode or place: $(stored_place "$root/config/$settings")"
    # A fresh home whose only setting is the full-screen mode, in the file the
    # windowed run wrote its settings to.
    rm -rf "$root/config" "$root/data" "$root/cache" "$root/home"
    mkdir -p "$root/home" "$root/data" "$root/cache" "$(dirname "$root/config/$settings")"
    printf 'tamo-settings 1\n[]\nScreenMode=4:%%01%%00%%00%%00\n' >"$root/config/$settings"
    TAMO_HEADLESS_SCRIPT="$root/script" TAMO_HEADLESS_FRAME="$root/full.png" \
        "$program" 2>"$log"
    rc=$?
    [ "$rc" -eq 0 ] || fail "full-screen exit code $rc"
    [ "$(png_size "$root/full.png")" != "$size" ] || fail "the full-screen frame is window-sized"
    [ "$(stored_place "$root/config/$settings")" = "ScreenMode=4:%01%00%00%00" ] ||
        fail "the full-screen headless run stored its screen mode or place: $(stored_place "$root/config/$settings")"
    python3 "$frame_check" same-picture "$root/windowed.png" "$root/full.png" ||
        fail "the frame differs between window and full screen"
}

# Relative HOME, script and frame paths (the script's own frame lines too) name
# what they name in the folder the program was started from, though it changes to
# its own folder at once.
check_relative_paths() {
    local program="$1" rc
    export TAMO_CLOCK=virtual
    unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
    mkdir -p me
    printf '400 frame early.png\n500 close\n' >script
    HOME=me TAMO_HEADLESS_SCRIPT=script TAMO_HEADLESS_FRAME=frame.png "$program" 2>"$log"
    rc=$?
    [ "$rc" -eq 0 ] || fail "exit code $rc"
    [ -s "$root/work/frame.png" ] || fail "the frame is not where it was asked for"
    [ -s "$root/work/early.png" ] || fail "the script's frame is not where it was asked for"
    [ -e "$(dirname "$program")/me" ] && fail "the settings went to the program folder"
    [ "$(find "$root/work/me" -name '*.settings' | wc -l)" = 1 ] ||
        fail "the settings are not in one file under the relative home"
}

# SIGTERM and SIGINT close a headless run in order: exit code 0 and the settings
# saved, as the SDL backend does; with "record", a run started with -record also
# writes its recording.
check_signals() {
    local program="$1" record="$2" sig pid rc
    local args=()
    [ "$record" = record ] && args=(-record)
    for sig in TERM INT; do
        fresh_home
        "$program" "${args[@]}" 2>"$log" &
        pid=$!
        wait_started "$log"
        sleep 0.5
        kill -"$sig" "$pid"
        wait "$pid"
        rc=$?
        [ "$rc" -eq 0 ] || fail "SIG$sig: exit code $rc"
        grep -q "^Update Count  = " "$log" || fail "SIG$sig: no orderly end"
        find "$root/config" -name '*.settings' | grep -q . || fail "SIG$sig: no settings stored"
        if [ "$record" = record ]; then
            find "$root/data" -name 'tamoapp.dmo' -size +0 | grep -q . || fail "SIG$sig: no recording"
        fi
    done
}

# On the SDL backend inside the virtual X server: the program must open its window,
# present frames there, hand a second start on the same desktop over to the first,
# and, told to end as a session end tells it, save and leave with exit code 0.
# <lit size> is the size of what the program's first frames light on the black
# screen: the whole drawing area where its background is not black. The program's
# id is kept in $program, so that the X server's clean-up ends it.
check_sdl_session() {
    local size="$2" shown="" rc draws
    unset TAMO_WINDOW TAMO_CLOCK
    # Only the picture is under test: no sound device is needed.
    export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
    "$1" 2>"$log" &
    program=$!
    # Started: the frame shows up on the black X screen wherever the window was
    # placed (the lit part of a screenshot, trimmed).
    for _ in $(seq 1 60); do
        kill -0 "$program" 2>/dev/null || break
        if import -window root "$root/screen.png" 2>/dev/null; then
            shown="$(convert "$root/screen.png" -trim -format '%w x %h' info: 2>/dev/null)"
            [ "$shown" = "$size" ] && break
        fi
        sleep 0.1
    done
    kill -0 "$program" 2>/dev/null || fail "the program ended by itself"
    [ "$shown" = "$size" ] || fail "the X screen shows ${shown:-nothing} instead of the program's frame ($size)"
    # A second start on the same desktop gives way to the first and says so; one
    # that runs on instead is stopped.
    timeout 10 "$1" 2>"$root/stderr2"
    rc=$?
    [ "$rc" -ne 124 ] || fail "second instance: still running after 10 s, no hand-over"
    [ "$rc" -eq 0 ] || fail "second instance: exit code $rc"
    [ "$(grep -c "already runs for this user" "$root/stderr2")" = 1 ] ||
        fail "second instance: no line saying it handed over"
    grep -q "^Update Count  = " "$root/stderr2" && fail "second instance ran a main loop"
    # A few more frames, then the end of the session.
    sleep 1
    kill -TERM "$program"
    wait "$program"
    rc=$?
    program=""
    [ "$rc" -eq 0 ] || fail "exit code $rc"
    draws="$(sed -n 's/^Draw Count    = //p' "$log")"
    [ -n "$draws" ] || fail "no run statistics"
    [ "$draws" -ge 1 ] || fail "no frame presented"
    find "$root/config" -name '*.settings' | grep -q . || fail "no settings stored"
    echo "PASS: $draws frames on $DISPLAY"
}
