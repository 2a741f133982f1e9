// The window layer with no display: the backend over the pretend desktop
// (PretendDesktop.h). Input injected by tests or a timed script (HeadlessInput.cpp)
// goes through the translation the SDL backend uses, so both backends give the same
// messages for the same input; frames are kept in memory (HeadlessFrames.cpp).
#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "platform/system/DebugOutput.h"
#include "platform/window/DialogModel.h"
#include "platform/window/headless/PretendDesktop.h"

namespace Platform::Window::Headless {

namespace {

using Internal::InputEvent;
using Internal::InputKind;
using Internal::Message;
using Internal::NativeState;
using Internal::WindowChange;

// Input, and the close box, that a window disabled by its modal dialog never gets.
bool LostOnADisabledWindow(const InputEvent& e) {
    // Window changes other than Close, and Quit, are kept: they tell of things that happened
    // whether or not the window was taking input.
    switch (e.kind) {
        case InputKind::Key:
        case InputKind::Text:
        case InputKind::MouseMove:
        case InputKind::MouseButton:
        case InputKind::MouseWheel:
            return true;
        case InputKind::Window:
            return e.change == WindowChange::Close;
        default:
            return false;
    }
}

// SIGTERM and SIGINT end a headless run as the end of the session does, in order,
// as SDL turns them into its quit event on a desktop. The handler only notes the
// signal; the next poll delivers it.
volatile std::sig_atomic_t gEndSignalled = 0;
// What handled the two signals before, put back by ReleaseEndSignals.
struct sigaction gPreviousTerm {};
struct sigaction gPreviousInt {};

// Runs in signal context, where taking the desktop's mutex or growing the event list could
// deadlock or corrupt memory. Setting the flag is all it may do.
void NoteEndSignal(int) {
    gEndSignalled = 1;
}

// Clears a flag left by an earlier session before the handlers go in, so a signal that comes right
// after is kept. Each call needs its ReleaseEndSignals before the next: two in a row would save
// NoteEndSignal itself as the previous handler.
void CatchEndSignals() {
    gEndSignalled = 0;
    struct sigaction action {};
    action.sa_handler = NoteEndSignal;
    sigemptyset(&action.sa_mask);
    // System calls that can be restarted carry on after the signal instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &gPreviousTerm);
    sigaction(SIGINT, &action, &gPreviousInt);
}

void ReleaseEndSignals() {
    sigaction(SIGTERM, &gPreviousTerm, nullptr);
    sigaction(SIGINT, &gPreviousInt, nullptr);
}

// The object holds no data of its own: its state is the shared pretend desktop, guarded by that
// desktop's mutex. Calls that change a window queue events there, and PollEvents later turns them
// into messages, so no window procedure is called directly from these methods.
class HeadlessBackend final : public Internal::BackendImpl {
public:
    Backend Kind() const override { return Backend::Headless; }

    // Clears the old session under the lock, then catches the signals, then loads the script; the
    // script list has to be emptied before LoadScript. The desktop's size and refusals, the
    // clipboard and the mouse position are not reset here, so values set earlier carry over.
    bool Start() override {
        {
            Lock lock(S().mutex);
            PretendDesktop& s = S();
            s.running = true;
            s.windows.clear();
            s.focused = 0;
            s.events.clear();
            s.replaced.clear();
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
        // An empty variable counts as unset.
        if (const char* script = std::getenv("TAMO_HEADLESS_SCRIPT"); script && *script) {
            std::string error;
            if (!LoadScript(script, error)) {
                // A failed start gives the signal handlers back itself, so the process can be
                // ended by a signal as before.
                ReleaseEndSignals();
                Internal::ReportStartFailure(StartFailure::Script, error);
                return false;
            }
        }
        return true;
    }

    // Windows, events and focus are dropped, but the frame, the cursors and the recorded boxes
    // stay until the next Start clears them.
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
        // A refusal returns before anything is stored, so a failed creation leaves no window
        // behind.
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
            // The map holds a copy of `w`, so the stored window is the one to reveal and activate;
            // changes to the local would be lost. Only full-screen windows are shown here, others
            // wait for Show.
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
        // Remembers the handle so that PollEvents can pass a late Close on to the window that took
        // its place. Handles are never reused, so an old entry cannot match a newer window.
        s.replaced.insert(handle);
        // Close stays queued for the same reason, while other changes of the window have nobody
        // left to hear them.
        std::erase_if(s.events, [handle](const InputEvent& e) {
            return e.kind == InputKind::Window && e.window == handle &&
                   e.change != WindowChange::Close;
        });
    }

    // Changes the pretend window at once; the events it queues wait for the next poll. Unknown
    // handles are ignored.
    void Show(WindowHandle handle, int command) override {
        Lock lock(S().mutex);
        PretendWindow* w = Get(handle);
        if (!w)
            return;
        switch (command) {
            case SW_HIDE:
                // Hiding a hidden window does nothing, so no second Hidden event is queued.
                if (w->visible) {
                    LoseFocus(handle);
                    w->visible = false;
                    Push(WindowEvent(handle, WindowChange::Hidden));
                }
                break;
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
                // Revealed first, as a minimised window still counts as shown. It is not
                // activated, unlike the maximised and restored cases.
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
        // ShownState fills the shared part of the state; without a window the rectangles keep
        // their defaults.
        PretendWindow* w = ShownState(handle, state);
        if (!w)
            return state;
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
        // Both rectangles move together while the window is in its normal state. Going from
        // 100,100,740,580 to 150,100,790,580 queues Moved alone, since the width stays 640 and the
        // height 480.
        w->client = w->normalClient = client;
        if (old.left != client.left || old.top != client.top)
            Push(WindowEvent(handle, WindowChange::Moved, client.left, client.top));
        // The event carries no size: PollEvents reads the client size when it translates, so two
        // resizes before one poll both report the last size.
        if (old.Width() != client.Width() || old.Height() != client.Height())
            Push(WindowEvent(handle, WindowChange::SizeChanged));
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
        // Runs before the queue is taken, so script input that is due goes out in this same poll.
        RunDueScriptLines();
        if (gEndSignalled) {
            // Cleared before the quit is queued; several signals between two polls make one Quit.
            gEndSignalled = 0;
            InputEvent quit;
            quit.kind = InputKind::Quit;
            Push(quit);
        }
        std::vector<InputEvent> events;
        // Takes the whole queue, so an event queued during translation waits for the next poll
        // instead of changing the list being walked.
        events.swap(s.events);
        for (const InputEvent& e : events) {
            bool windowEvent = e.kind == InputKind::Window;
            // Input names no window; its target is looked up afresh for each event at poll time.
            WindowHandle handle = windowEvent ? e.window : InputTarget();
            if (windowEvent && !Get(handle)) {
                // An event for a window that is gone is dropped, except a Close whose window was
                // destroyed in this session. If window 3 gave way to window 4 with a Close still
                // queued for 3, the main window, 4, gets it.
                if (e.change != WindowChange::Close || !s.replaced.count(handle))
                    continue;
                handle = Internal::MainWindow(false);
                if (!Get(handle))
                    continue;
            }
            Internal::EventTarget target;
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
            // The translator lives in the desktop and not in this call, so what it keeps lasts
            // from one poll to the next.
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
        // A handle that was not created, or has been destroyed, shows as no cursor.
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
        // The separate flag tells a clipboard never set from one set to empty text.
        if (!S().clipboardSet)
            return std::nullopt;
        return S().clipboard;
    }

    // Answers at once without waiting for anyone: first from the queued answers, then from the
    // environment variable, then the default for the box type. With 6 and 7 queued, the first box
    // gets 6, the second 7, and the third falls through to the variable. Each box is recorded with
    // its answer.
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
        // Marks where the queue ends before the dialog opens; input queued earlier is kept. The
        // lock is let go while the dialog runs, so events can be added meanwhile.
        size_t before = 0;
        {
            Lock lock(S().mutex);
            before = S().events.size();
        }
        int result = Internal::RunHeadlessDialog(model);
        // What was injected while the dialog ran found its owner disabled: input
        // and the close box are gone, the rest arrives at the next pump.
        Lock lock(S().mutex);
        std::vector<InputEvent>& events = S().events;
        // The queue may have shrunk if it was polled during the dialog. With 3 events before and 1
        // now, the smaller count puts `first` at the end and nothing is removed. With 3 before and
        // 5 now, only the last two are looked at.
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
        // Only noted: the saver state that QueryScreenSaver reports does not change with it.
        S().saverInhibited = inhibit;
    }
};

}  // namespace

}  // namespace Platform::Window::Headless

namespace Platform::Window::Internal {

// Starts nothing: the desktop is first touched by Start. Two such objects would share one pretend
// desktop.
std::unique_ptr<BackendImpl> MakeHeadlessBackend() {
    return std::make_unique<Headless::HeadlessBackend>();
}

}  // namespace Platform::Window::Internal
