#!/usr/bin/env bash
# A message box on the SDL backend inside a virtual X server: it must show (SDL's
# boxes need the server's core fonts) and take its answer from the keyboard:
# Return presses the default button (No), Escape the Cancel button.
# Skips (exit 77) when Xvfb or xdotool is not installed.
# Usage: box_sdl_xvfb.sh <path to box_check>
set -u
box_check="$1"

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/fresh_home.sh"
. "$here/xvfb.sh"
xvfb_skip_unless_installed xdotool
xvfb_start_home box-xvfb 1024x768x24
unset TAMO_WINDOW
export SDL_VIDEODRIVER=x11
cd "$root/work" || exit 1

# key: what xdotool presses; want: the answer printed (IDNO 7, IDCANCEL 2).
answer_with() {
    local key="$1" want="$2"
    log="$root/stderr-$key"
    "$box_check" >"$root/answer" 2>"$log" &
    program=$!
    xvfb_wait_for_window "Box check"
    [ -n "$window" ] || fail "$key: no box window appeared"
    # The box takes keys only once it is mapped and drawn, which on a loaded machine
    # can take long after the window exists: the key is pressed again every half
    # second, for up to half a minute, until the box has gone (a key after that reaches
    # no window).
    for _ in $(seq 1 60); do
        sleep 0.5
        kill -0 "$program" 2>/dev/null || break
        xdotool key --window "$window" "$key" 2>/dev/null
    done
    xvfb_wait_for_end 2 "$key: the box did not take the key"
    [ "$rc" -eq 0 ] || fail "$key: exit code $rc"
    grep -q "could not be shown" "$log" && fail "$key: SDL could not show the box"
    [ "$(cat "$root/answer")" = "$want" ] || fail "$key: answered $(cat "$root/answer"), not $want"
}

answer_with Return 7
answer_with Escape 2
echo "PASS: the box showed and answered Return with No and Escape with Cancel"
