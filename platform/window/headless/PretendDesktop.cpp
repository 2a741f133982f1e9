// The pretend desktop: windows as a window manager keeps them, the focus, and the
// desktop's own settings that a test sets and reads.
#include "platform/window/headless/PretendDesktop.h"

namespace Platform::Window::Headless {

using Internal::InputEvent;
using Internal::InputKind;
using Internal::WindowChange;

PretendDesktop& S() {
    static PretendDesktop state;
    return state;
}

// The pointer stays valid while other windows come and go, as std::map does not move its entries,
// but not once this window is erased.
PretendWindow* Get(WindowHandle handle) {
    auto it = S().windows.find(handle);
    return it == S().windows.end() ? nullptr : &it->second;
}

InputEvent WindowEvent(WindowHandle handle, WindowChange change, int x, int y) {
    InputEvent e;
    e.kind = InputKind::Window;
    e.window = handle;
    e.change = change;
    e.x = x;
    e.y = y;
    return e;
}

void Push(const InputEvent& e) {
    S().events.push_back(e);
}

// The focused handle is looked up again because it may name a window that is no longer there.
WindowHandle InputTarget() {
    if (S().focused && Get(S().focused))
        return S().focused;
    return Internal::MainWindow(false);
}

// Moving from window 1 to window 2 queues FocusLost for 1, then FocusGained for 2. Handle 0 means
// no focus and queues only the loss; a window already gone is sent none.
void MoveFocus(WindowHandle handle) {
    PretendDesktop& s = S();
    if (s.focused == handle)
        return;
    if (s.focused && Get(s.focused))
        Push(WindowEvent(s.focused, WindowChange::FocusLost));
    s.focused = handle;
    if (handle)
        Push(WindowEvent(handle, WindowChange::FocusGained));
}

void LoseFocus(WindowHandle handle) {
    if (S().focused == handle)
        MoveFocus(0);
}

namespace {

// A framed window gets the work area less its frame, so that its outer edge fills that area; a
// full-screen one covers the whole desktop.
IntRect MaximizedClient(WindowKind kind) {
    if (kind == WindowKind::FullScreen)
        return {0, 0, S().desktop.width, S().desktop.height};
    return ClientRectFromOuter(S().desktop.workArea);
}

}  // namespace

void Minimize(WindowHandle handle, PretendWindow& w) {
    w.visible = true;
    if (w.minimized)
        return;
    // The focus goes first, so FocusLost is queued ahead of Minimized. No other window receives
    // it.
    LoseFocus(handle);
    w.minimized = true;
    Push(WindowEvent(handle, WindowChange::Minimized));
}

void Restore(WindowHandle handle, PretendWindow& w) {
    if (!w.minimized && !w.maximized)
        return;
    w.minimized = false;
    w.maximized = false;
    // Only a framed window has its client area put back; a full-screen one keeps the area it has.
    if (w.kind == WindowKind::Framed)
        w.client = w.normalClient;
    Push(WindowEvent(handle, WindowChange::Restored));
    Push(WindowEvent(handle, WindowChange::Exposed));
}

void Maximize(WindowHandle handle, PretendWindow& w) {
    w.visible = true;
    // A maximised window that is also minimised goes on, since it has to come back into view.
    // `normalClient` is left alone here because Restore needs it.
    if (w.maximized && !w.minimized)
        return;
    w.minimized = false;
    w.maximized = true;
    w.client = MaximizedClient(w.kind);
    Push(WindowEvent(handle, WindowChange::Maximized));
    Push(WindowEvent(handle, WindowChange::Exposed));
}

void Reveal(WindowHandle handle, PretendWindow& w) {
    if (w.visible)
        return;
    w.visible = true;
    Push(WindowEvent(handle, WindowChange::Shown));
    Push(WindowEvent(handle, WindowChange::Exposed));
}

// A hidden or minimised window is passed over, so the flags must be up to date before this call.
void Activate(WindowHandle handle, const PretendWindow& w) {
    if (S().desktop.focusShownWindows && w.visible && !w.minimized)
        MoveFocus(handle);
}

void SetDesktop(const Desktop& desktop) {
    Lock lock(S().mutex);
    // Only the settings change: no event is queued, and windows already maximised keep their
    // client area.
    S().desktop = desktop;
}

Desktop GetDesktop() {
    Lock lock(S().mutex);
    return S().desktop;
}

void SetScreenSaver(const ScreenSaverInfo& info) {
    Lock lock(S().mutex);
    S().saver = info;
}

bool ScreenSaverInhibited() {
    Lock lock(S().mutex);
    return S().saverInhibited;
}

void QueueBoxAnswer(int answer) {
    Lock lock(S().mutex);
    S().answers.push_back(answer);
}

std::vector<BoxRecord> ShownBoxes() {
    Lock lock(S().mutex);
    // The copy is made while the lock is still held, so the caller can read it without locking.
    return S().boxes;
}

WindowState GetWindowState(WindowHandle window) {
    Lock lock(S().mutex);
    WindowState state;
    // Fills the flags shared with the core's view. An unknown handle returns the default state.
    PretendWindow* w = ShownState(window, state);
    if (!w)
        return state;
    state.fullScreen = w->kind == WindowKind::FullScreen;
    state.outer = w->kind == WindowKind::Framed ? OuterRectFromClient(w->client) : w->client;
    state.title = w->title;
    state.cursor = S().cursor;
    return state;
}

}  // namespace Platform::Window::Headless
