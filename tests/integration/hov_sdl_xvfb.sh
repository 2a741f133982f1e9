#!/usr/bin/env bash
# Runs the built program on the SDL backend inside a virtual X server: it must open
# its window, present frames there and, told to end as a session end tells it,
# save and leave with exit code 0 (check_sdl_session in app_checks.sh). Skips
# (exit 77) when Xvfb is not installed; fails when the game cannot start whole.
# Usage: hov_sdl_xvfb.sh <path to hov>
set -u
hov="$1"

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/fresh_home.sh"
. "$here/xvfb.sh"
xvfb_skip_unless_installed import convert
. "$here/hov_support.sh"
. "$here/app_checks.sh"
# A box the game shows when it cannot start would wait for an answer on the X screen.
require_whole_start "$hov"
xvfb_start_home hov-xvfb 1280x1024x24
# A first start opens full screen; the check is for the 800 x 600 window.
store_windowed
cd "$root/work" || exit 1
check_sdl_session "$hov" "800 x 600"
