#pragma once
// The headless backend's controls: what a test (or a scripted run) does in place of
// a person and a desktop.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/Window.h"

namespace Platform::Window::Headless {

struct Desktop {
    int width = 1280, height = 1024;
    IntRect workArea{0, 0, 1280, 994};
    int refreshRate = 60;
    bool refuseFullScreen = false;  // CreateWindow of a full-screen window fails
    bool refuseFramed = false;      // CreateWindow of a framed window fails
    bool focusShownWindows = true;  // a shown window gets the focus
};
void SetDesktop(const Desktop& desktop);
Desktop GetDesktop();

// Input, delivered as the SDL backend would translate it (the same key table and
// character rules), at the next pump.
void InjectMouseMove(int clientX, int clientY);
// button: 0 left, 1 right, 2 middle; clicks: the click count (2 = double).
void InjectMouseButton(int button, bool pressed, int clicks = 1);
void InjectMouseWheel(float preciseY);
void InjectMouseLeave();
// A key by virtual-key code, with the modifiers held at the time.
void InjectKey(uint32_t virtualKey, bool pressed, bool shift = false, bool ctrl = false,
               bool alt = false);
// Typed text, UTF-8.
void InjectText(const std::string& utf8);
void InjectFocus(bool focused);
void InjectMinimize();
void InjectRestore();
void InjectMaximize();
void InjectClose();   // the close box
void InjectLogout();  // the session ends (WM_ENDSESSION)
void InjectDisplayChange();
// The system asks to power the monitor down (WM_SYSCOMMAND SC_MONITORPOWER).
void InjectMonitorPowerOff();
void SetScreenSaver(const ScreenSaverInfo& info);
// Whether the layer has turned the system saver off (the window answered 0 to
// SC_SCREENSAVE at the last poll).
bool ScreenSaverInhibited();

// A timed script for whole-program runs: one command per line,
// "<tick-ms> <command> [args]" (commands as the Inject functions, e.g.
// "500 close", "100 key 0x0D down alt"). TAMO_HEADLESS_SCRIPT names the file read at
// Initialize; lines run when the clock reaches their tick (relative to start).
// Commands: mouse-move X Y, mouse-down B [CLICKS], mouse-up B (B left/right/middle
// or 0/1/2), wheel NOTCHES, mouse-leave, key VK down|up [shift] [ctrl] [alt],
// text UTF-8..., focus on|off, minimize, restore, maximize, close, logout,
// display-change, monitor-off, screensaver ENABLED RUNNING TIMEOUT, box-answer ID,
// frame PNG-PATH. '#' starts a comment. A malformed script fails Initialize.
bool LoadScript(const std::string& path);
// The same with the reason it was refused: "Headless script <path> line N: ..." or
// "Headless script <path>: cannot be read (...)".
bool LoadScript(const std::string& path, std::string& error);

// Message boxes: every box is logged; the answer is the box's default button unless
// set (TAMO_HEADLESS_BOX_ANSWER=<id> or below). Answers queue up, one per box.
struct BoxRecord {
    std::string text, caption;
    uint32_t type = 0;
    int answer = 0;
    bool fromMainThread = true;
};
void QueueBoxAnswer(int answer);
std::vector<BoxRecord> ShownBoxes();
// Modal dialogs have their own hook: SetDialogResponder in ModalDialog.h.

// Presentation: the last presented frame as the window's client area shows it
// (client-sized, 0x00RRGGBB: the drawing area scaled into the destination as the
// SDL backend scales it, pixels repeated at whole factors and filtered linearly
// otherwise (headless/FrameScale.h), black outside it), and PNG output of it
// (TAMO_HEADLESS_FRAME=<path> writes it at Shutdown too).
struct Frame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    int presentCount = 0;
};
Frame LastFrame();
bool WriteLastFrame(const std::string& pngPath);

// The caret as the window layer keeps it (with any backend).
struct CaretState {
    bool exists = false;
    WindowHandle owner = 0;
    int width = 0, height = 0;
    int x = 0, y = 0;  // drawing-area coordinates, as SetCaretPos gave them
    bool visible = false;
    IntRect client;  // the caret mapped into the client area; what the backend was given
};
CaretState GetCaret();

// Window state as a desktop would show it.
struct WindowState {
    bool exists = false, visible = false, minimized = false, maximized = false, focused = false;
    bool fullScreen = false;
    IntRect outer;
    std::string title;  // UTF-8
    CursorHandle cursor = 0;
};
WindowState GetWindowState(WindowHandle window);

}  // namespace Platform::Window::Headless
