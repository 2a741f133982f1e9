#!/usr/bin/env bash
# The SDL backend's presents on a virtual X server, read back from the server
# (X11PresentCheck.cpp): through the shared-memory presenter, with the presenter
# switched off, and on a server without the shared-memory extension, where the
# window layer falls back to SDL's surface. Skips (exit 77) when Xvfb is not
# installed.
# Usage: x11_present_xvfb.sh <path to x11_present_check>
set -u
check="$1"

integration="$(cd "$(dirname "$0")/../../integration" && pwd)"
. "$integration/fresh_home.sh"
. "$integration/xvfb.sh"
xvfb_skip_unless_installed

run() {
    "$@" >"$log" 2>&1 || fail "$* did not show every frame"
}

xvfb_start_home x11-present 640x480x24
run "$check" shared
TAMO_X11_SHARED_PRESENT=0 run "$check" refused
xvfb_stop_server

# The same screen on a server without the extension.
xvfb_start_server 640x480x24 -extension MIT-SHM
run "$check" refused
echo ok
