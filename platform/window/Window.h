#pragma once
// Windows, their messages, cursors, clipboard, message boxes and presentation, in
// our words. Two backends stand behind it: SDL2 (a real desktop) and headless (no
// display; tests drive it through Headless.h). Everything here runs on the main
// thread, except MessageBox, which any thread may call.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/Messages.h"

namespace Platform {
class InstanceLock;
}

namespace Platform::Window {

struct IntRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const IntRect&) const = default;
};

struct IntPoint {
    int x = 0, y = 0;
};

// The thickness of a framed window's border and caption. A fixed assumption of the
// layer, used alike when outer positions are stored and when they are restored.
struct FrameInsets {
    int left = 1, top = 30, right = 1, bottom = 1;
};

enum class Backend { Sdl, Headless };

// Starts the backend. TAMO_WINDOW=headless (or Backend::Headless) picks the headless
// one; otherwise SDL2's video subsystem is started. False when the window system
// cannot start (no display and headless not chosen).
bool Initialize();
bool Initialize(Backend backend);
// The SDL library the program runs with, "major.minor.patch"; known without
// starting it.
std::string SdlVersionText();
// Why the last Initialize failed, with a line for the user saying what to do.
enum class StartFailure {
    None,
    NoDisplay,  // SDL could only offer its offscreen or dummy driver, unasked
    Script,     // the headless script is missing or has a line that does not parse
    Backend,    // the window system itself could not start
};
StartFailure LastStartFailure();
std::string LastStartFailureText();
// Whether the process runs headless by choice (TAMO_WINDOW=headless): nobody sees
// its windows, so it stays out of what only a desktop's user notices (the
// one-instance hand-over, the window's place and mode kept in the settings).
// Tests that drive the headless backend directly stand for a desktop instead.
bool HeadlessRun();
void Shutdown();
bool IsInitialized();
Backend CurrentBackend();

// The procedure that receives a window's messages while the queue is pumped.
using WindowProc = LRESULT (*)(WindowHandle window, uint32_t message, WPARAM wparam, LPARAM lparam);

enum class WindowKind {
    Framed,      // caption, minimise box, not resizable; created hidden
    FullScreen,  // desktop full screen, always on top; created shown
    Invisible,   // a handle that receives posted messages; no OS window
};

struct WindowDesc {
    WindowKind kind = WindowKind::Framed;
    std::string title;  // Windows-1252
    // Outer position and size as Win32 has them (the frame insets included for a
    // framed window). Full-screen windows ignore them and cover the desktop.
    int x = 0, y = 0, width = 0, height = 0;
    bool maximizeBox = false;
    WindowProc procedure = nullptr;
    void* userData = nullptr;  // readable from WM_CREATE on
};

// Sends WM_CREATE before returning. 0 on failure (the backend refused).
WindowHandle CreateWindow(const WindowDesc& desc);
// Sends WM_DESTROY. Unknown handles are ignored.
void DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);

void SetUserData(WindowHandle window, void* data);
void* GetUserData(WindowHandle window);

// What a window procedure hands on: WM_SYSKEYDOWN VK_F4 posts WM_CLOSE,
// WM_SYSCOMMAND SC_SCREENSAVE allows the system saver (1), everything else 0.
LRESULT DefaultProcessing(WindowHandle window, uint32_t message, WPARAM wparam, LPARAM lparam);

// Takes the next pending message (translating backend events first) and hands it
// to its window's procedure. False when nothing was pending.
bool PumpMessage();
// How many messages of this kind the pump has handed to a window procedure in this
// process: a tool that gives input through the window system from outside waits on
// it to know that its input has arrived. Main thread only.
uint64_t HandedOnCount(uint32_t message);
void PostMessage(WindowHandle window, uint32_t message, WPARAM wparam, LPARAM lparam);
// Calls the procedure at once.
LRESULT SendMessage(WindowHandle window, uint32_t message, WPARAM wparam, LPARAM lparam);
// The same id for the same name within a process, from WM_REGISTERED_FIRST on.
uint32_t RegisterMessage(const std::string& name);

// Another instance's restore request arrives as this message for this window.
void SetNotifyTarget(WindowHandle window, uint32_t message);
// The lock whose restore requests the pump polls (a few times a second) and posts
// as the notify message. Null stops the polling; the caller keeps ownership.
void SetInstanceLock(Platform::InstanceLock* lock);

// Window state.
void ShowWindow(WindowHandle window, int command);
bool SetForegroundWindow(WindowHandle window);
bool IsVisible(WindowHandle window);
bool IsMinimized(WindowHandle window);
bool HasFocus(WindowHandle window);
struct Placement {
    int showCommand = SW_HIDE;  // SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED, SW_HIDE
    IntRect normalPosition;     // outer rectangle of the restored window
};
Placement GetWindowPlacement(WindowHandle window);
IntRect GetWindowRect(WindowHandle window);  // outer, screen coordinates
IntRect GetClientRect(WindowHandle window);  // 0, 0, width, height
void MoveWindow(WindowHandle window, int x, int y, int width, int height);
void SetWindowTitle(WindowHandle window, const std::string& title);
// The window system's own id of the window (the X window on SDL's X11 driver), for
// tools that drive the window from outside the process; 0 when it has none.
uint64_t NativeWindowId(WindowHandle window);
// A full-screen window shows at once covering the desktop, marked full screen for the
// window manager before it maps; on SDL's X11 driver SDL's own full-screen state
// follows only here, as SDL takes it by asking the manager and waiting up to a tenth
// of a second for a change that a window already covering the screen never makes.
// The program calls this once the window's first frame is up; further calls, and
// calls for any other window, do nothing.
void SettleFullScreen(WindowHandle window);
// 32-bit 0xAARRGGBB pixels, row by row.
void SetWindowIcon(WindowHandle window, const uint32_t* pixels, int width, int height);

// Desktop.
IntRect GetWorkArea();
int GetDesktopWidth();
int GetDesktopHeight();
int GetDesktopRefreshRate();  // Hz; 0 when unknown
FrameInsets GetFrameInsets();
// The client area of a maximised framed window: the work area less the insets.
IntRect GetMaximizedClientArea();
// A framed window's outer rectangle from its client rectangle and back, with the
// insets above; a stored outer position restored through these never drifts.
IntRect OuterRectFromClient(IntRect client);
IntRect ClientRectFromOuter(IntRect outer);

// Mouse.
IntPoint ClientToScreen(WindowHandle window, IntPoint point);
IntPoint ScreenToClient(WindowHandle window, IntPoint point);
IntPoint GetCursorPos();  // screen coordinates
WindowHandle WindowFromPoint(IntPoint point);
void SetCapture(WindowHandle window);
void ReleaseCapture();
WindowHandle GetCapture();

// Timers: at most one WM_TIMER per pump per timer, when due on the clock.
void SetTimer(WindowHandle window, uint32_t id, uint32_t milliseconds);
void KillTimer(WindowHandle window, uint32_t id);

// Cursors. System cursors by the numbers below; built-in ones from AND/XOR masks.
using CursorHandle = uint32_t;  // 0 = no cursor
enum : int {
    IDC_ARROW = 32512,
    IDC_IBEAM = 32513,
    IDC_WAIT = 32514,
    IDC_CROSS = 32515,
    IDC_SIZENWSE = 32642,
    IDC_SIZENESW = 32643,
    IDC_SIZEWE = 32644,
    IDC_SIZENS = 32645,
    IDC_SIZEALL = 32646,
    IDC_NO = 32648,
    IDC_HAND = 32649,
};
CursorHandle LoadSystemCursor(int id);  // cached, never 0 for a known id
// Masks are width x height bits, one bit per pixel, rows padded to whole bytes,
// most significant bit first (AND = 1 keeps the screen, XOR = 1 inverts/whitens).
CursorHandle CreateCursorFromMasks(int width, int height, int hotX, int hotY,
                                   const uint8_t* andMask, const uint8_t* xorMask);
void DestroyCursor(CursorHandle cursor);
// 0 hides the cursor until another is set.
void SetCursor(CursorHandle cursor);
CursorHandle GetCurrentCursor();

// Clipboard text, Windows-1252 inside; failure leaves it unchanged / reads "".
bool SetClipboardText(const std::string& text);
std::string GetClipboardText();

// A modal message box (type: MB_* buttons | icon | default). Any thread may call it:
// another thread's box is shown by the main thread's next pump and the caller waits.
// After ReleasePendingBoxes (shut-down has begun) other threads' boxes are only
// logged and answer IDOK. Every box text also goes to the debug output. While an
// owned box is up, the owner gets WM_ENABLE 0, then 1.
int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
               uint32_t type);
void ReleasePendingBoxes();

// Presentation: the pixels (32-bit XRGB, `pitch` bytes per row, width x height) are
// the drawing area; the dirty part is taken, then the window shows the whole area
// scaled into `destination` (client pixels) on black.
void Present(WindowHandle window, const uint32_t* pixels, int pitch, int width, int height,
             IntRect dirty, IntRect destination);
// As Present, for a frame that changed in several parts apart: they reach the
// screen together, and what lies between them is not taken.
void PresentParts(WindowHandle window, const uint32_t* pixels, int pitch, int width, int height,
                  const std::vector<IntRect>& parts, IntRect destination);

// The system caret: one per process, owned by a window, created hidden (hide
// count 1; ShowCaret lowers it, HideCaret raises it, it shows at 0). Nothing is
// drawn: it only anchors an input method. Its position is in drawing-area pixels
// and maps onto the client area as the last Present of its window scaled the
// picture. A window of 0 in ShowCaret and HideCaret means the caret's own window.
// All false when there is no caret (or it belongs to another window).
bool CreateCaret(WindowHandle window, int width, int height);
bool SetCaretPos(int x, int y);
bool ShowCaret(WindowHandle window);
bool HideCaret(WindowHandle window);
bool DestroyCaret();

// The screen saver. The layer asks the window with WM_SYSCOMMAND SC_SCREENSAVE once
// a second; a result of 0 keeps the saver off.
struct ScreenSaverInfo {
    bool enabled = false;
    bool running = false;
    int timeoutSeconds = 0;
    uint32_t lastInputTick = 0;  // Clock::TickCount of the last user input
};
ScreenSaverInfo GetScreenSaverInfo();

}  // namespace Platform::Window
