// The window layer with no display: a pretend desktop that behaves as a window
// manager would, input injected by tests or a timed script, frames kept in memory.
// Input becomes SDL events and goes through the SDL backend's translator, so both
// backends give the same messages for the same input.
#include <SDL.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/window/Backend.h"
#include "platform/window/DialogModel.h"
#include "platform/window/Headless.h"
#include "platform/window/headless/FrameScale.h"
#include "platform/window/headless/HeadlessScript.h"
#include "platform/window/headless/PngWriter.h"
#include "platform/window/sdl/SdlTranslate.h"

namespace Platform::Window::Headless {

namespace {

using Internal::Message;
using Internal::NativeState;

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
    std::vector<SDL_Event> events;  // window ids are our handles
    Sdl::EventTranslator translator;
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

PretendDesktop& S() {
    static PretendDesktop state;
    return state;
}

using Lock = std::lock_guard<std::recursive_mutex>;

PretendWindow* Get(WindowHandle handle) {
    auto it = S().windows.find(handle);
    return it == S().windows.end() ? nullptr : &it->second;
}

SDL_Event WindowEvent(WindowHandle handle, uint8_t kind, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = handle;
    e.window.event = kind;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

void Push(const SDL_Event& e) {
    S().events.push_back(e);
}

// Where input goes: the focused window, else the main one.
WindowHandle InputTarget() {
    if (S().focused && Get(S().focused))
        return S().focused;
    return Internal::MainWindow(false);
}

void MoveFocus(WindowHandle handle) {
    PretendDesktop& s = S();
    if (s.focused == handle)
        return;
    if (s.focused && Get(s.focused))
        Push(WindowEvent(s.focused, SDL_WINDOWEVENT_FOCUS_LOST));
    s.focused = handle;
    if (handle)
        Push(WindowEvent(handle, SDL_WINDOWEVENT_FOCUS_GAINED));
}

void LoseFocus(WindowHandle handle) {
    if (S().focused == handle)
        MoveFocus(0);
}

IntRect MaximizedClient(WindowKind kind) {
    if (kind == WindowKind::FullScreen)
        return {0, 0, S().desktop.width, S().desktop.height};
    return ClientRectFromOuter(S().desktop.workArea);
}

void Minimize(WindowHandle handle, PretendWindow& w) {
    w.visible = true;
    if (w.minimized)
        return;
    LoseFocus(handle);
    w.minimized = true;
    Push(WindowEvent(handle, SDL_WINDOWEVENT_MINIMIZED));
}

void Restore(WindowHandle handle, PretendWindow& w) {
    if (!w.minimized && !w.maximized)
        return;
    w.minimized = false;
    w.maximized = false;
    if (w.kind == WindowKind::Framed)
        w.client = w.normalClient;
    Push(WindowEvent(handle, SDL_WINDOWEVENT_RESTORED));
    Push(WindowEvent(handle, SDL_WINDOWEVENT_EXPOSED));
}

void Maximize(WindowHandle handle, PretendWindow& w) {
    w.visible = true;
    if (w.maximized && !w.minimized)
        return;
    w.minimized = false;
    w.maximized = true;
    w.client = MaximizedClient(w.kind);
    Push(WindowEvent(handle, SDL_WINDOWEVENT_MAXIMIZED));
    Push(WindowEvent(handle, SDL_WINDOWEVENT_EXPOSED));
}

void Reveal(WindowHandle handle, PretendWindow& w) {
    if (w.visible)
        return;
    w.visible = true;
    Push(WindowEvent(handle, SDL_WINDOWEVENT_SHOWN));
    Push(WindowEvent(handle, SDL_WINDOWEVENT_EXPOSED));
}

void Activate(WindowHandle handle, const PretendWindow& w) {
    if (S().desktop.focusShownWindows && w.visible && !w.minimized)
        MoveFocus(handle);
}

// Uploads drop the unused top byte. Done 16 bytes a step where SSE2 is there (the
// x86-64 baseline): pixel by pixel, a whole frame costs several plain copies.
void CopyWithoutTopByte(const uint32_t* from, uint32_t* to, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 8 <= count; i += 8) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_and_si128(a, keep));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 4), _mm_and_si128(b, keep));
    }
#endif
    for (; i < count; ++i)
        to[i] = from[i] & 0x00FFFFFFu;
}

// The frame's size: the window's client area, or when it has none the destination's
// extent.
void FrameSize(WindowHandle handle, IntRect destination, int& width, int& height) {
    PretendWindow* w = Get(handle);
    width = w ? w->client.Width() : 0;
    height = w ? w->client.Height() : 0;
    if (width <= 0 || height <= 0) {
        width = std::max(destination.right, 0);
        height = std::max(destination.bottom, 0);
    }
}

// Redraws the frame's pixels inside `destination` that show any pixel of `area` of
// the texture; every other pixel keeps what it shows.
void RedrawFrame(IntRect destination, IntRect area) {
    PretendDesktop& s = S();
    ScaleIntoFrame(s.texture.data(), s.textureWidth, s.textureHeight, destination, area,
                   s.frame.pixels.data(), s.frame.width, s.frame.height);
}

// Whether the frame holds the whole texture pixel for pixel: shown unscaled and
// entirely inside the frame.
bool FrameHoldsTexture(int width, int height, IntRect destination) {
    const PretendDesktop& s = S();
    return destination.Width() == s.textureWidth && destination.Height() == s.textureHeight &&
           destination.left >= 0 && destination.top >= 0 && destination.right <= width &&
           destination.bottom <= height;
}

// Copies the dirty part of an upload into the rows of `to` (`stride` pixels apart,
// `to` at the upload's origin), dropping the top byte.
void CopyUpload(const uint32_t* pixels, int pitch, IntRect dirty, uint32_t* to, size_t stride) {
    for (int y = dirty.top; y < dirty.bottom; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * pitch);
        CopyWithoutTopByte(row + dirty.left, to + static_cast<size_t>(y) * stride + dirty.left,
                           dirty.right - dirty.left);
    }
}

// Takes an upload and shows the texture scaled into `destination` on black.
// Only a change of shape (the frame's size, the destination, the texture's size)
// redraws all of it; otherwise only what the dirty part reaches changes. While the
// frame holds the texture unscaled, the texture is kept there alone, so the dirty
// rows are copied once, straight into the frame; the separate texture is brought
// up to date only when the shape changes.
void Upload(WindowHandle handle, const uint32_t* pixels, int pitch, int width, int height,
            IntRect dirty, IntRect destination) {
    PretendDesktop& s = S();
    if (s.textureWidth != width || s.textureHeight != height) {
        // A new texture starts undefined, as SDL's does; black is our undefined.
        s.texture.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        s.textureWidth = width;
        s.textureHeight = height;
        s.frameCurrent = false;
        s.textureInFrame = false;
    }
    int frameWidth = 0, frameHeight = 0;
    FrameSize(handle, destination, frameWidth, frameHeight);
    ++s.frame.presentCount;
    const IntRect& was = s.frameDestination;
    const bool sameShape = s.frameCurrent && s.frame.width == frameWidth &&
                           s.frame.height == frameHeight && was == destination;
    const size_t stride = static_cast<size_t>(s.frame.width);
    if (sameShape && s.textureInFrame) {
        uint32_t* origin = s.frame.pixels.data() + static_cast<size_t>(destination.top) * stride +
                           static_cast<size_t>(destination.left);
        CopyUpload(pixels, pitch, dirty, origin, stride);
        return;
    }
    if (s.textureInFrame) {
        const uint32_t* origin = s.frame.pixels.data() + static_cast<size_t>(was.top) * stride +
                                 static_cast<size_t>(was.left);
        for (int y = 0; y < height; ++y)
            std::memcpy(s.texture.data() + static_cast<size_t>(y) * width,
                        origin + static_cast<size_t>(y) * stride,
                        static_cast<size_t>(width) * sizeof(uint32_t));
        s.textureInFrame = false;
    }
    CopyUpload(pixels, pitch, dirty, s.texture.data(), static_cast<size_t>(width));
    if (sameShape) {
        RedrawFrame(destination, dirty);
        return;
    }
    s.frame.width = frameWidth;
    s.frame.height = frameHeight;
    s.frame.pixels.assign(static_cast<size_t>(frameWidth) * static_cast<size_t>(frameHeight), 0);
    s.frameDestination = destination;
    s.frameCurrent = true;
    RedrawFrame(destination, {0, 0, width, height});
    s.textureInFrame = FrameHoldsTexture(frameWidth, frameHeight, destination);
}

int ParseInt(const std::string& word) {
    return static_cast<int>(std::strtol(word.c_str(), nullptr, 0));
}

int ParseButton(const std::string& word) {
    if (word == "left")
        return 0;
    if (word == "right")
        return 1;
    if (word == "middle")
        return 2;
    return ParseInt(word);
}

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

void RunDueScriptLines() {
    PretendDesktop& s = S();
    uint32_t elapsed = Clock::TickCount() - s.scriptStart;
    while (s.nextLine < s.script.size() && s.script[s.nextLine].tick <= elapsed) {
        // Copied: a line may load another script.
        ScriptLine line = s.script[s.nextLine++];
        RunScriptLine(line);
    }
}

// Input, and the close box, that a window disabled by its modal dialog never gets.
bool LostOnADisabledWindow(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            return true;
        case SDL_WINDOWEVENT:
            return e.window.event == SDL_WINDOWEVENT_CLOSE;
        default:
            return false;
    }
}

// SIGTERM and SIGINT end a headless run as the end of the session does, in order,
// as SDL turns them into its quit event on a desktop. The handler only notes the
// signal; the next poll delivers it.
volatile std::sig_atomic_t gEndSignalled = 0;
struct sigaction gPreviousTerm {};
struct sigaction gPreviousInt {};

void NoteEndSignal(int) {
    gEndSignalled = 1;
}

void CatchEndSignals() {
    gEndSignalled = 0;
    struct sigaction action {};
    action.sa_handler = NoteEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &gPreviousTerm);
    sigaction(SIGINT, &action, &gPreviousInt);
}

void ReleaseEndSignals() {
    sigaction(SIGTERM, &gPreviousTerm, nullptr);
    sigaction(SIGINT, &gPreviousInt, nullptr);
}

class HeadlessBackend final : public Internal::BackendImpl {
public:
    Backend Kind() const override { return Backend::Headless; }

    bool Start() override {
        {
            Lock lock(S().mutex);
            PretendDesktop& s = S();
            s.running = true;
            s.windows.clear();
            s.focused = 0;
            s.events.clear();
            s.translator = {};
            s.keysDown.clear();
            s.cursors.clear();
            s.cursor = 0;
            s.boxes.clear();
            Internal::ResetHeadlessDialogs();
            s.texture.clear();
            s.textureWidth = s.textureHeight = 0;
            s.frame = {};
            s.frameCurrent = false;
            s.textureInFrame = false;
            // Each session starts on a fresh pretend desktop: a screen saver set up
            // by an earlier session would otherwise pause this one's main loop.
            s.saver = {};
            s.saverInhibited = false;
            s.script.clear();
            s.nextLine = 0;
        }
        CatchEndSignals();
        if (const char* script = std::getenv("TAMO_HEADLESS_SCRIPT"); script && *script) {
            std::string error;
            if (!LoadScript(script, error)) {
                ReleaseEndSignals();
                Internal::ReportStartFailure(StartFailure::Script, error);
                return false;
            }
        }
        return true;
    }

    void Stop() override {
        ReleaseEndSignals();
        if (const char* path = std::getenv("TAMO_HEADLESS_FRAME"); path && *path) {
            if (!S().frame.pixels.empty() && !WriteLastFrame(path))
                OutputDebugText(std::string("Frame not written: ") + path + "\n");
        }
        Lock lock(S().mutex);
        S().running = false;
        S().windows.clear();
        S().events.clear();
        S().focused = 0;
    }

    IntRect WorkArea() override {
        Lock lock(S().mutex);
        return S().desktop.workArea;
    }
    int DesktopWidth() override {
        Lock lock(S().mutex);
        return S().desktop.width;
    }
    int DesktopHeight() override {
        Lock lock(S().mutex);
        return S().desktop.height;
    }
    int RefreshRate() override {
        Lock lock(S().mutex);
        return S().desktop.refreshRate;
    }

    bool CreateNative(WindowHandle handle, WindowKind kind, const std::string& title,
                      IntRect client, bool) override {
        Lock lock(S().mutex);
        PretendDesktop& s = S();
        if ((kind == WindowKind::FullScreen && s.desktop.refuseFullScreen) ||
            (kind == WindowKind::Framed && s.desktop.refuseFramed))
            return false;
        PretendWindow w;
        w.kind = kind;
        w.title = title;
        if (kind == WindowKind::FullScreen)
            client = {0, 0, s.desktop.width, s.desktop.height};
        w.client = w.normalClient = client;
        s.windows[handle] = w;
        if (kind == WindowKind::FullScreen) {
            PretendWindow& created = s.windows[handle];
            Reveal(handle, created);
            Activate(handle, created);
        }
        return true;
    }

    void DestroyNative(WindowHandle handle) override {
        Lock lock(S().mutex);
        PretendDesktop& s = S();
        if (s.focused == handle)
            s.focused = 0;  // the window is gone: no focus-lost for it
        s.windows.erase(handle);
        std::erase_if(s.events, [handle](const SDL_Event& e) {
            return e.type == SDL_WINDOWEVENT && e.window.windowID == handle;
        });
    }

    void Show(WindowHandle handle, int command) override {
        Lock lock(S().mutex);
        PretendWindow* w = Get(handle);
        if (!w)
            return;
        switch (command) {
            case SW_HIDE:
                if (w->visible) {
                    LoseFocus(handle);
                    w->visible = false;
                    Push(WindowEvent(handle, SDL_WINDOWEVENT_HIDDEN));
                }
                break;
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
                Reveal(handle, *w);
                Minimize(handle, *w);
                break;
            case SW_SHOWMAXIMIZED:
                Reveal(handle, *w);
                Maximize(handle, *w);
                Activate(handle, *w);
                break;
            case SW_SHOWNOACTIVATE:
                Reveal(handle, *w);
                break;
            case SW_SHOWNORMAL:
            case SW_RESTORE:
                Reveal(handle, *w);
                Restore(handle, *w);
                Activate(handle, *w);
                break;
            default:  // SW_SHOW
                Reveal(handle, *w);
                Activate(handle, *w);
                break;
        }
    }

    bool Raise(WindowHandle handle) override {
        Lock lock(S().mutex);
        PretendWindow* w = Get(handle);
        if (!w)
            return false;
        Activate(handle, *w);
        return true;
    }

    NativeState State(WindowHandle handle) override {
        Lock lock(S().mutex);
        NativeState state;
        PretendWindow* w = Get(handle);
        if (!w)
            return state;
        state.exists = true;
        state.visible = w->visible;
        state.minimized = w->minimized;
        state.maximized = w->maximized;
        state.focused = S().focused == handle;
        state.client = w->client;
        state.normalClient = w->normalClient;
        return state;
    }

    void MoveClient(WindowHandle handle, IntRect client) override {
        Lock lock(S().mutex);
        PretendWindow* w = Get(handle);
        if (!w || w->kind == WindowKind::FullScreen)
            return;
        if (w->minimized || w->maximized) {
            w->normalClient = client;  // where a restore will put it
            return;
        }
        IntRect old = w->client;
        w->client = w->normalClient = client;
        if (old.left != client.left || old.top != client.top)
            Push(WindowEvent(handle, SDL_WINDOWEVENT_MOVED, client.left, client.top));
        if (old.Width() != client.Width() || old.Height() != client.Height())
            Push(
                WindowEvent(handle, SDL_WINDOWEVENT_SIZE_CHANGED, client.Width(), client.Height()));
    }

    void SetTitle(WindowHandle handle, const std::string& title) override {
        Lock lock(S().mutex);
        if (PretendWindow* w = Get(handle))
            w->title = title;
    }

    void SetIcon(WindowHandle, const uint32_t*, int, int) override {}

    void PollEvents(std::vector<Message>& out) override {
        Lock lock(S().mutex);
        PretendDesktop& s = S();
        RunDueScriptLines();
        if (gEndSignalled) {
            gEndSignalled = 0;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            Push(quit);
        }
        std::vector<SDL_Event> events;
        events.swap(s.events);
        for (const SDL_Event& e : events) {
            WindowHandle handle = e.type == SDL_WINDOWEVENT ? e.window.windowID : InputTarget();
            if (e.type == SDL_WINDOWEVENT && !Get(handle))
                continue;
            Sdl::EventTarget target;
            target.window = handle;
            target.desktopWidth = s.desktop.width;
            target.desktopHeight = s.desktop.height;
            if (PretendWindow* w = Get(handle)) {
                target.clientWidth = w->client.Width();
                target.clientHeight = w->client.Height();
                target.clientOrigin = {w->client.left, w->client.top};
                target.minimized = w->minimized;
                target.maximized = w->maximized;
            }
            s.translator.Translate(e, target, out);
        }
    }

    IntPoint CursorPosition() override {
        Lock lock(S().mutex);
        return S().mouseScreen;
    }

    void Capture(bool) override {}

    bool CreateSystemCursor(CursorHandle cursor, int) override {
        Lock lock(S().mutex);
        S().cursors.insert(cursor);
        return true;
    }

    bool CreateMaskCursor(CursorHandle cursor, int, int, int, int, const uint8_t*,
                          const uint8_t*) override {
        Lock lock(S().mutex);
        S().cursors.insert(cursor);
        return true;
    }

    void DestroyCursor(CursorHandle cursor) override {
        Lock lock(S().mutex);
        S().cursors.erase(cursor);
    }

    void ApplyCursor(CursorHandle cursor) override {
        Lock lock(S().mutex);
        S().cursor = S().cursors.count(cursor) ? cursor : 0;
    }

    bool SetClipboard(const std::string& utf8) override {
        Lock lock(S().mutex);
        S().clipboard = utf8;
        S().clipboardSet = true;
        return true;
    }

    std::optional<std::string> Clipboard() override {
        Lock lock(S().mutex);
        if (!S().clipboardSet)
            return std::nullopt;
        return S().clipboard;
    }

    int ShowBox(WindowHandle, const std::string& text, const std::string& caption, uint32_t type,
                bool fromMainThread) override {
        Lock lock(S().mutex);
        PretendDesktop& s = S();
        int answer = 0;
        if (!s.answers.empty()) {
            answer = s.answers.front();
            s.answers.pop_front();
        } else if (const char* env = std::getenv("TAMO_HEADLESS_BOX_ANSWER"); env && *env) {
            answer = ParseInt(env);
        } else {
            answer = Internal::DefaultBoxAnswer(type);
        }
        s.boxes.push_back({text, caption, type, answer, fromMainThread});
        return answer;
    }

    int RunDialog(WindowHandle, Internal::DialogModel& model) override {
        size_t before = 0;
        {
            Lock lock(S().mutex);
            before = S().events.size();
        }
        int result = Internal::RunHeadlessDialog(model);
        // What was injected while the dialog ran found its owner disabled: input
        // and the close box are gone, the rest arrives at the next pump.
        Lock lock(S().mutex);
        std::vector<SDL_Event>& events = S().events;
        auto first = events.begin() + static_cast<std::ptrdiff_t>(std::min(before, events.size()));
        events.erase(std::remove_if(first, events.end(), LostOnADisabledWindow), events.end());
        return result;
    }

    void Present(WindowHandle handle, const uint32_t* pixels, int pitch, int width, int height,
                 IntRect dirty, IntRect destination) override {
        Lock lock(S().mutex);
        Upload(handle, pixels, pitch, width, height, dirty, destination);
    }

    ScreenSaverInfo QueryScreenSaver() override {
        Lock lock(S().mutex);
        return S().saver;
    }

    void InhibitScreenSaver(bool inhibit) override {
        Lock lock(S().mutex);
        S().saverInhibited = inhibit;
    }
};

}  // namespace

void SetDesktop(const Desktop& desktop) {
    Lock lock(S().mutex);
    S().desktop = desktop;
}

Desktop GetDesktop() {
    Lock lock(S().mutex);
    return S().desktop;
}

void InjectMouseMove(int clientX, int clientY) {
    Lock lock(S().mutex);
    if (!S().running)
        return;
    WindowHandle target = InputTarget();
    if (PretendWindow* w = Get(target))
        S().mouseScreen = {w->client.left + clientX, w->client.top + clientY};
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = target;
    e.motion.x = clientX;
    e.motion.y = clientY;
    Push(e);
}

void InjectMouseButton(int button, bool pressed, int clicks) {
    Lock lock(S().mutex);
    if (!S().running)
        return;
    static constexpr uint8_t kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    if (button < 0 || button > 2)
        return;
    // SDL reports the press's position: the last known one.
    SDL_Event e{};
    e.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = InputTarget();
    e.button.button = kButtons[button];
    e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = static_cast<uint8_t>(std::clamp(clicks, 1, 255));
    IntPoint at = S().mouseScreen;
    if (PretendWindow* w = Get(e.button.windowID))
        at = {at.x - w->client.left, at.y - w->client.top};
    e.button.x = at.x;
    e.button.y = at.y;
    Push(e);
}

void InjectMouseWheel(float preciseY) {
    Lock lock(S().mutex);
    if (!S().running)
        return;
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = InputTarget();
    e.wheel.preciseY = preciseY;
    e.wheel.y = static_cast<int32_t>(preciseY);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(e);
}

void InjectMouseLeave() {
    Lock lock(S().mutex);
    if (!S().running)
        return;
    if (WindowHandle target = InputTarget())
        Push(WindowEvent(target, SDL_WINDOWEVENT_LEAVE));
}

void InjectKey(uint32_t virtualKey, bool pressed, bool shift, bool ctrl, bool alt) {
    Lock lock(S().mutex);
    PretendDesktop& s = S();
    if (!s.running)
        return;
    SDL_Keycode key = Sdl::SdlKeyFromVirtualKey(virtualKey);
    if (key == SDLK_UNKNOWN)
        return;
    // A modifier key counts as held from its own press on, as SDL reports it.
    shift |= virtualKey == VK_SHIFT && pressed;
    ctrl |= virtualKey == VK_CONTROL && pressed;
    alt |= virtualKey == VK_MENU && pressed;
    uint16_t mod = static_cast<uint16_t>((shift ? KMOD_LSHIFT : 0) | (ctrl ? KMOD_LCTRL : 0) |
                                         (alt ? KMOD_LALT : 0));
    bool repeat = pressed && s.keysDown.count(virtualKey);
    if (pressed)
        s.keysDown.insert(virtualKey);
    else
        s.keysDown.erase(virtualKey);
    SDL_Event e{};
    e.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = InputTarget();
    e.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = Sdl::SdlScancodeFromVirtualKey(virtualKey);
    e.key.keysym.mod = mod;
    Push(e);
}

void InjectText(const std::string& utf8) {
    Lock lock(S().mutex);
    if (!S().running)
        return;
    // SDL hands text over in chunks that fit its event, split between characters.
    size_t at = 0;
    while (at < utf8.size()) {
        size_t end = std::min(utf8.size(), at + SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        while (end > at && end < utf8.size() && (static_cast<uint8_t>(utf8[end]) & 0xC0) == 0x80)
            --end;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = InputTarget();
        std::memcpy(e.text.text, utf8.data() + at, end - at);
        Push(e);
        at = end;
    }
}

void InjectFocus(bool focused) {
    Lock lock(S().mutex);
    if (!S().running)
        return;
    if (!focused) {
        MoveFocus(0);
        return;
    }
    WindowHandle target = InputTarget();
    PretendWindow* w = Get(target);
    if (w && w->visible)
        MoveFocus(target);
}

void InjectMinimize() {
    Lock lock(S().mutex);
    WindowHandle target = InputTarget();
    if (PretendWindow* w = Get(target))
        Minimize(target, *w);
}

void InjectRestore() {
    Lock lock(S().mutex);
    WindowHandle target = InputTarget();
    if (PretendWindow* w = Get(target)) {
        Restore(target, *w);
        Activate(target, *w);
    }
}

void InjectMaximize() {
    Lock lock(S().mutex);
    WindowHandle target = InputTarget();
    if (PretendWindow* w = Get(target)) {
        Maximize(target, *w);
        Activate(target, *w);
    }
}

void InjectClose() {
    Lock lock(S().mutex);
    if (WindowHandle target = InputTarget())
        Push(WindowEvent(target, SDL_WINDOWEVENT_CLOSE));
}

void InjectLogout() {
    Lock lock(S().mutex);
    if (!S().running)
        return;
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
}

void InjectDisplayChange() {
    Lock lock(S().mutex);
    if (!S().running)
        return;
    SDL_Event e{};
    e.type = SDL_DISPLAYEVENT;
    e.display.event = SDL_DISPLAYEVENT_CONNECTED;
    Push(e);
}

void InjectMonitorPowerOff() {
    Lock lock(S().mutex);
    if (!S().running)
        return;
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    e.user.code = Sdl::kUserMonitorPowerOff;
    Push(e);
}

void SetScreenSaver(const ScreenSaverInfo& info) {
    Lock lock(S().mutex);
    S().saver = info;
}

bool ScreenSaverInhibited() {
    Lock lock(S().mutex);
    return S().saverInhibited;
}

bool LoadScript(const std::string& path) {
    std::string error;
    if (LoadScript(path, error))
        return true;
    OutputDebugText(error + "\n");
    return false;
}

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
    S().scriptStart = Clock::TickCount();
    return true;
}

void QueueBoxAnswer(int answer) {
    Lock lock(S().mutex);
    S().answers.push_back(answer);
}

std::vector<BoxRecord> ShownBoxes() {
    Lock lock(S().mutex);
    return S().boxes;
}

Frame LastFrame() {
    Lock lock(S().mutex);
    return S().frame;
}

bool WriteLastFrame(const std::string& pngPath) {
    Frame frame = LastFrame();
    return WritePng(pngPath, frame.width, frame.height, frame.pixels.data());
}

WindowState GetWindowState(WindowHandle window) {
    Lock lock(S().mutex);
    WindowState state;
    PretendWindow* w = Get(window);
    if (!w)
        return state;
    state.exists = true;
    state.visible = w->visible;
    state.minimized = w->minimized;
    state.maximized = w->maximized;
    state.focused = S().focused == window;
    state.fullScreen = w->kind == WindowKind::FullScreen;
    state.outer = w->kind == WindowKind::Framed ? OuterRectFromClient(w->client) : w->client;
    state.title = w->title;
    state.cursor = S().cursor;
    return state;
}

}  // namespace Platform::Window::Headless

namespace Platform::Window::Internal {

std::unique_ptr<BackendImpl> MakeHeadlessBackend() {
    return std::make_unique<Headless::HeadlessBackend>();
}

}  // namespace Platform::Window::Internal
