// The window layer on a real desktop, through SDL2's video subsystem.
#include <SDL.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/window/Backend.h"
#include "platform/window/sdl/ComposeCache.h"
#include "platform/window/sdl/SdlModalDialog.h"
#include "platform/window/sdl/SdlTranslate.h"
#include "platform/window/sdl/X11Frame.h"
#include "platform/window/sdl/X11Present.h"
#include "platform/window/sdl/X11ScreenSaver.h"

namespace Platform::Window::Internal {

namespace {

using Sdl::EventTarget;

struct NativeWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    WindowKind kind = WindowKind::Framed;
    IntRect normalClient;
    // Where the last present put the picture, so it can be shown again unchanged.
    bool presented = false;
    IntRect lastDestination;
    // With the software renderer the window surface is what it draws into. While
    // that surface shows the texture unscaled at `surfaceDestination` (black
    // around it), a present copies only its dirty rows there and updates only
    // those on the screen; the texture then lags behind (textureStale) and is
    // read back from the surface before the renderer draws it again.
    bool softwareRenderer = false;
    SDL_Surface* heldSurface = nullptr;
    IntRect surfaceDestination;
    bool textureStale = false;
    // On X11 those presents go to the server through shared memory of our own
    // instead of the surface (X11Present.h); the texture then lags behind the
    // presenter's image rather than the surface. Tried once per frame size.
    std::shared_ptr<Sdl::X11Presenter> presenter;
    bool presenterTried = false;
    int presenterWidth = 0, presenterHeight = 0;
    bool staleFromPresenter = false;
    // With the software renderer, a frame that fills the window goes to the
    // presenter whole without SDL drawing it: the window then shows the presenter's
    // frame at `surfaceDestination`, and SDL's texture and surface are not touched
    // (nor made) until something else must draw the window.
    bool presenterShows = false;
    // A full-screen window shown covering the desktop that SDL does not yet take
    // for full screen (SettleFullScreen).
    bool fullScreenUnsettled = false;
};

// SDL's shape for a system cursor id; the core has already refused unknown ids.
SDL_SystemCursor SystemCursorFor(int id) {
    switch (id) {
        case IDC_IBEAM:
            return SDL_SYSTEM_CURSOR_IBEAM;
        case IDC_WAIT:
            return SDL_SYSTEM_CURSOR_WAIT;
        case IDC_CROSS:
            return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case IDC_SIZENWSE:
            return SDL_SYSTEM_CURSOR_SIZENWSE;
        case IDC_SIZENESW:
            return SDL_SYSTEM_CURSOR_SIZENESW;
        case IDC_SIZEWE:
            return SDL_SYSTEM_CURSOR_SIZEWE;
        case IDC_SIZENS:
            return SDL_SYSTEM_CURSOR_SIZENS;
        case IDC_SIZEALL:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        case IDC_NO:
            return SDL_SYSTEM_CURSOR_NO;
        case IDC_HAND:
            return SDL_SYSTEM_CURSOR_HAND;
        default:
            return SDL_SYSTEM_CURSOR_ARROW;
    }
}

uint32_t BoxFlags(uint32_t type) {
    uint32_t flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    switch (type & MB_ICONMASK) {
        case MB_ICONERROR:
            return flags | SDL_MESSAGEBOX_ERROR;
        case MB_ICONWARNING:
            return flags | SDL_MESSAGEBOX_WARNING;
        case MB_ICONINFORMATION:
        case MB_ICONQUESTION:
            return flags | SDL_MESSAGEBOX_INFORMATION;
        default:
            return flags;
    }
}

// 0 when SDL could not show it, as MessageBox reports a failure.
int ShowSdlBox(SDL_Window* parent, const std::string& text, const std::string& caption,
               uint32_t type) {
    std::vector<BoxButton> buttons = BoxButtons(type);
    std::vector<SDL_MessageBoxButtonData> data;
    int escapeAnswer = 0;
    for (const BoxButton& b : buttons) {
        uint32_t flags = 0;
        if (b.isDefault)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b.isEscape) {
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            escapeAnswer = b.id;
        }
        data.push_back({flags, b.id, b.label});
    }
    SDL_MessageBoxData box{};
    box.flags = BoxFlags(type);
    box.window = parent;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int answer = -1;
    if (SDL_ShowMessageBox(&box, &answer) != 0) {
        OutputDebugText(std::string("MessageBox could not be shown: ") + SDL_GetError() + "\n");
        return 0;
    }
    // Closed by the window manager: as Esc, or the default when Esc means nothing.
    if (answer < 0)
        answer = escapeAnswer ? escapeAnswer : DefaultBoxAnswer(type);
    return answer;
}

class SdlBackend final : public BackendImpl {
public:
    Backend Kind() const override { return Backend::Sdl; }

    bool Start() override {
        // The program decides about closing and about the saver itself.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // A window surface of the system's own (shared memory on X11), not one SDL
        // emulates with a GPU texture that it uploads and draws whole on every
        // update: the software renderer draws there, and a dirty present then
        // sends only its rectangle.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        Sdl::UseOwnComposeCache();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            OutputDebugText(std::string("SDL video could not start: ") + SDL_GetError() + "\n");
            return false;
        }
        if (OnlyAPretendDisplay()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            return false;
        }
        SDL_StartTextInput();
        Sdl::OpenX11ScreenSaver();
        return true;
    }

    void Stop() override {
        for (auto& [handle, w] : windows_)
            DestroyParts(w);
        windows_.clear();
        for (auto& [handle, cursor] : cursors_)
            SDL_FreeCursor(cursor);
        cursors_.clear();
        Sdl::CloseX11ScreenSaver();
        SDL_StopTextInput();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    IntRect WorkArea() override {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(0, &r) != 0)
            return {0, 0, DesktopWidth(), DesktopHeight()};
        return {r.x, r.y, r.x + r.w, r.y + r.h};
    }

    int DesktopWidth() override { return DesktopMode().w; }
    int DesktopHeight() override { return DesktopMode().h; }
    int RefreshRate() override { return DesktopMode().refresh_rate; }

    bool CreateNative(WindowHandle handle, WindowKind kind, const std::string& title,
                      IntRect client, bool maximizeBox) override {
        uint32_t flags = 0;
        int x = client.left, y = client.top, w = client.Width(), h = client.Height();
        bool settleLater = false;
        if (kind == WindowKind::FullScreen) {
            // The desktop's own mode: no mode change, the presentation letterboxes.
            // Shown once its renderer is made (below).
            flags = SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_HIDDEN;
            SDL_DisplayMode mode = DesktopMode();
            x = SDL_WINDOWPOS_UNDEFINED_DISPLAY(0);
            y = SDL_WINDOWPOS_UNDEFINED_DISPLAY(0);
            w = mode.w;
            h = mode.h;
            // On X11 SDL takes a window shown full screen only after waiting for the
            // window manager to move or resize it, which a window made at the
            // desktop's size never needs: it waits its whole tenth of a second before
            // the first frame. The window is made as borderless at the desktop's
            // place instead, marked full screen for the manager before it maps, and
            // SDL's state follows once the first frame is up.
            const char* driver = SDL_GetCurrentVideoDriver();
            SDL_Rect bounds{};
            if (driver && std::strcmp(driver, "x11") == 0 &&
                SDL_GetDisplayBounds(0, &bounds) == 0) {
                settleLater = true;
                flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_HIDDEN;
                x = bounds.x;
                y = bounds.y;
            }
        } else {
            flags = SDL_WINDOW_HIDDEN;
            // X11 window managers offer a maximise box only for a window that may
            // change its size.
            if (maximizeBox)
                flags |= SDL_WINDOW_RESIZABLE;
        }
        SDL_Window* window =
            SDL_CreateWindow(title.c_str(), x, y, std::max(w, 1), std::max(h, 1), flags);
        if (!window) {
            OutputDebugText(std::string("Window could not be created: ") + SDL_GetError() + "\n");
            return false;
        }
        NativeWindow native;
        native.window = window;
        native.kind = kind;
        // A renderer of another kind than the window was made for (OpenGL) has SDL
        // make the window anew, shown again where SDL last put it: made now, while
        // the window is still hidden, that happens before it is placed and shown,
        // and a new window appears only once.
        EnsureRenderer(native);
        // Frames that fill the window go to our presenter from the first: made now,
        // it has the pages of its first image while the program sets up.
        if (native.softwareRenderer)
            EnsurePresenter(native, w, h);
        if (settleLater) {
            // SDL makes the window anew for a renderer of another kind: marked on the
            // window it shows.
            if (Sdl::MarkX11FullScreenBeforeShowing(window))
                native.fullScreenUnsettled = true;
            else
                SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        if (kind == WindowKind::FullScreen)
            SDL_ShowWindow(window);
        native.normalClient = ClientOf(window);
        windows_[handle] = native;
        return true;
    }

    void DestroyNative(WindowHandle handle) override {
        auto it = windows_.find(handle);
        if (it == windows_.end())
            return;
        // What the server has already sent for this window is read while SDL still
        // knows it (SDL drops the events of a window it no longer has), and a close
        // among them stays the user's: see TargetOf.
        SDL_PumpEvents();
        replacedIds_.insert(SDL_GetWindowID(it->second.window));
        DestroyParts(it->second);
        windows_.erase(it);
    }

    void Show(WindowHandle handle, int command) override {
        NativeWindow* w = Get(handle);
        if (!w)
            return;
        uint32_t flags = SDL_GetWindowFlags(w->window);
        const bool placing =
            command != SW_HIDE && w->kind == WindowKind::Framed && (flags & SDL_WINDOW_HIDDEN) != 0;
        if (placing)
            PlaceBeforeShowing(*w);
        switch (command) {
            case SW_HIDE:
                SDL_HideWindow(w->window);
                break;
            case SW_SHOWNOACTIVATE:
                SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
                SDL_ShowWindow(w->window);
                SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
                break;
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
                SDL_ShowWindow(w->window);
                SDL_MinimizeWindow(w->window);
                break;
            case SW_SHOWMAXIMIZED:
                SDL_ShowWindow(w->window);
                SDL_MaximizeWindow(w->window);
                break;
            case SW_SHOWNORMAL:
            case SW_RESTORE:
                SDL_ShowWindow(w->window);
                if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
                    SDL_RestoreWindow(w->window);
                SDL_RaiseWindow(w->window);
                break;
            default:  // SW_SHOW
                SDL_ShowWindow(w->window);
                SDL_RaiseWindow(w->window);
                break;
        }
        if (placing)
            KeepPlaceWhenShown(*w);
    }

    bool Raise(WindowHandle handle) override {
        NativeWindow* w = Get(handle);
        if (!w)
            return false;
        SDL_RaiseWindow(w->window);
        return true;
    }

    NativeState State(WindowHandle handle) override {
        NativeState state;
        NativeWindow* w = Get(handle);
        if (!w)
            return state;
        uint32_t flags = SDL_GetWindowFlags(w->window);
        state.exists = true;
        state.visible = (flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_HIDDEN);
        state.minimized = (flags & SDL_WINDOW_MINIMIZED) != 0;
        state.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
        state.focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
        state.client = ClientOf(w->window);
        state.normalClient = w->normalClient;
        return state;
    }

    void MoveClient(WindowHandle handle, IntRect client) override {
        NativeWindow* w = Get(handle);
        if (!w || w->kind == WindowKind::FullScreen)
            return;
        IntRect old = ClientOf(w->window);
        SDL_SetWindowPosition(w->window, client.left, client.top);
        SDL_SetWindowSize(w->window, std::max(client.Width(), 1), std::max(client.Height(), 1));
        uint32_t flags = SDL_GetWindowFlags(w->window);
        if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
            return;
        w->normalClient = client;
        // SDL reports no move it was asked for (nor any move of a window not yet
        // shown): the program hears of its own moves as of every other.
        if (old.left != client.left || old.top != client.top)
            PostMoved(*w, client);
    }

    void SetTitle(WindowHandle handle, const std::string& title) override {
        if (NativeWindow* w = Get(handle))
            SDL_SetWindowTitle(w->window, title.c_str());
    }

    void SettleFullScreen(WindowHandle handle) override {
        NativeWindow* w = Get(handle);
        if (!w || !w->fullScreenUnsettled)
            return;
        w->fullScreenUnsettled = false;
        SDL_SetWindowFullscreen(w->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        // SDL gives the window a new surface of the same size.
        ForgetSurface(*w);
    }

    uint64_t NativeId(WindowHandle handle) override {
        NativeWindow* w = Get(handle);
        return w ? Sdl::X11WindowId(w->window) : 0;
    }

    void SetIcon(WindowHandle handle, const uint32_t* pixels, int width, int height) override {
        NativeWindow* w = Get(handle);
        if (!w)
            return;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(pixels), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!surface)
            return;
        SDL_SetWindowIcon(w->window, surface);
        SDL_FreeSurface(surface);
    }

    void PollEvents(std::vector<Message>& out) override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            WindowHandle handle = TargetOf(event);
            EventTarget target = TargetFor(handle);
            if (event.type == SDL_WINDOWEVENT) {
                uint8_t kind = event.window.event;
                if (kind == SDL_WINDOWEVENT_MOVED || kind == SDL_WINDOWEVENT_SIZE_CHANGED)
                    RememberNormal(handle);
                // A new surface, or a screen that lost what it showed: the next
                // present draws everything again.
                if (kind == SDL_WINDOWEVENT_SIZE_CHANGED || kind == SDL_WINDOWEVENT_RESIZED ||
                    kind == SDL_WINDOWEVENT_EXPOSED || kind == SDL_WINDOWEVENT_SHOWN ||
                    kind == SDL_WINDOWEVENT_RESTORED) {
                    if (NativeWindow* w = Get(handle))
                        ForgetSurface(*w);
                }
            }
            translator_.Translate(event, target, out);
        }
    }

    IntPoint CursorPosition() override {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        return {x, y};
    }

    void Capture(bool on) override { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

    bool CreateSystemCursor(CursorHandle cursor, int id) override {
        SDL_Cursor* c = SDL_CreateSystemCursor(SystemCursorFor(id));
        // A desktop without that shape still gets a handle: the default cursor.
        cursors_[cursor] = c;
        return true;
    }

    bool CreateMaskCursor(CursorHandle cursor, int width, int height, int hotX, int hotY,
                          const uint8_t* andMask, const uint8_t* xorMask) override {
        std::vector<uint8_t> data, mask;
        Sdl::ConvertCursorMasks(width, height, andMask, xorMask, data, mask);
        // SDL wants whole bytes per row; the masks already are.
        SDL_Cursor* c =
            SDL_CreateCursor(data.data(), mask.data(), (width + 7) / 8 * 8, height, hotX, hotY);
        if (!c)
            return false;
        cursors_[cursor] = c;
        return true;
    }

    void DestroyCursor(CursorHandle cursor) override {
        auto it = cursors_.find(cursor);
        if (it == cursors_.end())
            return;
        if (it->second)
            SDL_FreeCursor(it->second);
        cursors_.erase(it);
    }

    void ApplyCursor(CursorHandle cursor) override {
        if (!cursor) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        auto it = cursors_.find(cursor);
        SDL_SetCursor(it != cursors_.end() && it->second ? it->second : SDL_GetDefaultCursor());
        SDL_ShowCursor(SDL_ENABLE);
    }

    bool SetClipboard(const std::string& utf8) override {
        return SDL_SetClipboardText(utf8.c_str()) == 0;
    }

    std::optional<std::string> Clipboard() override {
        if (!SDL_HasClipboardText())
            return std::nullopt;
        char* text = SDL_GetClipboardText();
        if (!text)
            return std::nullopt;
        std::string result = text;
        SDL_free(text);
        return result;
    }

    int ShowBox(WindowHandle owner, const std::string& text, const std::string& caption,
                uint32_t type, bool) override {
        NativeWindow* w = Get(owner);
        return ShowSdlBox(w ? w->window : nullptr, text, caption, type);
    }

    void Present(WindowHandle handle, const uint32_t* pixels, int pitch, int width, int height,
                 IntRect dirty, IntRect destination) override {
        NativeWindow* w = Get(handle);
        if (!w)
            return;
        const bool anyDirty = dirty.Width() > 0 && dirty.Height() > 0;
        if (ShowsStraight(*w, width, height, destination)) {
            w->presented = true;
            w->lastDestination = destination;
            if (!anyDirty || PresentToSurface(*w, HeldSurface(*w), pixels, pitch, dirty))
                return;
            // The presenter refused with no surface of SDL's to fall back on.
            dirty = IntRect{0, 0, width, height};
        } else if (PresentWholeToPresenter(*w, pixels, pitch, width, height, destination)) {
            return;
        }
        bool made = false;
        if (!EnsureTexture(*w, width, height, made))
            return;
        w->presented = true;
        w->lastDestination = destination;
        // A texture just made, or one that lags with nothing to bring it up from,
        // takes the whole frame.
        if (!RefreshTexture(*w) || made)
            dirty = IntRect{0, 0, width, height};
        // This frame reaches the screen without the presenter.
        if (w->presenter)
            w->presenter->Forget();
        if (dirty.Width() > 0 && dirty.Height() > 0) {
            SDL_Rect part{dirty.left, dirty.top, dirty.Width(), dirty.Height()};
            const auto* first = reinterpret_cast<const uint8_t*>(pixels) +
                                static_cast<size_t>(dirty.top) * static_cast<size_t>(pitch) +
                                static_cast<size_t>(dirty.left) * 4;
            SDL_UpdateTexture(w->texture, &part, first, pitch);
        }
        ShowTexture(*w);
    }

    void PresentParts(WindowHandle handle, const uint32_t* pixels, int pitch, int width, int height,
                      const std::vector<IntRect>& parts, IntRect destination) override {
        NativeWindow* w = Get(handle);
        // Only our shared-memory images take the parts in one go.
        if (w && ShowsStraight(*w, width, height, destination) && w->presenter &&
            w->presenter->IsFor(w->window) && w->presenterWidth == width &&
            w->presenterHeight == height) {
            std::vector<std::array<int, 4>> boxes;
            for (const IntRect& part : parts)
                if (part.Width() > 0 && part.Height() > 0)
                    boxes.push_back({part.left, part.top, part.right, part.bottom});
            w->presented = true;
            w->lastDestination = destination;
            const IntRect& d = w->surfaceDestination;
            if (boxes.empty() || w->presenter->PutParts(pixels, pitch, boxes, d.left, d.top)) {
                if (!boxes.empty()) {
                    w->textureStale = true;
                    w->staleFromPresenter = true;
                }
                return;
            }
            // The server refused: the whole frame goes the other way.
            w->presenter.reset();
            w->presenterShows = false;
            Present(handle, pixels, pitch, width, height, IntRect{0, 0, width, height},
                    destination);
            return;
        }
        BackendImpl::PresentParts(handle, pixels, pitch, width, height, parts, destination);
    }

    int RunDialog(WindowHandle owner, DialogModel& model) override {
        NativeWindow* w = Get(owner);
        std::vector<SDL_Event> deferred;
        int result = Sdl::RunSdlDialog(
            w ? w->window : nullptr, model,
            [this, owner] {
                // Nobody draws the owner while its dialog runs: show the last frame.
                if (NativeWindow* o = Get(owner); o && o->presented)
                    ShowLastFrame(*o);
            },
            deferred);
        // What the rest of the program was told meanwhile (focus, moves, quit) it
        // still hears, in order, at the next pump.
        for (SDL_Event& event : deferred)
            SDL_PushEvent(&event);
        return result;
    }

    void CaretChanged(WindowHandle handle, bool, IntRect client) override {
        // The caret is never drawn; its rectangle only tells an input method where
        // to put its candidate window.
        if (!Get(handle))
            return;
        SDL_Rect rect{client.left, client.top, client.Width(), client.Height()};
        SDL_SetTextInputRect(&rect);
    }

    ScreenSaverInfo QueryScreenSaver() override {
        Sdl::X11SaverState x = Sdl::QueryX11ScreenSaver();
        ScreenSaverInfo info;
        info.enabled = x.enabled;
        info.running = x.running;
        info.timeoutSeconds = x.timeoutSeconds;
        info.lastInputTick = Clock::TickCount() - x.idleMs;
        return info;
    }

    void InhibitScreenSaver(bool inhibit) override {
        if (inhibit)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }

private:
    // Without a display SDL falls back to a driver that shows nothing: the program
    // would run unseen and keep the one-instance lock from the next real start.
    // Such a driver is taken only when SDL_VIDEODRIVER asks for it.
    static bool OnlyAPretendDisplay() {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0))
            return false;
        if (const char* asked = std::getenv("SDL_VIDEODRIVER"); asked && std::strstr(asked, driver))
            return false;
        ReportStartFailure(
            StartFailure::NoDisplay,
            std::string("There is no display to open a window on (SDL could only offer its \"") +
                driver +
                "\" video driver: DISPLAY is unset or names no X server). Start the program on "
                "a desktop, or with TAMO_WINDOW=headless to run it without a display.");
        return true;
    }

    static SDL_DisplayMode DesktopMode() {
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return {};
        return mode;
    }

    static IntRect ClientOf(SDL_Window* window) {
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window, &x, &y);
        SDL_GetWindowSize(window, &w, &h);
        return {x, y, x + w, y + h};
    }

    static void DestroyParts(NativeWindow& w) {
        w.presenter.reset();
        if (w.texture)
            SDL_DestroyTexture(w.texture);
        if (w.renderer)
            SDL_DestroyRenderer(w.renderer);
        if (w.window)
            SDL_DestroyWindow(w.window);
        w = {};
    }

    NativeWindow* Get(WindowHandle handle) {
        auto it = windows_.find(handle);
        return it == windows_.end() ? nullptr : &it->second;
    }

    WindowHandle HandleOf(uint32_t windowId) {
        SDL_Window* window = SDL_GetWindowFromID(windowId);
        if (!window)
            return 0;
        for (const auto& [handle, w] : windows_)
            if (w.window == window)
                return handle;
        return 0;
    }

    WindowHandle TargetOf(const SDL_Event& event) {
        uint32_t id = Sdl::WindowIdOf(event);
        // Window events name their window; one we do not know goes nowhere, but for
        // a close of a window we destroyed: a switch of screen mode replaces the
        // window in the same update, and the close is for the program's window.
        if (event.type == SDL_WINDOWEVENT) {
            if (event.window.event == SDL_WINDOWEVENT_CLOSE && replacedIds_.count(id))
                return MainWindow(false);
            return HandleOf(id);
        }
        WindowHandle handle = id ? HandleOf(id) : 0;
        return handle ? handle : MainWindow(false);
    }

    EventTarget TargetFor(WindowHandle handle) {
        EventTarget target;
        target.window = handle;
        SDL_DisplayMode mode = DesktopMode();
        target.desktopWidth = mode.w;
        target.desktopHeight = mode.h;
        if (NativeWindow* w = Get(handle)) {
            IntRect client = ClientOf(w->window);
            target.clientWidth = client.Width();
            target.clientHeight = client.Height();
            target.clientOrigin = {client.left, client.top};
            uint32_t flags = SDL_GetWindowFlags(w->window);
            target.minimized = (flags & SDL_WINDOW_MINIMIZED) != 0;
            target.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
        }
        return target;
    }

    void RememberNormal(WindowHandle handle) {
        NativeWindow* w = Get(handle);
        if (!w)
            return;
        uint32_t flags = SDL_GetWindowFlags(w->window);
        if (w->kind != WindowKind::FullScreen &&
            !(flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)))
            w->normalClient = ClientOf(w->window);
    }

    static void PostMoved(const NativeWindow& w, const IntRect& client) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(w.window);
        event.window.event = SDL_WINDOWEVENT_MOVED;
        event.window.data1 = client.left;
        event.window.data2 = client.top;
        SDL_PushEvent(&event);
    }

    // A window manager puts a window's frame where the window itself was put, so
    // a window shown at its client position would come up shifted by the frame's
    // left border and caption, and store that place: every new window (each
    // switch back from the full screen, each start) further down. The manager is
    // asked for the frame first and the window put that much up and left of its
    // place, with the whole frame kept inside the work area.
    void PlaceBeforeShowing(NativeWindow& w) {
        Sdl::X11FrameExtents frame = Sdl::QueryX11FrameExtents(w.window);
        if (!frame.known)
            return;
        w.normalClient = KeepFrameInside(
            w.normalClient, {frame.left, frame.top, frame.right, frame.bottom}, WorkArea());
        SDL_SetWindowPosition(w.window, w.normalClient.left - frame.left,
                              w.normalClient.top - frame.top);
    }

    // A manager that did not tell its frame beforehand, or placed the window
    // elsewhere: once shown, SDL knows the frame and moves the window to its place.
    void KeepPlaceWhenShown(NativeWindow& w) {
        if (SDL_GetWindowFlags(w.window) &
            (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN))
            return;
        // The manager's placement reaches SDL's idea of the window. Events are only
        // queued here; the next poll hands them on.
        SDL_PumpEvents();
        IntRect now = ClientOf(w.window);
        if (now.left != w.normalClient.left || now.top != w.normalClient.top)
            SDL_SetWindowPosition(w.window, w.normalClient.left, w.normalClient.top);
    }

    // The window surface, when it still shows the texture unscaled as the last full
    // render left it; null otherwise. A resize gives the window a new surface.
    static SDL_Surface* HeldSurface(NativeWindow& w) {
        if (!w.heldSurface)
            return nullptr;
        SDL_Surface* surface = SDL_GetWindowSurface(w.window);
        if (surface != w.heldSurface || !SurfaceFitsTexture(w, surface, w.surfaceDestination)) {
            w.heldSurface = nullptr;
            return nullptr;
        }
        return surface;
    }

    // Whether the renderer's surface takes the texture's words as they are, with
    // the destination unscaled and inside it.
    static bool SurfaceFitsTexture(const NativeWindow& w, const SDL_Surface* surface,
                                   const IntRect& d) {
        return surface && surface->format->format == SDL_PIXELFORMAT_RGB888 &&
               d.Width() == w.textureWidth && d.Height() == w.textureHeight && d.left >= 0 &&
               d.top >= 0 && d.right <= surface->w && d.bottom <= surface->h;
    }

    // Whether the window shows the frames of this size at this destination without
    // SDL drawing them: SDL's surface holds the texture unscaled there, or the
    // presenter's frame fills the window (the X window it was made for, not one SDL
    // made anew).
    static bool ShowsStraight(NativeWindow& w, int width, int height, const IntRect& destination) {
        if (destination != w.surfaceDestination)
            return false;
        if (w.presenterShows)
            return w.presenter && w.presenter->IsFor(w.window) && w.presenterWidth == width &&
                   w.presenterHeight == height;
        return w.textureWidth == width && w.textureHeight == height && HeldSurface(w);
    }

    // The presenter for frames of this size on the window's current X window: made
    // once per size, null where the server or the display refuses it.
    static Sdl::X11Presenter* EnsurePresenter(NativeWindow& w, int width, int height) {
        // SDL made a new X window (the images are for the old one, which is never
        // drawn on again), or the frames changed size.
        if ((w.presenter && !w.presenter->IsFor(w.window)) || w.presenterWidth != width ||
            w.presenterHeight != height) {
            w.presenter.reset();
            w.presenterTried = false;
            w.presenterShows = false;
        }
        if (!w.presenter && !w.presenterTried) {
            w.presenterTried = true;
            w.presenterWidth = width;
            w.presenterHeight = height;
            w.presenter = Sdl::MakeX11Presenter(w.window, width, height);
        }
        return w.presenter.get();
    }

    // A frame that fills the window goes to the presenter whole, where the software
    // renderer would otherwise draw it: SDL's texture and surface stay untouched.
    // False when it must take SDL's way (another renderer, a letterbox or scale,
    // no presenter).
    static bool PresentWholeToPresenter(NativeWindow& w, const uint32_t* pixels, int pitch,
                                        int width, int height, const IntRect& destination) {
        int clientWidth = 0, clientHeight = 0;
        SDL_GetWindowSize(w.window, &clientWidth, &clientHeight);
        if (!w.softwareRenderer || destination != IntRect{0, 0, width, height} ||
            clientWidth != width || clientHeight != height)
            return false;
        Sdl::X11Presenter* presenter = EnsurePresenter(w, width, height);
        if (!presenter)
            return false;
        // The window may show anything now (a new window, an exposure): all of the
        // frame goes.
        presenter->Forget();
        if (!presenter->Put(pixels, pitch, 0, 0, width, height, 0, 0)) {
            w.presenter.reset();
            w.presenterShows = false;
            return false;
        }
        w.presenterShows = true;
        w.heldSurface = nullptr;
        w.surfaceDestination = destination;
        w.textureStale = true;
        w.staleFromPresenter = true;
        w.presented = true;
        w.lastDestination = destination;
        return true;
    }

    // The dirty rows copied straight into the window surface, and only they shown;
    // through the presenter where there is one. False when the presenter refused and
    // there is no surface to fall back on.
    static bool PresentToSurface(NativeWindow& w, SDL_Surface* surface, const uint32_t* pixels,
                                 int pitch, const IntRect& dirty) {
        const IntRect& d = w.surfaceDestination;
        const int width = w.presenterShows ? w.presenterWidth : w.textureWidth;
        const int height = w.presenterShows ? w.presenterHeight : w.textureHeight;
        if (Sdl::X11Presenter* presenter = EnsurePresenter(w, width, height)) {
            if (presenter->Put(pixels, pitch, dirty.left, dirty.top, dirty.right, dirty.bottom,
                               d.left, d.top)) {
                w.textureStale = true;
                w.staleFromPresenter = true;
                return true;
            }
            // The server refused: from here on the surface shows the frames, all of
            // this one first.
            w.presenter.reset();
            w.presenterShows = false;
            return surface && PresentToSurface(w, surface, pixels, pitch,
                                               IntRect{0, 0, w.textureWidth, w.textureHeight});
        }
        if (!surface)
            return false;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return true;
        const size_t bytes = static_cast<size_t>(dirty.Width()) * 4;
        for (int y = dirty.top; y < dirty.bottom; ++y) {
            const auto* from = reinterpret_cast<const uint8_t*>(pixels) +
                               static_cast<size_t>(y) * static_cast<size_t>(pitch) +
                               static_cast<size_t>(dirty.left) * 4;
            auto* to = static_cast<uint8_t*>(surface->pixels) +
                       static_cast<size_t>(d.top + y) * static_cast<size_t>(surface->pitch) +
                       static_cast<size_t>(d.left + dirty.left) * 4;
            std::memcpy(to, from, bytes);
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        w.textureStale = true;
        const SDL_Rect shown{d.left + dirty.left, d.top + dirty.top, dirty.Width(), dirty.Height()};
        SDL_UpdateWindowSurfaceRects(w.window, &shown, 1);
        return true;
    }

    // The surface may no longer show the frame: bring the texture up to date while
    // it still does, then draw through the renderer again.
    static void ForgetSurface(NativeWindow& w) {
        RefreshTexture(w);
        w.heldSurface = nullptr;
        w.presenterShows = false;
    }

    // Brings a lagging texture up to date from the surface or presenter that shows
    // its frame. False when the texture may still lag (nothing to read it from).
    static bool RefreshTexture(NativeWindow& w) {
        if (!w.textureStale)
            return true;
        // Without a texture yet there is nothing to bring up: the flags stay for it.
        if (!w.texture)
            return false;
        if (w.staleFromPresenter && w.presenter) {
            // Frames of another size than the texture's: not the texture's frame.
            if (w.presenterWidth != w.textureWidth || w.presenterHeight != w.textureHeight)
                return false;
            w.textureStale = false;
            w.staleFromPresenter = false;
            // What SDL draws next must not be overtaken by an older put of ours.
            w.presenter->Finish();
            SDL_UpdateTexture(w.texture, nullptr, w.presenter->Shown(), w.presenter->ShownPitch());
            return true;
        }
        w.textureStale = false;
        w.staleFromPresenter = false;
        // The held surface itself, not the window's current one: after a resize
        // SDL frees it only when the surface is asked for next, so until then it
        // still holds the frame.
        SDL_Surface* surface = w.heldSurface;
        if (!surface || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0))
            return false;
        const IntRect& d = w.surfaceDestination;
        const auto* first = static_cast<const uint8_t*>(surface->pixels) +
                            static_cast<size_t>(d.top) * static_cast<size_t>(surface->pitch) +
                            static_cast<size_t>(d.left) * 4;
        SDL_UpdateTexture(w.texture, nullptr, first, surface->pitch);
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        return true;
    }

    static void ShowTexture(NativeWindow& w) {
        RefreshTexture(w);
        // The back buffer is undefined after a present: always draw all of it.
        SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
        SDL_RenderClear(w.renderer);
        const IntRect& d = w.lastDestination;
        SDL_Rect to{d.left, d.top, d.Width(), d.Height()};
        // Nearest sampling at a fractional factor doubles some rows and columns and
        // not others (uneven glyph stems): such factors are filtered.
        SDL_SetTextureScaleMode(w.texture, ScalesByWholeSteps(w.textureWidth, w.textureHeight, d)
                                               ? SDL_ScaleModeNearest
                                               : SDL_ScaleModeLinear);
        SDL_RenderCopy(w.renderer, w.texture, nullptr, &to);
        SDL_RenderPresent(w.renderer);
        // The software renderer has drawn into the window surface: from now on
        // presents at this destination may write there directly.
        w.heldSurface = nullptr;
        w.presenterShows = false;
        if (w.softwareRenderer) {
            SDL_Surface* surface = SDL_GetWindowSurface(w.window);
            if (SurfaceFitsTexture(w, surface, d)) {
                w.heldSurface = surface;
                w.surfaceDestination = d;
            }
        }
    }

    // Whether the system has a device node through which OpenGL could reach a GPU:
    // a DRM render or card node (Mesa's hardware drivers) or NVIDIA's own node.
    static bool GraphicsDeviceNodePresent() {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0)
                return true;
        }
        return std::filesystem::exists("/dev/nvidia0", error);
    }

    // Whether an OpenGL renderer is a software rasteriser: the OpenGL driver
    // names itself so (Mesa's llvmpipe, softpipe and swrast). SDL has made the
    // renderer's context current, so its driver can be asked.
    static bool RendersOnTheProcessor(SDL_Renderer* renderer) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
            std::strncmp(info.name, "opengl", 6) != 0)
            return false;
        using GetString = const unsigned char* (*)(unsigned);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        constexpr unsigned kGlRenderer = 0x1F01;
        const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
        if (!name)
            return false;
        const std::string text(reinterpret_cast<const char*>(name));
        for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
            if (text.find(software) != std::string::npos)
                return true;
        return false;
    }

    static bool EnsureRenderer(NativeWindow& w) {
        if (w.renderer)
            return true;
        // Without a graphics device OpenGL can only be a software rasteriser:
        // SDL's software renderer at once, without loading one (its compiler
        // alone holds some 50 MB, and its thread pool a thread per core).
        if (!GraphicsDeviceNodePresent())
            w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
        if (!w.renderer)
            w.renderer = SDL_CreateRenderer(w.window, -1, 0);
        // OpenGL that the processor renders (Mesa's llvmpipe, where there is no
        // GPU) costs far more per frame than our own present: it uploads and draws
        // the whole texture on every frame and keeps a thread pool spinning. There
        // the frames go through SDL's software renderer, whose presents take only
        // what changed; a real GPU keeps its renderer.
        if (w.renderer && RendersOnTheProcessor(w.renderer)) {
            SDL_DestroyRenderer(w.renderer);
            w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
            if (!w.renderer)
                w.renderer = SDL_CreateRenderer(w.window, -1, 0);
        }
        if (!w.renderer) {
            OutputDebugText(std::string("No renderer: ") + SDL_GetError() + "\n");
            return false;
        }
        SDL_RendererInfo info;
        w.softwareRenderer = SDL_GetRendererInfo(w.renderer, &info) == 0 &&
                             (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        return true;
    }

    // `made` tells whether the texture was made here (it then holds nothing yet).
    static bool EnsureTexture(NativeWindow& w, int width, int height, bool& made) {
        made = false;
        if (!EnsureRenderer(w))
            return false;
        if (w.texture && w.textureWidth == width && w.textureHeight == height)
            return true;
        if (w.texture)
            SDL_DestroyTexture(w.texture);
        w.heldSurface = nullptr;
        w.textureStale = false;
        w.staleFromPresenter = false;
        w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, width, height);
        w.textureWidth = w.texture ? width : 0;
        w.textureHeight = w.texture ? height : 0;
        made = w.texture != nullptr;
        return made;
    }

    // Shows the last frame again through SDL (while a dialog runs over the window);
    // a frame the presenter showed last is read back from it, into a texture made
    // for it if need be.
    static void ShowLastFrame(NativeWindow& w) {
        if (w.staleFromPresenter && w.presenter) {
            bool made = false;
            if (!EnsureTexture(w, w.presenterWidth, w.presenterHeight, made))
                return;
            w.textureStale = true;
            w.staleFromPresenter = true;
        } else if (!w.texture) {
            return;
        }
        ShowTexture(w);
    }

    std::map<WindowHandle, NativeWindow> windows_;
    std::map<CursorHandle, SDL_Cursor*> cursors_;
    // SDL's ids of the windows destroyed so far (SDL never gives an id twice).
    std::set<uint32_t> replacedIds_;
    Sdl::EventTranslator translator_;
};

}  // namespace

std::unique_ptr<BackendImpl> MakeSdlBackend() {
    return std::make_unique<SdlBackend>();
}

int ShowBoxWithoutWindowSystem(const std::string& text, const std::string& caption, uint32_t type) {
    bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (HeadlessChosen() || !display)
        return DefaultBoxAnswer(type);
    int answer = ShowSdlBox(nullptr, text, caption, type);
    return answer ? answer : DefaultBoxAnswer(type);
}

}  // namespace Platform::Window::Internal

namespace Platform::Window {

std::string SdlVersionText() {
    SDL_version linked;
    SDL_GetVersion(&linked);
    return std::to_string(linked.major) + "." + std::to_string(linked.minor) + "." +
           std::to_string(linked.patch);
}

}  // namespace Platform::Window
