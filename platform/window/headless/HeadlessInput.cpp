// Input in place of a person: the injection calls a test makes and the timed script
// of a whole-program run. Each builds the events that the backend hands to the
// shared translation at the next pump.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/window/headless/PretendDesktop.h"

namespace Platform::Window::Headless {

using Internal::InputEvent;
using Internal::InputKind;
using Internal::WindowChange;

// Turns calls and script lines into queued input events. LoadScript parses a file into timed lines
// and starts their clock; RunDueScriptLines then runs those whose time has come, and RunScriptLine
// maps most commands to the same Inject functions a test calls directly. These go through Inject,
// which takes the desktop's lock, drops the call when no session runs and supplies the target
// window. Most push an event; focus, minimize, restore and maximize change the pretend window
// through shared helpers instead. Mouse position and held keys are kept in the desktop state
// between calls.
int ParseInt(const std::string& word) {
    // Base 0 lets the prefix choose: "27" and "0x1B" both give 27, while "010" is octal and gives
    // 8. A word with no number gives 0.
    return static_cast<int>(std::strtol(word.c_str(), nullptr, 0));
}

namespace {

int ParseButton(const std::string& word) {
    if (word == "left")
        return 0;
    if (word == "right")
        return 1;
    if (word == "middle")
        return 2;
    return ParseInt(word);
}

// Arguments are indexed without checking their count, so a line must arrive with all that its
// command needs. An unknown command does nothing.
void RunScriptLine(const ScriptLine& line) {
    const auto& a = line.args;
    const std::string& c = line.command;
    if (c == "mouse-move") {
        InjectMouseMove(ParseInt(a[0]), ParseInt(a[1]));
    } else if (c == "mouse-down") {
        InjectMouseButton(ParseButton(a[0]), true, a.size() > 1 ? ParseInt(a[1]) : 1);
    } else if (c == "mouse-up") {
        InjectMouseButton(ParseButton(a[0]), false);
    } else if (c == "wheel") {
        InjectMouseWheel(std::strtof(a[0].c_str(), nullptr));
    } else if (c == "mouse-leave") {
        InjectMouseLeave();
    } else if (c == "key") {
        bool shift = false, ctrl = false, alt = false;
        // Modifiers follow the key and its direction, in any order: "0x41 down ctrl shift" sets
        // shift and ctrl and leaves alt false.
        for (size_t i = 2; i < a.size(); ++i) {
            shift |= a[i] == "shift";
            ctrl |= a[i] == "ctrl";
            alt |= a[i] == "alt";
        }
        InjectKey(static_cast<uint32_t>(std::strtoul(a[0].c_str(), nullptr, 0)), a[1] == "down",
                  shift, ctrl, alt);
    } else if (c == "text") {
        InjectText(line.rest);
    } else if (c == "focus") {
        InjectFocus(a[0] == "on" || a[0] == "1");
    } else if (c == "minimize") {
        InjectMinimize();
    } else if (c == "restore") {
        InjectRestore();
    } else if (c == "maximize") {
        InjectMaximize();
    } else if (c == "close") {
        InjectClose();
    } else if (c == "logout") {
        InjectLogout();
    } else if (c == "display-change") {
        InjectDisplayChange();
    } else if (c == "monitor-off") {
        InjectMonitorPowerOff();
    } else if (c == "screensaver") {
        ScreenSaverInfo info = S().saver;
        info.enabled = ParseInt(a[0]) != 0;
        info.running = ParseInt(a[1]) != 0;
        info.timeoutSeconds = ParseInt(a[2]);
        SetScreenSaver(info);
    } else if (c == "box-answer") {
        QueueBoxAnswer(ParseInt(a[0]));
    } else if (c == "frame") {
        WriteLastFrame(line.rest);
    }
}

}  // namespace

void RunDueScriptLines() {
    PretendDesktop& s = S();
    // Unsigned subtraction stays right when the tick count wraps: a start of 0xFFFFFFF0 and a
    // count of 0x10 give 32.
    uint32_t elapsed = Clock::TickCount() - s.scriptStart;
    // Stops at the first line not yet due, so lines run in stored order. nextLine moves on before
    // the line runs; moved afterwards, it would skip the first line of a script loaded by that
    // line.
    while (s.nextLine < s.script.size() && s.script[s.nextLine].tick <= elapsed) {
        // Copied: a line may load another script.
        ScriptLine line = s.script[s.nextLine++];
        RunScriptLine(line);
    }
}

namespace {

// Injected input happens under the desktop's lock and only while a session runs;
// `act` gets the window that input goes to.
template <typename Act>
void Inject(Act&& act) {
    Lock lock(S().mutex);
    if (S().running)
        act(InputTarget());
}

// A target of 0 is for events that belong to no window, such as Quit and DisplayChange.
InputEvent Input(InputKind kind, WindowHandle target = 0) {
    InputEvent e;
    e.kind = kind;
    e.window = target;
    return e;
}

}  // namespace

void InjectMouseMove(int clientX, int clientY) {
    Inject([&](WindowHandle target) {
        // Kept in screen coordinates for later presses. With the client area at 100, 50, a move to
        // 20, 30 stores 120, 80; if the window then shifts right by 10, a press reports 10, 30.
        if (PretendWindow* w = Get(target))
            S().mouseScreen = {w->client.left + clientX, w->client.top + clientY};
        InputEvent e = Input(InputKind::MouseMove, target);
        e.x = clientX;
        e.y = clientY;
        Push(e);
    });
}

void InjectMouseButton(int button, bool pressed, int clicks) {
    static constexpr Internal::MouseButton kButtons[] = {
        Internal::MouseButton::Left, Internal::MouseButton::Right, Internal::MouseButton::Middle};
    // Keeps the index inside kButtons, whose order must match the numbers ParseButton gives.
    if (button < 0 || button > 2)
        return;
    Inject([&](WindowHandle target) {
        // A desktop reports the press's position: the last known one.
        InputEvent e = Input(InputKind::MouseButton, target);
        e.button = kButtons[button];
        e.pressed = pressed;
        // A count of 0 is sent as 1, and 300 as 255.
        e.clicks = std::clamp(clicks, 1, 255);
        IntPoint at = S().mouseScreen;
        if (PretendWindow* w = Get(target))
            at = {at.x - w->client.left, at.y - w->client.top};
        e.x = at.x;
        e.y = at.y;
        Push(e);
    });
}

void InjectMouseWheel(float preciseY) {
    Inject([&](WindowHandle target) {
        InputEvent e = Input(InputKind::MouseWheel, target);
        e.wheelY = preciseY;
        Push(e);
    });
}

void InjectMouseLeave() {
    Inject([](WindowHandle target) {
        if (target)
            Push(WindowEvent(target, WindowChange::Leave));
    });
}

void InjectKey(uint32_t virtualKey, bool pressed, bool shift, bool ctrl, bool alt) {
    Inject([&](WindowHandle target) {
        PretendDesktop& s = S();
        // Leaves before keysDown changes, so an unknown key is not remembered as held.
        if (!Internal::KnownVirtualKey(virtualKey))
            return;
        // A modifier key counts as held from its own press on, as a desktop reports it.
        shift |= virtualKey == VK_SHIFT && pressed;
        ctrl |= virtualKey == VK_CONTROL && pressed;
        alt |= virtualKey == VK_MENU && pressed;
        // Looked up before the insert below, which would make a first press look like a repeat.
        // Down, down, up gives false, true, false.
        bool repeat = pressed && s.keysDown.count(virtualKey);
        if (pressed)
            s.keysDown.insert(virtualKey);
        else
            s.keysDown.erase(virtualKey);
        InputEvent e = Input(InputKind::Key, target);
        e.virtualKey = virtualKey;
        e.pressed = pressed;
        e.repeat = repeat;
        // Alt is the left one, as the key table names it first.
        e.leftAlt = virtualKey == VK_MENU;
        e.modifiers =
            static_cast<uint16_t>((shift ? Internal::kModShift : 0) |
                                  (ctrl ? Internal::kModCtrl : 0) | (alt ? Internal::kModAlt : 0));
        Push(e);
    });
}

void InjectText(const std::string& utf8) {
    // SDL hands text over in chunks that fit its event (32 bytes with the NUL),
    // split between characters; so does the pretend desktop.
    constexpr size_t kChunk = 31;
    Inject([&](WindowHandle target) {
        size_t at = 0;
        while (at < utf8.size()) {
            size_t end = std::min(utf8.size(), at + kChunk);
            // Steps back while the cut would fall on a UTF-8 continuation byte. With 30 ASCII
            // letters and then a two-byte "é", the cut at 31 moves to 30, and "é" goes whole into
            // the next chunk.
            while (end > at && end < utf8.size() &&
                   (static_cast<uint8_t>(utf8[end]) & 0xC0) == 0x80)
                --end;
            InputEvent e = Input(InputKind::Text, target);
            e.text = utf8.substr(at, end - at);
            Push(e);
            at = end;
        }
    });
}

// Losing focus needs no target, but gaining it needs a visible window.
void InjectFocus(bool focused) {
    Inject([&](WindowHandle target) {
        if (!focused) {
            MoveFocus(0);
            return;
        }
        PretendWindow* w = Get(target);
        if (w && w->visible)
            MoveFocus(target);
    });
}

void InjectMinimize() {
    Inject([](WindowHandle target) {
        if (PretendWindow* w = Get(target))
            Minimize(target, *w);
    });
}

void InjectRestore() {
    Inject([](WindowHandle target) {
        if (PretendWindow* w = Get(target)) {
            Restore(target, *w);
            Activate(target, *w);
        }
    });
}

void InjectMaximize() {
    Inject([](WindowHandle target) {
        if (PretendWindow* w = Get(target)) {
            Maximize(target, *w);
            Activate(target, *w);
        }
    });
}

// Queues a close request; the window itself is not destroyed here.
void InjectClose() {
    Inject([](WindowHandle target) {
        if (target)
            Push(WindowEvent(target, WindowChange::Close));
    });
}

// Ignores the target, so the event is queued even when no window can take input.
void InjectLogout() {
    Inject([](WindowHandle) { Push(Input(InputKind::Quit)); });
}

void InjectDisplayChange() {
    Inject([](WindowHandle) { Push(Input(InputKind::DisplayChange)); });
}

void InjectMonitorPowerOff() {
    Inject([](WindowHandle) { Push(Input(InputKind::MonitorPowerOff)); });
}

bool LoadScript(const std::string& path) {
    std::string error;
    if (LoadScript(path, error))
        return true;
    OutputDebugText(error + "\n");
    return false;
}

// The stored script is replaced after reading and parsing succeed, so a failed load leaves the
// current one running and puts the reason in `error`.
bool LoadScript(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Headless script " + path + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ScriptLine> lines;
    if (!ParseScript(text.str(), lines, error)) {
        error = "Headless script " + path + " " + error;
        return false;
    }
    // Frames named relative to where the script was read, whatever folder the
    // program is in when the line runs.
    for (ScriptLine& line : lines) {
        std::error_code failed;
        if (line.command == "frame" && !line.rest.empty() && line.rest[0] != '/')
            if (auto absolute = std::filesystem::absolute(line.rest, failed); !failed)
                line.rest = absolute.string();
    }
    Lock lock(S().mutex);
    S().script = std::move(lines);
    S().nextLine = 0;
    // Line times count from this load: tick 500 is due once the clock has moved on by 500.
    S().scriptStart = Clock::TickCount();
    return true;
}

}  // namespace Platform::Window::Headless
