#pragma once
// The headless backend's state: a pretend desktop that behaves as a window manager
// would, with the events it has for the next pump and the frame last presented. One
// recursive lock guards all of it; the backend (HeadlessBackend.cpp), the injection
// calls (HeadlessInput.cpp) and the frames (HeadlessFrames.cpp) take it.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/window/Backend.h"
#include "platform/window/Headless.h"
#include "platform/window/InputTranslate.h"
#include "platform/window/headless/HeadlessScript.h"

namespace Platform::Window::Headless {

struct PretendWindow {
    WindowKind kind = WindowKind::Framed;
    bool visible = false, minimized = false, maximized = false;
    IntRect client, normalClient;
    std::string title;
};

struct PretendDesktop {
    std::recursive_mutex mutex;
    bool running = false;
    Desktop desktop;
    std::map<WindowHandle, PretendWindow> windows;
    WindowHandle focused = 0;
    std::vector<Internal::InputEvent> events;  // window ids are our handles
    // Windows destroyed this session: a close still pending for one of them is the
    // user's close of the program's window (a switch of screen mode replaces it).
    std::set<WindowHandle> replaced;
    Internal::InputTranslator translator;
    std::set<uint32_t> keysDown;
    IntPoint mouseScreen;

    std::set<CursorHandle> cursors;
    CursorHandle cursor = 0;

    bool clipboardSet = false;
    std::string clipboard;

    std::deque<int> answers;
    std::vector<BoxRecord> boxes;

    // The drawing area as last uploaded, with the unused top byte already dropped.
    std::vector<uint32_t> texture;
    int textureWidth = 0, textureHeight = 0;
    Frame frame;
    // Whether `frame` shows the whole texture as it is now, scaled into
    // `frameDestination`: then a present that keeps the frame's size, the destination
    // and the texture's size only redraws what its dirty part covers.
    bool frameCurrent = false;
    IntRect frameDestination;
    // While set, `frame` holds the texture unscaled at `frameDestination` and
    // `texture` itself is out of date.
    bool textureInFrame = false;

    ScreenSaverInfo saver;
    bool saverInhibited = false;

    std::vector<ScriptLine> script;
    size_t nextLine = 0;
    uint32_t scriptStart = 0;
};

// The one pretend desktop.
PretendDesktop& S();

using Lock = std::lock_guard<std::recursive_mutex>;

// The rest is called with the lock held.

PretendWindow* Get(WindowHandle handle);

// What the core's view of a window (NativeState) and a test's (WindowState) share:
// whether it is there, shown, minimised, maximised and focused. Null when it is not.
template <typename State>
PretendWindow* ShownState(WindowHandle handle, State& state) {
    PretendWindow* w = Get(handle);
    if (!w)
        return nullptr;
    state.exists = true;
    state.visible = w->visible;
    state.minimized = w->minimized;
    state.maximized = w->maximized;
    state.focused = S().focused == handle;
    return w;
}

Internal::InputEvent WindowEvent(WindowHandle handle, Internal::WindowChange change, int x = 0,
                                 int y = 0);
void Push(const Internal::InputEvent& e);

// Where input goes: the focused window, else the main one.
WindowHandle InputTarget();

// What a window manager does on its own account, each with the events it sends.
void MoveFocus(WindowHandle handle);
void LoseFocus(WindowHandle handle);
void Minimize(WindowHandle handle, PretendWindow& w);
void Restore(WindowHandle handle, PretendWindow& w);
void Maximize(WindowHandle handle, PretendWindow& w);
void Reveal(WindowHandle handle, PretendWindow& w);
void Activate(WindowHandle handle, const PretendWindow& w);

// Takes an upload and shows the texture scaled into `destination` on black
// (HeadlessFrames.cpp).
void Upload(WindowHandle handle, const uint32_t* pixels, int pitch, int width, int height,
            IntRect dirty, IntRect destination);

// Runs the script lines whose time has come (HeadlessInput.cpp).
void RunDueScriptLines();

// A number as a script or the environment writes it: decimal, 0x.. or 0...
int ParseInt(const std::string& word);

}  // namespace Platform::Window::Headless
