#pragma once
// A player's mouse and keyboard given through the X server, as a desktop gives them:
// each action is one run of xdotool, started without a shell. A run is never waited
// for inside an update: it is polled between updates, so the main loop goes on
// pumping and drawing meanwhile and reads the very events the run puts in its queue.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TamoTest {

// One run of an outside tool at a time (found on PATH), its standard streams the
// process's own.
class ToolRun {
public:
    ToolRun() = default;
    ~ToolRun();
    ToolRun(const ToolRun&) = delete;
    ToolRun& operator=(const ToolRun&) = delete;

    // Starts `program arguments...`. False while another run goes on, or when it
    // cannot start (that counts as a failed run).
    bool Start(const std::string& program, const std::vector<std::string>& arguments);
    // True once no run goes on; then Succeeded tells whether the last one ended with
    // exit code 0.
    bool Idle();
    // Ends the run under way, if any, as a failed one.
    void Stop();
    bool Succeeded() const { return succeeded; }
    // The last run's command line, for messages.
    const std::string& LastCommand() const { return lastCommand; }

private:
    pid_t running = -1;
    bool succeeded = true;
    std::string lastCommand;
};

// The arguments of each xdotool action. Points are the X screen's (root window).
namespace Xdo {
std::vector<std::string> MoveTo(int rootX, int rootY);
// Button 0 is the left one, 1 the right, 2 the middle (X numbers them 1, 3, 2).
std::vector<std::string> Button(int button, bool down);
std::vector<std::string> Type(const std::string& utf8);
// A key by its virtual-key code, pressed or released, with the modifiers held;
// empty for a code without an X name here.
std::vector<std::string> Key(uint32_t virtualKey, bool down, bool shift, bool ctrl, bool alt);
// The keyboard to this X window. Xvfb runs no window manager, so nothing else
// focuses a window, and one made anew (a switch of screen mode) starts unfocused.
std::vector<std::string> Focus(uint64_t window);
// The X key name of a virtual-key code ("Return", "F4", "a"), "" when unknown.
std::string KeyName(uint32_t virtualKey);
}  // namespace Xdo

}  // namespace TamoTest
