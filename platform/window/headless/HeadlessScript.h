#pragma once
// The timed event script of whole-program headless runs. One command a line:
// "<tick-ms> <command> [args]"; '#' starts a comment, blank lines are skipped.
//   mouse-move X Y | mouse-down B [CLICKS] | mouse-up B    (B: left right middle or 0 1 2)
//   wheel NOTCHES | mouse-leave
//   key VK down|up [shift] [ctrl] [alt]                     (VK decimal or 0x..)
//   text REST-OF-LINE (UTF-8)
//   focus on|off | minimize | restore | maximize | close | logout | display-change
//   monitor-off | screensaver ENABLED RUNNING TIMEOUT-S | box-answer ID | frame PNG-PATH
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Window::Headless {

struct ScriptLine {
    uint32_t tick = 0;  // ms after the script started
    std::string command;
    std::vector<std::string> args;
    std::string rest;  // everything after the command, for "text" and "frame"
};

// Lines in the order they run (by tick; equal ticks keep file order). False with
// `error` naming the line when any line is malformed.
bool ParseScript(const std::string& text, std::vector<ScriptLine>& lines, std::string& error);

}  // namespace Platform::Window::Headless
