#!/usr/bin/env bash
# The framework's SDL backend on the widget check program inside a virtual X
# server (check_sdl_session in app_checks.sh): the window presents, a second start
# hands over with one line, and a session end closes in order with the settings
# stored. Skips (exit 77) when Xvfb is not installed.
# Usage: widget_check_sdl_xvfb.sh <path to widget_check>
set -u
program_path="$1"

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/fresh_home.sh"
. "$here/xvfb.sh"
xvfb_skip_unless_installed import convert
. "$here/app_checks.sh"
xvfb_start_home widget-xvfb 1280x1024x24
cd "$root/work" || exit 1
# On its black background the controls and the dialog light 568 x 289 from (20, 20).
check_sdl_session "$program_path" "568 x 289"
