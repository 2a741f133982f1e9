// The backend-independent part of the window layer: handles and their records,
// the message queue and its pump, timers, registered messages, default processing,
// the hand-over of message boxes from other threads, and the screen-saver poll.
#include "platform/window/Window.h"

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/Encoding.h"
#include "platform/system/InstanceLock.h"
#include "platform/window/Backend.h"
#include "platform/window/Headless.h"

namespace Platform::Window {

namespace {

using Internal::Message;

// A window of kind Invisible has a record here but no native counterpart, so its handle takes part
// in messages and timers while calls that need the backend skip it.
struct WindowRecord {
    WindowKind kind = WindowKind::Framed;
    WindowProc procedure = nullptr;
    void* userData = nullptr;
    uint64_t created = 0;  // creation order, for picking the main window
};

// Window and id together identify a timer. The last field holds the tick of the latest posting, or
// of SetTimer until the first one.
struct Timer {
    WindowHandle window = 0;
    uint32_t id = 0;
    uint32_t interval = 0;
    uint32_t last = 0;
};

// A box asked for by another thread, waiting for the main thread's pump.
struct BoxRequest {
    // The request lives on the stack of the thread blocked in MessageBox, and the queue holds only
    // a pointer to it. Once done is set and the mutex is let go, that thread may return and the
    // request is gone.
    WindowHandle owner = 0;
    std::string text, caption;
    uint32_t type = 0;
    int result = 0;
    bool done = false;
};

// How often the saver question is put to the main window, and the restore poll.
constexpr uint32_t kScreenSaverPollMs = 1000;
constexpr uint32_t kInstancePollMs = 100;

// The mutex in here guards the message queue alone. Windows, timers, caret and the rest have no
// lock and rely on being changed on the main thread, which many of the functions check with
// AssertMainThread.
struct Core {
    std::unique_ptr<Internal::BackendImpl> backend;
    Backend kind = Backend::Sdl;
    std::thread::id mainThread;

    std::map<WindowHandle, WindowRecord> windows;
    WindowHandle nextHandle = 1;  // never reused within the process
    uint64_t createdCount = 0;

    std::mutex queueMutex;  // PostMessage may come from any thread
    std::deque<Message> queue;

    std::vector<Timer> timers;

    WindowHandle notifyTarget = 0;
    uint32_t notifyMessage = 0;
    InstanceLock* instanceLock = nullptr;
    uint32_t lastInstancePoll = 0;
    // While this is false the next poll happens whatever the clock says, because the stored tick
    // means nothing until a first poll has run.
    bool instancePolled = false;

    uint32_t lastSaverPoll = 0;
    bool saverPolled = false;
    // The answer last passed to the backend, kept so that the backend is called only when it
    // changes.
    bool saverInhibited = false;

    WindowHandle capture = 0;

    // How many messages of each kind went to a window procedure.
    std::map<uint32_t, uint64_t> handedOn;

    std::map<int, CursorHandle> systemCursors;
    CursorHandle nextCursor = 1;
    CursorHandle currentCursor = 0;

    // The drawing area's size and its place in the client at each window's last
    // present: the caret maps through it as the picture did.
    struct Presentation {
        int width = 0, height = 0;
        IntRect destination;
    };
    std::map<WindowHandle, Presentation> presentations;
    Headless::CaretState caret;
    // The caret shows only while this is zero. CreateCaret sets it to 1, so a new caret stays
    // hidden until the first ShowCaret.
    int caretHideCount = 0;

    // Set when a start fails and kept for the caller to read afterwards; the next attempt to start
    // clears both fields.
    StartFailure startFailure = StartFailure::None;
    std::string startFailureText;
};

void ReportCaret();

Core& TheCore() {
    static Core core;
    return core;
}

// Lives apart from the core: other threads use it while the main thread may be
// starting or stopping the backend.
struct BoxHandOver {
    // Guards all the other members, and also the result and done fields of each queued request.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<BoxRequest*> pending;
    // Once set, boxes from other threads are answered with IDOK at once instead of waiting. The
    // next successful Initialize clears it.
    bool released = false;
    bool running = false;  // a backend is up and the main thread pumps
};

BoxHandOver& Boxes() {
    static BoxHandOver boxes;
    return boxes;
}

// Shutdown leaves this alone, so a registered name keeps its number even when the layer is stopped
// and started again.
struct Registered {
    std::mutex mutex;
    std::map<std::string, uint32_t> ids;
};

Registered& TheRegistered() {
    static Registered registered;
    return registered;
}

// Initialize records the main thread. Before that the stored id is the default one, which matches
// no running thread, so the answer is false.
bool OnMainThread() {
    return std::this_thread::get_id() == TheCore().mainThread;
}

// Passes while no backend is up, since the main thread is only settled by a start.
void AssertMainThread() {
    assert(!TheCore().backend || OnMainThread());
}

// The pointer stays good while other windows come and go, because map nodes do not move, but it
// dies with its own window. Look the handle up again after any call that may run a window
// procedure.
const WindowRecord* Find(WindowHandle window) {
    auto& windows = TheCore().windows;
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : &it->second;
}

// The gate for calls on a single native window. True also means that the backend pointer is set,
// so callers use it without a further test.
bool HasNative(WindowHandle window) {
    const WindowRecord* record = Find(window);
    return record && record->kind != WindowKind::Invisible && TheCore().backend;
}

Internal::NativeState StateOf(WindowHandle window) {
    if (!HasNative(window))
        return {};
    return TheCore().backend->State(window);
}

// If the insets were 4 on the left and 23 at the top, a client area starting at (100, 100) would
// give an outer rectangle starting at (96, 77). Other kinds have no frame and pass through
// unchanged.
IntRect OuterFromClient(WindowKind kind, IntRect client) {
    if (kind != WindowKind::Framed)
        return client;
    FrameInsets in;
    return {client.left - in.left, client.top - in.top, client.right + in.right,
            client.bottom + in.bottom};
}

IntRect ClientFromOuter(WindowKind kind, IntRect outer) {
    if (kind != WindowKind::Framed)
        return outer;
    FrameInsets in;
    IntRect client{outer.left + in.left, outer.top + in.top, outer.right - in.right,
                   outer.bottom - in.bottom};
    // An outer rectangle smaller than its frame would come out inverted. With insets of 4 on both
    // sides, an outer span of 0 to 5 gives left 4 and right 1; raising right to 4 makes the width
    // zero instead of negative.
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

void LogBox(const std::string& caption, const std::string& text, const char* note) {
    std::string line = "MessageBox";
    line += note;
    line += ": [" + caption + "] " + text + "\n";
    OutputDebugText(line);
}

// Shows one box on the main thread, the owner disabled meanwhile.
int ShowBoxNow(WindowHandle owner, const std::string& text, const std::string& caption,
               uint32_t type, bool fromMainThread) {
    Core& core = TheCore();
    // An owner that no longer exists counts as none. This matters for requests from other threads,
    // whose owner may be destroyed while they wait.
    bool owned = owner != 0 && Find(owner) != nullptr;
    if (owned)
        SendMessage(owner, WM_ENABLE, 0, 0);
    int result = core.backend->ShowBox(owned ? owner : 0, Cp1252ToUtf8(text), Cp1252ToUtf8(caption),
                                       type, fromMainThread);
    // The owner is looked up again because it may have been destroyed while the box was open.
    if (owned && Find(owner))
        SendMessage(owner, WM_ENABLE, 1, 0);
    return result;
}

// The waiting requests are moved out under the lock and shown without it. Other threads can
// therefore queue more boxes while one is open; those wait for the next pump.
void ServiceBoxes() {
    BoxHandOver& boxes = Boxes();
    std::deque<BoxRequest*> taken;
    {
        std::lock_guard lock(boxes.mutex);
        taken.swap(boxes.pending);
    }
    for (BoxRequest* request : taken) {
        int result =
            ShowBoxNow(request->owner, request->text, request->caption, request->type, false);
        // The result, the done flag and the wake-up all happen under the mutex. The waiting thread
        // cannot leave MessageBox, and so end the request's life, before this block closes; the
        // request must not be touched after it.
        std::lock_guard lock(boxes.mutex);
        request->result = result;
        request->done = true;
        boxes.changed.notify_all();
    }
}

// The caller must hold the mutex. Only requests still in the pending list are answered here; one
// already taken by ServiceBoxes gets its answer when its box closes.
void ReleaseAllLocked(BoxHandOver& boxes) {
    for (BoxRequest* request : boxes.pending) {
        LogBox(request->caption, request->text, " (released, not shown)");
        request->result = IDOK;
        request->done = true;
    }
    boxes.pending.clear();
    boxes.changed.notify_all();
}

void RunTimers() {
    Core& core = TheCore();
    uint32_t now = Clock::TickCount();
    // The loop only posts and never calls a window procedure, so no handler can add or remove
    // timers while the list is being walked.
    for (Timer& timer : core.timers) {
        // The unsigned difference stays right when the tick count wraps: last 0xFFFFFFF0 and now
        // 0x10 give 32. An interval of zero is due on every pump.
        if (now - timer.last < timer.interval)
            continue;
        // Like WM_TIMER on Windows: never more than one waiting per timer.
        bool waiting = false;
        {
            // The lock ends with this inner block because PostMessage below takes the same mutex,
            // which is not recursive.
            std::lock_guard lock(core.queueMutex);
            for (const Message& m : core.queue) {
                if (m.id == WM_TIMER && m.window == timer.window && m.wparam == timer.id) {
                    waiting = true;
                    break;
                }
            }
        }
        // The last tick is left as it was, so the timer stays due and posts again on the first
        // pump after the waiting message has been taken.
        if (waiting)
            continue;
        // Counting restarts from now instead of from the due time, so missed periods are dropped.
        // With an interval of 50 and a stall of 200 ms, one message is posted and the next is due
        // 50 ms later.
        timer.last = now;
        PostMessage(timer.window, WM_TIMER, timer.id, 0);
    }
}

void PollInstanceLock() {
    Core& core = TheCore();
    // The lock is asked only when there is a window to tell, so no request is fetched without
    // somewhere to post it.
    if (!core.instanceLock || !core.notifyTarget)
        return;
    uint32_t now = Clock::TickCount();
    if (core.instancePolled && now - core.lastInstancePoll < kInstancePollMs)
        return;
    core.instancePolled = true;
    core.lastInstancePoll = now;
    if (core.instanceLock->PollRestoreRequest())
        PostMessage(core.notifyTarget, core.notifyMessage, 0, 0);
}

void PollScreenSaver() {
    Core& core = TheCore();
    uint32_t now = Clock::TickCount();
    if (core.saverPolled && now - core.lastSaverPoll < kScreenSaverPollMs)
        return;
    WindowHandle main = Internal::MainWindow();
    // Leaving before the tick is stored means the question is put on the first pump after a main
    // window exists, without waiting out the interval.
    if (!main)
        return;
    core.saverPolled = true;
    core.lastSaverPoll = now;
    // A zero answer keeps the saver off. DefaultProcessing answers 1, which lets it run. A window
    // without a procedure yields 0 from SendMessage and therefore also keeps it off.
    bool inhibit = SendMessage(main, WM_SYSCOMMAND, SC_SCREENSAVE, 0) == 0;
    // The backend is tested again because the procedure just called may have shut the layer down.
    if (inhibit != core.saverInhibited && core.backend) {
        core.saverInhibited = inhibit;
        core.backend->InhibitScreenSaver(inhibit);
    }
}

bool KnownSystemCursor(int id) {
    switch (id) {
        case IDC_ARROW:
        case IDC_IBEAM:
        case IDC_WAIT:
        case IDC_CROSS:
        case IDC_SIZENWSE:
        case IDC_SIZENESW:
        case IDC_SIZEWE:
        case IDC_SIZENS:
        case IDC_SIZEALL:
        case IDC_NO:
        case IDC_HAND:
            return true;
        default:
            return false;
    }
}

// A message whose window is gone is dropped here. Only messages taken from the queue are counted;
// direct SendMessage calls bypass this function. The count rises before the call, so a procedure
// asking for it sees its own message included.
bool Dispatch(const Message& m) {
    const WindowRecord* record = Find(m.window);
    if (!record || !record->procedure)
        return false;
    ++TheCore().handedOn[m.id];
    record->procedure(m.window, m.id, m.wparam, m.lparam);
    return true;
}

// The message is copied out and removed under the lock, and delivered after it is released. A
// procedure can therefore post new messages without blocking on the queue.
bool TakeFront(Message& out) {
    Core& core = TheCore();
    std::lock_guard lock(core.queueMutex);
    if (core.queue.empty())
        return false;
    out = core.queue.front();
    core.queue.pop_front();
    return true;
}

}  // namespace

namespace Internal {

std::vector<BoxButton> BoxButtons(uint32_t type) {
    std::vector<BoxButton> buttons;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel", false, true}};
            break;
        case MB_ABORTRETRYIGNORE:
            buttons = {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
            break;
        case MB_YESNOCANCEL:
            buttons = {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel", false, true}};
            break;
        // Neither button here carries the last flag, and the same holds for Abort, Retry and
        // Ignore. It is set only on Cancel and on a lone OK.
        case MB_YESNO:
            buttons = {{IDYES, "Yes"}, {IDNO, "No"}};
            break;
        case MB_RETRYCANCEL:
            buttons = {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel", false, true}};
            break;
        default:  // MB_OK and anything unknown
            buttons = {{IDOK, "OK", false, true}};
            break;
    }
    // The default button's number sits in the second byte. With the usual Windows values, type
    // 0x104 is MB_YESNO with an index of 1, which makes No the default. An index beyond the last
    // button falls back to the first.
    size_t index = (type & MB_DEFMASK) >> 8;
    if (index >= buttons.size())
        index = 0;
    buttons[index].isDefault = true;
    return buttons;
}

// BoxButtons marks exactly one button as the default, so the loop finds an answer for every type.
// For a Yes/No box with the second button as default it is IDNO.
int DefaultBoxAnswer(uint32_t type) {
    for (const BoxButton& b : BoxButtons(type))
        if (b.isDefault)
            return b.id;
    return IDOK;
}

BackendImpl* ActiveBackend() {
    return TheCore().backend.get();
}

bool OnMainThread() {
    // The qualified name reaches the function in the unnamed namespace; unqualified, this would
    // call itself.
    return Window::OnMainThread();
}

// Finds the oldest window by creation order, skipping invisible kinds, and prefers one that is
// currently shown.
WindowHandle MainWindow(bool shownOnly) {
    Core& core = TheCore();
    WindowHandle shown = 0, any = 0;
    uint64_t shownOrder = 0, anyOrder = 0;
    if (!core.backend)
        return 0;
    for (const auto& [handle, record] : core.windows) {
        if (record.kind == WindowKind::Invisible)
            continue;
        if (!any || record.created < anyOrder) {
            any = handle;
            anyOrder = record.created;
        }
        if (!core.backend->State(handle).visible)
            continue;
        if (!shown || record.created < shownOrder) {
            shown = handle;
            shownOrder = record.created;
        }
    }
    // The test groups as (shown || shownOnly). When nothing is visible, the oldest hidden window
    // is returned, unless shownOnly asks for 0 in that case.
    return shown || shownOnly ? shown : any;
}

void ReportStartFailure(StartFailure failure, const std::string& text) {
    TheCore().startFailure = failure;
    TheCore().startFailureText = text;
}

// Only the exact value "headless" counts; an unset variable or any other text selects the SDL
// backend.
bool HeadlessChosen() {
    const char* choice = std::getenv("TAMO_WINDOW");
    return choice && std::strcmp(choice, "headless") == 0;
}

// An unknown handle reads as Invisible, so the rectangle conversions add no frame for it.
WindowKind KindOf(WindowHandle window) {
    const WindowRecord* record = Find(window);
    return record ? record->kind : WindowKind::Invisible;
}

}  // namespace Internal

bool Initialize() {
    return Initialize(Internal::HeadlessChosen() ? Backend::Headless : Backend::Sdl);
}

StartFailure LastStartFailure() {
    return TheCore().startFailure;
}

std::string LastStartFailureText() {
    return TheCore().startFailureText;
}

bool HeadlessRun() {
    return Internal::HeadlessChosen();
}

bool Initialize(Backend backend) {
    Core& core = TheCore();
    // A second call succeeds only if it asks for the backend already running. It never switches
    // backends and does not change which thread is the main one.
    if (core.backend)
        return core.kind == backend;
    auto impl =
        backend == Backend::Headless ? Internal::MakeHeadlessBackend() : Internal::MakeSdlBackend();
    // The calling thread becomes the main thread, and this is recorded before Start so that
    // OnMainThread already answers correctly while the backend starts.
    core.mainThread = std::this_thread::get_id();
    core.startFailure = StartFailure::None;
    core.startFailureText.clear();
    if (!impl || !impl->Start()) {
        // A more specific reason reported during Start is kept; the general one fills in only when
        // there is none. The new backend is dropped on return, so a later call can try again.
        if (core.startFailure == StartFailure::None)
            Internal::ReportStartFailure(StartFailure::Backend,
                                         "The window system could not start.");
        return false;
    }
    core.backend = std::move(impl);
    core.kind = backend;
    // The polls start afresh, so the new backend is not assumed to have been told what the
    // previous one was.
    core.saverPolled = false;
    core.saverInhibited = false;
    core.instancePolled = false;
    core.currentCursor = 0;
    core.systemCursors.clear();
    {
        // Boxes are routed to the pump only now that a backend can show them. Threads asking
        // earlier take the path without a window system.
        std::lock_guard lock(Boxes().mutex);
        Boxes().released = false;
        Boxes().running = true;
    }
    return true;
}

void Shutdown() {
    Core& core = TheCore();
    if (!core.backend)
        return;
    AssertMainThread();
    {
        // Nobody will pump any more: waiting threads must not hang.
        std::lock_guard lock(Boxes().mutex);
        // Cleared under the same lock that releases the waiting requests, so no thread can queue
        // one in between and then wait for a pump that never comes.
        Boxes().running = false;
        ReleaseAllLocked(Boxes());
    }
    // The handles are copied because DestroyWindow erases from the map, and a WM_DESTROY handler
    // may destroy further windows. A handle already gone by its turn is ignored.
    std::vector<WindowHandle> handles;
    for (const auto& [handle, record] : core.windows)
        handles.push_back(handle);
    for (WindowHandle handle : handles)
        DestroyWindow(handle);
    // Cursors must go while the backend is still running, hence before Stop.
    for (const auto& [id, cursor] : core.systemCursors)
        core.backend->DestroyCursor(cursor);
    core.systemCursors.clear();
    core.backend->Stop();
    core.backend.reset();
    {
        std::lock_guard lock(core.queueMutex);
        core.queue.clear();
    }
    core.timers.clear();
    // The instance lock pointer, the delivery counts and the handle counters are kept, so a later
    // start continues the numbering and old handles stay unused.
    core.notifyTarget = 0;
    core.capture = 0;
    core.currentCursor = 0;
    core.presentations.clear();
    core.caret = {};
    core.caretHideCount = 0;
}

bool IsInitialized() {
    return TheCore().backend != nullptr;
}

// Keeps the last successfully started kind after Shutdown, and reads Sdl before any start. Use
// IsInitialized to learn whether a backend is up.
Backend CurrentBackend() {
    return TheCore().kind;
}

WindowHandle CreateWindow(const WindowDesc& desc) {
    Core& core = TheCore();
    if (!core.backend)
        return 0;
    AssertMainThread();
    // The number is used up even if creation fails below.
    WindowHandle handle = core.nextHandle++;
    if (desc.kind != WindowKind::Invisible) {
        IntRect outer{desc.x, desc.y, desc.x + desc.width, desc.y + desc.height};
        // The description gives the outer rectangle, frame included, while the backend works with
        // client areas.
        IntRect client = ClientFromOuter(desc.kind, outer);
        if (!core.backend->CreateNative(handle, desc.kind, Cp1252ToUtf8(desc.title), client,
                                        desc.maximizeBox))
            return 0;
    }
    // The record must exist before WM_CREATE is sent: SendMessage finds the procedure through it,
    // and the handler may already use its own handle.
    core.windows[handle] = {desc.kind, desc.procedure, desc.userData, ++core.createdCount};
    // As on Windows, a procedure refusing WM_CREATE (-1) fails the creation.
    if (SendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&desc)) == -1) {
        // A refused creation is undone directly, without sending WM_DESTROY.
        if (desc.kind != WindowKind::Invisible)
            core.backend->DestroyNative(handle);
        core.windows.erase(handle);
        return 0;
    }
    return handle;
}

void DestroyWindow(WindowHandle window) {
    Core& core = TheCore();
    if (!Find(window))
        return;
    AssertMainThread();
    // Sent while the record and the native window still exist, so the handler can still query the
    // window and its user data.
    SendMessage(window, WM_DESTROY, 0, 0);
    const WindowRecord* record = Find(window);
    if (!record)
        return;  // destroyed again from inside WM_DESTROY
    if (record->kind != WindowKind::Invisible && core.backend)
        core.backend->DestroyNative(window);
    core.windows.erase(window);
    // Timers and queued messages go with the window. A message posted to the handle later still
    // enters the queue, and Dispatch drops it.
    std::erase_if(core.timers, [window](const Timer& t) { return t.window == window; });
    {
        std::lock_guard lock(core.queueMutex);
        std::erase_if(core.queue, [window](const Message& m) { return m.window == window; });
    }
    if (core.capture == window) {
        core.capture = 0;
        if (core.backend)
            core.backend->Capture(false);
    }
    if (core.notifyTarget == window)
        core.notifyTarget = 0;
    core.presentations.erase(window);
    // Reset directly instead of through DestroyCaret, which would report to the backend about a
    // window it has already destroyed.
    if (core.caret.exists && core.caret.owner == window)
        core.caret = {};
}

bool IsWindow(WindowHandle window) {
    return Find(window) != nullptr;
}

void SetUserData(WindowHandle window, void* data) {
    auto& windows = TheCore().windows;
    auto it = windows.find(window);
    if (it != windows.end())
        it->second.userData = data;
}

void* GetUserData(WindowHandle window) {
    const WindowRecord* record = Find(window);
    return record ? record->userData : nullptr;
}

LRESULT DefaultProcessing(WindowHandle window, uint32_t message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_SYSKEYDOWN:
            // Alt+F4 posts WM_CLOSE instead of sending it, so the close is handled by a later
            // pump, after the key message has finished.
            if (wparam == VK_F4)
                PostMessage(window, WM_CLOSE, 0, 0);
            return 0;
        case WM_SYSCOMMAND:
            // Windows keeps the low four bits of the command for itself, so they are masked off:
            // 0xF142 still compares as 0xF140, the saver command. The 1 tells PollScreenSaver that
            // the saver may run.
            return (wparam & 0xFFF0) == SC_SCREENSAVE ? 1 : 0;
        // This includes WM_CLOSE: unlike on Windows, default processing does not destroy the
        // window, so the procedure must do that itself.
        default:
            return 0;
    }
}

bool PumpMessage() {
    Core& core = TheCore();
    if (!core.backend)
        return false;
    AssertMainThread();
    ServiceBoxes();
    if (!core.backend)
        return false;  // a box's owner shut the layer down
    PollInstanceLock();
    PollScreenSaver();
    RunTimers();
    std::vector<Message> fresh;
    // Events are collected without the lock and then appended, so they come after everything
    // posted earlier, including the timer messages of this same pump.
    core.backend->PollEvents(fresh);
    if (!fresh.empty()) {
        std::lock_guard lock(core.queueMutex);
        core.queue.insert(core.queue.end(), fresh.begin(), fresh.end());
    }
    Message m;
    bool any = false;
    // Messages marked as sent are delivered in a row, and the call ends after the first posted
    // one. A queue of sent, sent, posted, posted delivers three messages now and leaves one.
    while (TakeFront(m)) {
        any = true;
        Dispatch(m);
        if (!m.sent)
            break;
        // The procedure may have shut the layer down.
        if (!core.backend)
            break;
    }
    // True means a message was taken from the queue, even if its window no longer existed and
    // nothing was called.
    return any;
}

uint64_t HandedOnCount(uint32_t message) {
    const auto& counts = TheCore().handedOn;
    const auto it = counts.find(message);
    return it == counts.end() ? 0 : it->second;
}

// May be called from any thread. The handle is not checked here, and the false at the end marks
// the message as posted, which makes PumpMessage stop after it.
void PostMessage(WindowHandle window, uint32_t message, WPARAM wparam, LPARAM lparam) {
    Core& core = TheCore();
    std::lock_guard lock(core.queueMutex);
    core.queue.push_back({window, message, wparam, lparam, false});
}

// Calls the procedure at once, ahead of anything queued, and passes its answer back. An unknown
// window or one without a procedure gives 0. The procedure may destroy its own window, so the
// record must not be read after the call.
LRESULT SendMessage(WindowHandle window, uint32_t message, WPARAM wparam, LPARAM lparam) {
    AssertMainThread();
    const WindowRecord* record = Find(window);
    if (!record || !record->procedure)
        return 0;
    return record->procedure(window, message, wparam, lparam);
}

uint32_t RegisterMessage(const std::string& name) {
    Registered& r = TheRegistered();
    std::lock_guard lock(r.mutex);
    auto it = r.ids.find(name);
    if (it != r.ids.end())
        return it->second;
    // Names are never removed, so the map's size is always the next free number. The first name
    // gets WM_REGISTERED_FIRST, the second one more, and asking for the first again returns its
    // old number.
    uint32_t id = WM_REGISTERED_FIRST + static_cast<uint32_t>(r.ids.size());
    r.ids.emplace(name, id);
    return id;
}

void SetNotifyTarget(WindowHandle window, uint32_t message) {
    // A target of zero switches the polling for restore requests off.
    TheCore().notifyTarget = window;
    TheCore().notifyMessage = message;
}

void SetInstanceLock(InstanceLock* lock) {
    // Only the pointer is kept, so the lock must outlive its use here or be replaced with null
    // first.
    TheCore().instanceLock = lock;
    TheCore().instancePolled = false;
}

void ShowWindow(WindowHandle window, int command) {
    if (!HasNative(window))
        return;
    AssertMainThread();
    TheCore().backend->Show(window, command);
}

bool SetForegroundWindow(WindowHandle window) {
    if (!HasNative(window))
        return false;
    AssertMainThread();
    return TheCore().backend->Raise(window);
}

bool IsVisible(WindowHandle window) {
    return StateOf(window).visible;
}

bool IsMinimized(WindowHandle window) {
    return StateOf(window).minimized;
}

bool HasFocus(WindowHandle window) {
    return StateOf(window).focused;
}

Placement GetWindowPlacement(WindowHandle window) {
    Placement placement;
    Internal::NativeState state = StateOf(window);
    if (!state.exists)
        return placement;
    // The order decides when several states hold at once: a maximized window that is now minimized
    // reports as minimized, and a hidden one as hidden whatever else is true.
    if (!state.visible)
        placement.showCommand = SW_HIDE;
    else if (state.minimized)
        placement.showCommand = SW_SHOWMINIMIZED;
    else if (state.maximized)
        placement.showCommand = SW_SHOWMAXIMIZED;
    else
        placement.showCommand = SW_SHOWNORMAL;
    // Taken from the restored client area and not the current one, so the position is still
    // meaningful while the window is minimized or maximized.
    placement.normalPosition = OuterFromClient(Internal::KindOf(window), state.normalClient);
    return placement;
}

IntRect GetWindowRect(WindowHandle window) {
    Internal::NativeState state = StateOf(window);
    if (!state.exists)
        return {};
    return OuterFromClient(Internal::KindOf(window), state.client);
}

IntRect GetClientRect(WindowHandle window) {
    Internal::NativeState state = StateOf(window);
    return {0, 0, state.client.Width(), state.client.Height()};
}

void MoveWindow(WindowHandle window, int x, int y, int width, int height) {
    if (!HasNative(window))
        return;
    AssertMainThread();
    // Position and size describe the outer rectangle; the frame is taken off before the backend
    // moves the client area.
    IntRect outer{x, y, x + width, y + height};
    TheCore().backend->MoveClient(window, ClientFromOuter(Internal::KindOf(window), outer));
}

void SetWindowTitle(WindowHandle window, const std::string& title) {
    if (!HasNative(window))
        return;
    TheCore().backend->SetTitle(window, Cp1252ToUtf8(title));
}

uint64_t NativeWindowId(WindowHandle window) {
    if (!HasNative(window))
        return 0;
    return TheCore().backend->NativeId(window);
}

void SettleFullScreen(WindowHandle window) {
    if (!HasNative(window))
        return;
    AssertMainThread();
    TheCore().backend->SettleFullScreen(window);
}

void SetWindowIcon(WindowHandle window, const uint32_t* pixels, int width, int height) {
    if (!HasNative(window) || !pixels || width <= 0 || height <= 0)
        return;
    TheCore().backend->SetIcon(window, pixels, width, height);
}

IntRect GetWorkArea() {
    auto* b = TheCore().backend.get();
    return b ? b->WorkArea() : IntRect{};
}

// Treats the whole work area as the outer rectangle of a framed window and returns what is left
// inside the frame.
IntRect GetMaximizedClientArea() {
    return ClientFromOuter(WindowKind::Framed, GetWorkArea());
}

int GetDesktopWidth() {
    auto* b = TheCore().backend.get();
    return b ? b->DesktopWidth() : 0;
}

int GetDesktopHeight() {
    auto* b = TheCore().backend.get();
    return b ? b->DesktopHeight() : 0;
}

int GetDesktopRefreshRate() {
    auto* b = TheCore().backend.get();
    return b ? b->RefreshRate() : 0;
}

// Returns the same default insets that the rectangle conversions use, so a caller's own arithmetic
// agrees with GetWindowRect.
FrameInsets GetFrameInsets() {
    return {};
}

IntRect OuterRectFromClient(IntRect client) {
    return OuterFromClient(WindowKind::Framed, client);
}

IntRect ClientRectFromOuter(IntRect outer) {
    return ClientFromOuter(WindowKind::Framed, outer);
}

// For a client area starting at (100, 50), the client point (10, 5) becomes (110, 55);
// ScreenToClient is the reverse.
IntPoint ClientToScreen(WindowHandle window, IntPoint point) {
    IntRect client = StateOf(window).client;
    return {point.x + client.left, point.y + client.top};
}

IntPoint ScreenToClient(WindowHandle window, IntPoint point) {
    IntRect client = StateOf(window).client;
    return {point.x - client.left, point.y - client.top};
}

IntPoint GetCursorPos() {
    auto* b = TheCore().backend.get();
    return b ? b->CursorPosition() : IntPoint{};
}

WindowHandle WindowFromPoint(IntPoint point) {
    Core& core = TheCore();
    if (!core.backend)
        return 0;
    WindowHandle hit = 0;
    // Handles only grow and the map is sorted by them, so the walk runs from oldest to newest and
    // the last hit kept is the newest window.
    for (const auto& [handle, record] : core.windows) {
        if (record.kind == WindowKind::Invisible)
            continue;
        Internal::NativeState state = core.backend->State(handle);
        if (!state.visible || state.minimized)
            continue;
        IntRect outer = OuterFromClient(record.kind, state.client);
        // Right and bottom edges are exclusive: a window from 100 to 200 is hit at 199 but not at
        // 200. The frame counts as part of the window.
        if (point.x < outer.left || point.x >= outer.right || point.y < outer.top ||
            point.y >= outer.bottom)
            continue;
        // The focused window is the one on top; otherwise the newest.
        if (state.focused)
            return handle;
        hit = handle;
    }
    return hit;
}

void SetCapture(WindowHandle window) {
    Core& core = TheCore();
    if (!HasNative(window))
        return;
    // Capture moves straight from one window to another by overwriting; no release is needed in
    // between.
    core.capture = window;
    core.backend->Capture(true);
}

void ReleaseCapture() {
    Core& core = TheCore();
    if (!core.capture)
        return;
    core.capture = 0;
    if (core.backend)
        core.backend->Capture(false);
}

WindowHandle GetCapture() {
    return TheCore().capture;
}

void SetTimer(WindowHandle window, uint32_t id, uint32_t milliseconds) {
    Core& core = TheCore();
    AssertMainThread();
    uint32_t now = Clock::TickCount();
    // Setting a timer that already exists restarts it with the new interval counted from now, so
    // one window and id never have two entries.
    for (Timer& t : core.timers) {
        if (t.window == window && t.id == id) {
            t.interval = milliseconds;
            t.last = now;
            return;
        }
    }
    core.timers.push_back({window, id, milliseconds, now});
}

void KillTimer(WindowHandle window, uint32_t id) {
    Core& core = TheCore();
    AssertMainThread();
    std::erase_if(core.timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    // A WM_TIMER already waiting is removed too; otherwise the window would still get a tick after
    // stopping the timer.
    std::lock_guard lock(core.queueMutex);
    std::erase_if(core.queue, [&](const Message& m) {
        return m.id == WM_TIMER && m.window == window && m.wparam == id;
    });
}

CursorHandle LoadSystemCursor(int id) {
    Core& core = TheCore();
    if (!core.backend || !KnownSystemCursor(id))
        return 0;
    auto it = core.systemCursors.find(id);
    if (it != core.systemCursors.end())
        return it->second;
    CursorHandle handle = core.nextCursor++;
    if (!core.backend->CreateSystemCursor(handle, id))
        return 0;
    // Each system cursor is created once and shared from then on. A failed creation stores
    // nothing, so the next request tries again with a new handle.
    core.systemCursors[id] = handle;
    return handle;
}

CursorHandle CreateCursorFromMasks(int width, int height, int hotX, int hotY,
                                   const uint8_t* andMask, const uint8_t* xorMask) {
    Core& core = TheCore();
    if (!core.backend || width <= 0 || height <= 0 || !andMask || !xorMask)
        return 0;
    CursorHandle handle = core.nextCursor++;
    if (!core.backend->CreateMaskCursor(handle, width, height, hotX, hotY, andMask, xorMask))
        return 0;
    return handle;
}

void DestroyCursor(CursorHandle cursor) {
    Core& core = TheCore();
    if (!core.backend || !cursor)
        return;
    // System cursors are shared and live as long as the layer.
    for (const auto& [id, handle] : core.systemCursors)
        if (handle == cursor)
            return;
    // The cursor in use is put down first, so the backend is not left showing one that is being
    // destroyed.
    if (core.currentCursor == cursor) {
        core.currentCursor = 0;
        core.backend->ApplyCursor(0);
    }
    core.backend->DestroyCursor(cursor);
}

void SetCursor(CursorHandle cursor) {
    Core& core = TheCore();
    if (!core.backend)
        return;
    core.currentCursor = cursor;
    core.backend->ApplyCursor(cursor);
}

CursorHandle GetCurrentCursor() {
    return TheCore().currentCursor;
}

// Text in this layer is in code page 1252, and the backend takes and gives UTF-8. Without a
// backend the answer is false.
bool SetClipboardText(const std::string& text) {
    auto* b = TheCore().backend.get();
    return b && b->SetClipboard(Cp1252ToUtf8(text));
}

std::string GetClipboardText() {
    auto* b = TheCore().backend.get();
    if (!b)
        return {};
    std::optional<std::string> text = b->Clipboard();
    return text ? Utf8ToCp1252(*text) : std::string();
}

int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
               uint32_t type) {
    LogBox(caption, text, "");
    BoxHandOver& boxes = Boxes();
    std::unique_lock lock(boxes.mutex);
    if (!boxes.running) {
        // The mutex is let go before showing, since a box can stay open for long and other threads
        // need the lock to queue theirs or to be answered.
        lock.unlock();
        return Internal::ShowBoxWithoutWindowSystem(Cp1252ToUtf8(text), Cp1252ToUtf8(caption),
                                                    type);
    }
    // The main thread must show its box itself: queued, it would wait for a pump that only it can
    // run.
    if (OnMainThread()) {
        lock.unlock();
        return ShowBoxNow(owner, text, caption, type, true);
    }
    if (boxes.released) {
        LogBox(caption, text, " (released, not shown)");
        return IDOK;
    }
    BoxRequest request{owner, text, caption, type};
    boxes.pending.push_back(&request);
    // Waiting gives up the mutex. All requests share one condition variable, so each thread checks
    // its own done flag after every wake-up. The wait ends only through PumpMessage,
    // ReleasePendingBoxes or Shutdown on another thread.
    boxes.changed.wait(lock, [&] { return request.done; });
    return request.result;
}

// After this, the main thread can wait for other threads without pumping: boxes still queued are
// answered with IDOK, and later ones from those threads return at once.
void ReleasePendingBoxes() {
    BoxHandOver& boxes = Boxes();
    std::lock_guard lock(boxes.mutex);
    boxes.released = true;
    ReleaseAllLocked(boxes);
}

namespace {

// In a 640 x 480 frame, a dirty rectangle of (-10, 5, 50, 700) becomes (0, 5, 50, 480).
IntRect ClipToFrame(const IntRect& dirty, int width, int height) {
    IntRect clipped{std::max(dirty.left, 0), std::max(dirty.top, 0), std::min(dirty.right, width),
                    std::min(dirty.bottom, height)};
    // A rectangle wholly outside would come out inverted: 700 to 800 in a width of 640 gives left
    // 700 and right 640. Raising right to 700 makes it empty.
    if (clipped.right < clipped.left)
        clipped.right = clipped.left;
    if (clipped.bottom < clipped.top)
        clipped.bottom = clipped.top;
    return clipped;
}

void NotePresented(WindowHandle window, int width, int height, IntRect destination);

}  // namespace

void Present(WindowHandle window, const uint32_t* pixels, int pitch, int width, int height,
             IntRect dirty, IntRect destination) {
    // The pitch is in bytes with four per pixel, so a 640-pixel row needs at least 2560. Frames
    // that break these rules are dropped without notice.
    if (!HasNative(window) || !pixels || width <= 0 || height <= 0 || pitch < width * 4)
        return;
    AssertMainThread();
    TheCore().backend->Present(window, pixels, pitch, width, height,
                               ClipToFrame(dirty, width, height), destination);
    NotePresented(window, width, height, destination);
}

void PresentParts(WindowHandle window, const uint32_t* pixels, int pitch, int width, int height,
                  const std::vector<IntRect>& parts, IntRect destination) {
    if (!HasNative(window) || !pixels || width <= 0 || height <= 0 || pitch < width * 4)
        return;
    AssertMainThread();
    std::vector<IntRect> clipped;
    // A part outside the frame stays in the list as an empty rectangle, so the backend receives as
    // many parts as were passed in.
    for (const IntRect& part : parts)
        clipped.push_back(ClipToFrame(part, width, height));
    TheCore().backend->PresentParts(window, pixels, pitch, width, height, clipped, destination);
    NotePresented(window, width, height, destination);
}

namespace {

void NotePresented(WindowHandle window, int width, int height, IntRect destination) {
    // The first present of a window creates a zeroed entry here, so it counts as a move.
    Core::Presentation& shown = TheCore().presentations[window];
    bool moved = shown.width != width || shown.height != height || shown.destination != destination;
    shown = {width, height, destination};
    // The caret's place on screen depends on this mapping, so its owner is reported again when the
    // mapping changes, but not on every frame.
    if (moved && TheCore().caret.exists && TheCore().caret.owner == window)
        ReportCaret();
}

}  // namespace

namespace {

IntRect MapCaret(const Core& core, const Headless::CaretState& caret) {
    auto found = core.presentations.find(caret.owner);
    // Before the first present the drawing area is the client area.
    int64_t drawWidth = 1, drawHeight = 1, destLeft = 0, destTop = 0, destWidth = 1, destHeight = 1;
    if (found != core.presentations.end() && found->second.width > 0 && found->second.height > 0) {
        drawWidth = found->second.width;
        drawHeight = found->second.height;
        destLeft = found->second.destination.left;
        destTop = found->second.destination.top;
        destWidth = found->second.destination.Width();
        destHeight = found->second.destination.Height();
    }
    // For a drawing area 320 wide shown 640 wide from 10, x = 100 maps to 10 + 100 * 640 / 320 =
    // 210. The 64-bit values keep the product from overflowing.
    auto mapX = [&](int64_t v) { return static_cast<int>(destLeft + v * destWidth / drawWidth); };
    auto mapY = [&](int64_t v) { return static_cast<int>(destTop + v * destHeight / drawHeight); };
    // The far edges are mapped as positions instead of scaling the size, so they land where the
    // picture's own pixels do after rounding.
    IntRect r{mapX(caret.x), mapY(caret.y), mapX(int64_t(caret.x) + caret.width),
              mapY(int64_t(caret.y) + caret.height)};
    // A 0 x 0 caret still needs an anchor an input method accepts.
    r.right = std::max(r.right, r.left + 1);
    r.bottom = std::max(r.bottom, r.top + 1);
    return r;
}

void ReportCaret() {
    Core& core = TheCore();
    core.caret.client = core.caret.exists ? MapCaret(core, core.caret) : IntRect{};
    // Needs the owner, so a caret being removed must be reported before its owner is cleared.
    if (core.backend && core.caret.owner != 0)
        core.backend->CaretChanged(core.caret.owner, core.caret.exists && core.caret.visible,
                                   core.caret.client);
}

}  // namespace

bool CreateCaret(WindowHandle window, int width, int height) {
    Core& core = TheCore();
    if (!Find(window))
        return false;
    AssertMainThread();
    // One caret per process: a new one replaces the old, wherever it was.
    if (core.caret.exists && core.caret.owner != window)
        DestroyCaret();
    // Recreating the caret also resets its position, even when the same window already owned it.
    core.caret = {};
    core.caret.exists = true;
    core.caret.owner = window;
    core.caret.width = std::max(width, 0);
    core.caret.height = std::max(height, 0);
    core.caretHideCount = 1;
    ReportCaret();
    return true;
}

bool SetCaretPos(int x, int y) {
    Core& core = TheCore();
    if (!core.caret.exists)
        return false;
    core.caret.x = x;
    core.caret.y = y;
    ReportCaret();
    return true;
}

bool ShowCaret(WindowHandle window) {
    Core& core = TheCore();
    // A window of zero means whichever window owns the caret; any other handle must match the
    // owner.
    if (!core.caret.exists || (window != 0 && window != core.caret.owner))
        return false;
    // Hides add up but surplus shows do not: after two hides of a visible caret, the first show
    // leaves it hidden and the second brings it back. The count never drops below zero.
    if (core.caretHideCount > 0)
        --core.caretHideCount;
    core.caret.visible = core.caretHideCount == 0;
    ReportCaret();
    return true;
}

bool HideCaret(WindowHandle window) {
    Core& core = TheCore();
    if (!core.caret.exists || (window != 0 && window != core.caret.owner))
        return false;
    ++core.caretHideCount;
    core.caret.visible = false;
    ReportCaret();
    return true;
}

bool DestroyCaret() {
    Core& core = TheCore();
    if (!core.caret.exists)
        return false;
    core.caret.exists = false;
    core.caret.visible = false;
    // Reported while the owner is still set, so the backend learns which window lost its caret;
    // only then is the rest wiped.
    ReportCaret();
    core.caret = {};
    return true;
}

namespace Headless {
// Returns a copy, with the client rectangle as it was last worked out by ReportCaret.
CaretState GetCaret() {
    return TheCore().caret;
}
}  // namespace Headless

ScreenSaverInfo GetScreenSaverInfo() {
    auto* b = TheCore().backend.get();
    return b ? b->QueryScreenSaver() : ScreenSaverInfo{};
}

}  // namespace Platform::Window
