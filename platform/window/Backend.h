#pragma once
// What the window core asks of a backend. The core owns handles, the message queue,
// timers and the box hand-over; a backend owns the OS side of windows (or the
// pretend desktop of the headless backend) and turns its events into message records.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/Window.h"

namespace Platform::Window::Internal {

class DialogModel;

// One queued message. A `sent` record is handed to the procedure together with the
// posted record after it, in the same pump (WM_SETCURSOR before its WM_MOUSEMOVE).
struct Message {
    WindowHandle window = 0;
    uint32_t id = 0;
    WPARAM wparam = 0;
    LPARAM lparam = 0;
    bool sent = false;
};

struct NativeState {
    bool exists = false;
    bool visible = false, minimized = false, maximized = false, focused = false;
    IntRect client;        // screen coordinates, as the window is now
    IntRect normalClient;  // screen coordinates of the restored window
};

// Message-box buttons in the order they are shown.
struct BoxButton {
    int id = IDOK;
    const char* label = "OK";
    bool isDefault = false;  // Enter
    bool isEscape = false;   // Esc
};
std::vector<BoxButton> BoxButtons(uint32_t type);
int DefaultBoxAnswer(uint32_t type);

class BackendImpl {
public:
    virtual ~BackendImpl() = default;
    virtual Backend Kind() const = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;

    virtual IntRect WorkArea() = 0;
    virtual int DesktopWidth() = 0;
    virtual int DesktopHeight() = 0;
    virtual int RefreshRate() = 0;

    // `client` in screen coordinates; full-screen windows ignore it.
    virtual bool CreateNative(WindowHandle window, WindowKind kind, const std::string& titleUtf8,
                              IntRect client, bool maximizeBox) = 0;
    virtual void DestroyNative(WindowHandle window) = 0;
    virtual void Show(WindowHandle window, int command) = 0;
    virtual bool Raise(WindowHandle window) = 0;
    virtual NativeState State(WindowHandle window) = 0;
    virtual void MoveClient(WindowHandle window, IntRect client) = 0;
    virtual void SetTitle(WindowHandle window, const std::string& titleUtf8) = 0;
    virtual void SetIcon(WindowHandle window, const uint32_t* pixels, int width, int height) = 0;
    // The window system's own id of the window, 0 when it has none.
    virtual uint64_t NativeId(WindowHandle /*window*/) { return 0; }
    // See SettleFullScreen in Window.h; nothing to do where a full-screen window is
    // full screen from the start.
    virtual void SettleFullScreen(WindowHandle /*window*/) {}

    // Turns the events that arrived since the last call into message records.
    virtual void PollEvents(std::vector<Message>& out) = 0;

    virtual IntPoint CursorPosition() = 0;
    virtual void Capture(bool on) = 0;

    // `id` is one of the IDC_* ids; the core refuses any other.
    virtual bool CreateSystemCursor(CursorHandle cursor, int id) = 0;
    virtual bool CreateMaskCursor(CursorHandle cursor, int width, int height, int hotX, int hotY,
                                  const uint8_t* andMask, const uint8_t* xorMask) = 0;
    virtual void DestroyCursor(CursorHandle cursor) = 0;
    virtual void ApplyCursor(CursorHandle cursor) = 0;  // 0 hides

    virtual bool SetClipboard(const std::string& utf8) = 0;
    virtual std::optional<std::string> Clipboard() = 0;

    // Called on the main thread only; the core has done the hand-over and the
    // owner's WM_ENABLE. 0 when the box could not be shown.
    virtual int ShowBox(WindowHandle owner, const std::string& textUtf8,
                        const std::string& captionUtf8, uint32_t type, bool fromMainThread) = 0;

    virtual void Present(WindowHandle window, const uint32_t* pixels, int pitch, int width,
                         int height, IntRect dirty, IntRect destination) = 0;
    // Parts already clipped to the frame; by default each is presented by itself.
    virtual void PresentParts(WindowHandle window, const uint32_t* pixels, int pitch, int width,
                              int height, const std::vector<IntRect>& parts, IntRect destination) {
        for (const IntRect& part : parts)
            Present(window, pixels, pitch, width, height, part, destination);
    }

    // Shows a modal dialog and runs it until the model has ended; the core has
    // checked the thread and sent the owner WM_ENABLE 0. Input meant for the owner
    // is dropped meanwhile. Answers the model's result.
    virtual int RunDialog(WindowHandle owner, DialogModel& model) = 0;

    // The caret moved, appeared or went away; `client` is its rectangle in client
    // pixels (at least 1 x 1). Only an input method cares, so the default ignores it.
    virtual void CaretChanged(WindowHandle /*window*/, bool /*shown*/, IntRect /*client*/) {}

    virtual ScreenSaverInfo QueryScreenSaver() = 0;
    virtual void InhibitScreenSaver(bool inhibit) = 0;
};

std::unique_ptr<BackendImpl> MakeSdlBackend();
std::unique_ptr<BackendImpl> MakeHeadlessBackend();

// Whether a picture of width x height shows in `destination` by repeating each
// pixel a whole number of times in each direction (unscaled included): then it is
// scaled pixel for pixel, and otherwise with linear filtering, so that no
// fractional factor leaves some rows and columns doubled and others not.
inline bool ScalesByWholeSteps(int width, int height, IntRect destination) {
    return width > 0 && height > 0 && destination.Width() >= width &&
           destination.Height() >= height && destination.Width() % width == 0 &&
           destination.Height() % height == 0;
}

// The thickness of the frame a window manager puts around a framed window, as it
// reports it (not the layer's fixed FrameInsets).
struct ManagerFrame {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// `client` moved as little as it takes for the window with that frame around it to
// lie inside the work area; a window too large for it keeps its left and top edges
// inside, so that its caption stays in reach.
inline IntRect KeepFrameInside(IntRect client, ManagerFrame frame, IntRect work) {
    auto shift = [](int low, int high, int workLow, int workHigh) {
        int by = 0;
        if (high > workHigh)
            by = workHigh - high;
        if (low + by < workLow)
            by = workLow - low;
        return by;
    };
    int dx = shift(client.left - frame.left, client.right + frame.right, work.left, work.right);
    int dy = shift(client.top - frame.top, client.bottom + frame.bottom, work.top, work.bottom);
    return {client.left + dx, client.top + dy, client.right + dx, client.bottom + dy};
}

// For a backend's Start: why it refuses to start (the core reports Backend
// failures without a reason of their own).
void ReportStartFailure(StartFailure failure, const std::string& text);

// Whether TAMO_WINDOW asks for the headless backend.
bool HeadlessChosen();

// A box shown while no backend runs (a start-up error): SDL's own box when a
// display is there, else only the log; the default answer then.
int ShowBoxWithoutWindowSystem(const std::string& textUtf8, const std::string& captionUtf8,
                               uint32_t type);

// For the backends: the running backend (null when none) and the window that input
// without a window of its own goes to: the first shown framed or full-screen window,
// or with `shownOnly` false and none shown, the first such window at all (the end of
// the session must reach a program whose window is still hidden).
BackendImpl* ActiveBackend();
bool OnMainThread();
WindowHandle MainWindow(bool shownOnly = true);
WindowKind KindOf(WindowHandle window);

}  // namespace Platform::Window::Internal
