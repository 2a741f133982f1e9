#!/usr/bin/env bash
# The framework's whole-program behaviour on the widget check program, headless in
# a fresh home: the checks of app_checks.sh that the game's runs make too, here on
# a program that needs no game content or music, so they never wait for the game.
# Usage: widget_check_framework.sh <path to widget_check>
#        second-instance|screen-modes|relative-paths|signals
set -u
program_path="$1"
mode="$2"

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/fresh_home.sh"
. "$here/app_checks.sh"
fresh_home_root widget-framework
fresh_home
export TAMO_WINDOW=headless
cd "$root/work" || exit 1

case "$mode" in
second-instance) check_second_instance "$program_path" "800 x 600" ;;
# The check program starts in its 800 x 600 window and has no stored settings.
screen-modes) check_screen_modes "$program_path" "800 x 600" ;;
relative-paths) check_relative_paths "$program_path" ;;
# The check program takes its command line: -record writes a demo file.
signals) check_signals "$program_path" record ;;
*) fail "unknown mode $mode" ;;
esac
echo "PASS: $mode"
