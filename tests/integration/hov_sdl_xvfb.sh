#!/usr/bin/env bash
# Runs the built program on the SDL backend inside a virtual X server.
#   session (default): it must open its window, present frames there and, told to
#       end as a session end tells it, save and leave with exit code 0
#       (check_sdl_session in app_checks.sh).
#   close-with-mode-switch: Alt+Enter and the close box (the window manager's
#       close message) in one go: the switch replaces the window, and the close
#       must still end the program in order. (Alt+F4 typed right behind Alt+Enter
#       is not checked here: without a window manager the X server gives a key
#       pressed after the old window is gone to no window of ours, so whether it
#       arrives depends on when the server takes it.)
# Skips (exit 77) when Xvfb (or a tool the mode needs) is not installed; fails when
# the game cannot start whole.
# Usage: hov_sdl_xvfb.sh <path to hov> [session|close-with-mode-switch]
set -u
hov="$1"
mode="${2:-session}"

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/fresh_home.sh"
. "$here/xvfb.sh"
case "$mode" in
session) xvfb_skip_unless_installed import convert ;;
*) xvfb_skip_unless_installed xdotool python3 ;;
esac
. "$here/hov_support.sh"
. "$here/app_checks.sh"
# A box the game shows when it cannot start would wait for an answer on the X screen.
require_whole_start "$hov"
xvfb_start_home hov-xvfb 1280x1024x24
# A first start opens full screen; the checks are for the 800 x 600 window.
store_windowed
cd "$root/work" || exit 1

case "$mode" in
session)
    check_sdl_session "$hov" "800 x 600"
    ;;
close-with-mode-switch)
    unset TAMO_WINDOW TAMO_CLOCK
    export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
    for how in close-box; do
        fresh_home
        store_windowed
        cd "$root/work" || exit 1
        "$hov" 2>"$log" &
        program=$!
        # The start makes its window more than once: the one that stays is asked
        # for once the title screen had time to come up.
        xvfb_wait_for_window "Hov"
        sleep 3
        # On a loaded machine the start may still replace its window after the look:
        # a window gone before the close reached it is looked up again.
        sent=""
        for _ in 1 2 3; do
            xvfb_wait_for_window "Hov"
            [ -n "$window" ] || fail "$how: no window"
            # Xvfb runs no window manager: the keys go where the focus is put.
            if xdotool windowfocus --sync "$window"; then
                python3 "$here/x11_close.py" "$window" after-alt-enter
                case $? in
                0) sent=1; break ;;
                3) ;;
                *) fail "$how: not sent" ;;
                esac
            fi
            sleep 1
        done
        [ -n "$sent" ] || fail "$how: not sent, the window was replaced each time"
        xvfb_wait_for_end 10 "$how: the close was lost, the program runs on"
        [ "$rc" -eq 0 ] || fail "$how: exit code $rc"
        grep -q "^Desktop is " "$log" || fail "$how: Alt+Enter did not switch to full screen"
        grep -q "^Update Count  = " "$log" || fail "$how: no orderly end"
    done
    echo "PASS: $mode"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
