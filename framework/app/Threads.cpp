// The loading and cursor threads, the choice of the mouse cursor and the screen-mode
// changes that re-create the main window.
#include <chrono>

#include "framework/app/CrashHosting.h"
#include "framework/app/TamoAppBase.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/StringHelpers.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"

namespace Tamo {

using namespace Platform::Window;

namespace {

// The cursor thread's poll.
constexpr auto kCursorPoll = std::chrono::milliseconds(10);
// A flag set by a plain store (the game raises the shut-down request so) raises no
// signal; an endless wait reads its condition again this often.
constexpr auto kSignalRecheck = std::chrono::milliseconds(20);

}  // namespace

void TamoAppBase::SignalThreads() {
    // Taking the lock orders the change before a waiter's next look at it: one that
    // has just found it unchanged is already waiting, and is woken.
    { std::lock_guard<std::mutex> lock(threadSignalLock); }
    threadSignal.notify_all();
}

void TamoAppBase::WaitForThreadSignal(const std::function<bool()>& ready, int limitMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    std::unique_lock<std::mutex> lock(threadSignalLock);
    while (!ready()) {
        if (limitMs < 0) {
            threadSignal.wait_for(lock, kSignalRecheck);
        } else if (threadSignal.wait_until(lock, deadline) == std::cv_status::timeout) {
            return;
        }
    }
}

bool TamoAppBase::MainThreadHasRequests() {
    {
        std::lock_guard<std::mutex> lock(boxRequestLock);
        if (!boxRequests.empty())
            return true;
    }
    std::lock_guard<std::mutex> lock(demoRequestLock);
    return !demoRequests.empty();
}

void TamoAppBase::LeaveTimeToLoadingThread(int ms) {
    if (!Platform::Clock::IsVirtual()) {
        Platform::Clock::Sleep(static_cast<uint32_t>(ms));
        return;
    }
    // Virtual time moves only while this thread sleeps, so a sleep would leave the
    // loading thread nothing. This thread waits for it instead, until it has
    // finished or hands over a box or an outside operation: loading takes no
    // virtual time, and a headless run goes the same on a slow machine and a fast one.
    WaitForThreadSignal([this] {
        return loadingFinished || shutdownRequested || shuttingDown || MainThreadHasRequests();
    });
}

void TamoAppBase::LaunchLoadingThread() {
    if (loadingThreadStarted)
        return;
    loadingInProgress = true;
    // The main thread cannot be raised here; the loading thread lowers itself
    // instead, which leaves the same order between the two.
    if (loadingThread.Start([this] { LoadingThreadMain(this); })) {
        loadingThreadStarted = true;
        return;
    }
    // Without a thread the loading still has to happen; it then blocks the caller,
    // and the next update hands it over as usual.
    LoadResources();
    DebugPrint("Resource Loading Time: %d\r\n",
               static_cast<int>(Platform::Clock::TickCount() - loadTick));
    loadingFinished = true;
}

void TamoAppBase::LoadingThreadMain(TamoAppBase* application) {
    Platform::SetCurrentThreadPriority(Platform::ThreadPriority::BelowNormal);
    application->LoadResources();
    DebugPrint("Resource Loading Time: %d\r\n",
               static_cast<int>(Platform::Clock::TickCount() - application->loadTick));
    application->loadingFinished = true;
    application->SignalThreads();
}

void TamoAppBase::LoadResources() {}

void TamoAppBase::WaitForLoadingThread() {
    // The loading thread may be waiting for a box only this thread can show.
    while (loadingThreadStarted && !loadingFinished) {
        RunPendingBoxes();
        WaitForThreadSignal([this] {
            std::lock_guard<std::mutex> lock(boxRequestLock);
            return loadingFinished || !boxRequests.empty();
        });
    }
    // Finished means the body is returning; joining lets nothing outlive the object.
    if (loadingThreadStarted)
        loadingThread.Join();
}

void TamoAppBase::LaunchCursorThread() {
    if (cursorThreadRunning)
        return;
    // Raised before the start: a thread that sees shut-down at once clears it again,
    // and a late store here would then leave Shutdown waiting for ever.
    cursorThreadRunning = true;
    if (!cursorThread.Start([this] { CursorThreadMain(this); }))
        cursorThreadRunning = false;
}

void TamoAppBase::CursorThreadMain(TamoAppBase* application) {
    int lastX = 0;
    int lastY = 0;
    while (!application->shuttingDown) {
        int x;
        int y;
        if (application->demoPlaying) {
            x = application->demoMouseX;
            y = application->demoMouseY;
        } else {
            uint64_t packed = application->publishedCursorPosition.load();
            x = static_cast<int32_t>(static_cast<uint32_t>(packed));
            y = static_cast<int32_t>(static_cast<uint32_t>(packed >> 32));
        }
        DDInterface* display = application->display.get();
        if (display != nullptr) {
            if (application->frameTiming.drawCount > 0) {
                lastX = display->drawnCursorX;
                lastY = display->drawnCursorY;
            }
            if (x != lastX || y != lastY) {
                // Unsigned on purpose: while presents are held back the allowance
                // lies ahead, the difference wraps, and the cursor is drawn at once.
                uint32_t sincePresentAllowed =
                    Platform::Clock::TickCount() - application->frameTiming.nextPresentAllowedTime;
                if (sincePresentAllowed > display->millisecondsPerFrame + 5) {
                    display->PlaceCursor(x, y);
                    lastX = x;
                    lastY = y;
                } else {
                    // The next present draws it there.
                    display->cursorX = x;
                    display->cursorY = y;
                }
            }
        }
        // Real time in both clock modes; shut-down cuts it short.
        std::unique_lock<std::mutex> lock(application->threadSignalLock);
        application->threadSignal.wait_for(
            lock, kCursorPoll, [application] { return application->shuttingDown.load(); });
    }
    application->cursorThreadRunning = false;
}

void TamoAppBase::WaitForCursorThread() {
    // The thread ends once it sees shutting down; the signal ends its pause at once.
    SignalThreads();
    if (cursorThread.Joinable())
        cursorThread.Join();
}

namespace {

// The system cursor of a kind when no custom image applies; 0 shows none.
CursorHandle SystemCursorForKind(int kind, const CursorHandle builtIn[2]) {
    switch (kind) {
        case CURSOR_POINTER:
            return LoadSystemCursor(IDC_ARROW);
        case CURSOR_HAND:
            return builtIn[0];
        case CURSOR_DRAGGING:
            return builtIn[1];
        case CURSOR_TEXT:
            return LoadSystemCursor(IDC_IBEAM);
        case CURSOR_CIRCLE_SLASH:
            return LoadSystemCursor(IDC_NO);
        case CURSOR_SIZEALL:
            return LoadSystemCursor(IDC_SIZEALL);
        case CURSOR_SIZENESW:
            return LoadSystemCursor(IDC_SIZENESW);
        case CURSOR_SIZENS:
            return LoadSystemCursor(IDC_SIZENS);
        case CURSOR_SIZENWSE:
            return LoadSystemCursor(IDC_SIZENWSE);
        case CURSOR_SIZEWE:
            return LoadSystemCursor(IDC_SIZEWE);
        case CURSOR_WAIT:
            return LoadSystemCursor(IDC_WAIT);
        case CURSOR_NONE:
        case CURSOR_CUSTOM:
            return 0;
        default:
            return LoadSystemCursor(IDC_ARROW);
    }
}

}  // namespace

void TamoAppBase::RefreshCursor() {
    if (display == nullptr)
        return;
    bool shown = true;
    Image* customImage =
        (cursorKind >= 0 && cursorKind < NUM_CURSORS) ? customCursorImages[cursorKind] : nullptr;
    if (crashState || !mouseInWindow) {
        SetCursor(LoadSystemCursor(IDC_ARROW));
        if (display->UseCursorImage(nullptr))
            frameTiming.forcePresent = true;
    } else if (customImage != nullptr &&
               (demoPlaying || customCursorsEnabled || cursorKind == CURSOR_CUSTOM)) {
        if (display->UseCursorImage(customImage))
            frameTiming.forcePresent = true;
        if (!demoPlaying) {
            SetCursor(0);
        } else {
            // A replay draws the recorded cursor; the real one only says whether it
            // is over the window.
            IntPoint topLeft = ClientToScreen(mainWindow, IntPoint{0, 0});
            IntPoint bottomRight = ClientToScreen(mainWindow, IntPoint{width, height});
            IntPoint cursor = GetCursorPos();
            bool inside = cursor.x >= topLeft.x && cursor.y >= topLeft.y &&
                          cursor.x < bottomRight.x && cursor.y < bottomRight.y;
            SetCursor(LoadSystemCursor(inside ? IDC_NO : IDC_ARROW));
        }
        shown = false;
    } else {
        SetCursor(overrideCursor != 0 ? overrideCursor
                                      : SystemCursorForKind(cursorKind, builtInCursors));
        if (display->UseCursorImage(nullptr))
            frameTiming.forcePresent = true;
    }
    systemCursorShown = shown;
}

void TamoAppBase::SetScreenMode(bool windowedMode, bool use3D, bool force) {
    if (fullScreenForced)
        windowedMode = false;
    if (windowedMode == windowed && !force) {
        SetHardwareAcceleration(use3D, true);
        return;
    }
    SetHardwareAcceleration(use3D, false);
    windowed = windowedMode;
    PublishCrashFacts(this, false);  // the report's "Fullscreen:" line
    CreateMainWindow();
    // A browser on its way to the front must not lose the focus to us.
    if (webAddressOpening) {
        ShowWindow(mainWindow, SW_SHOWNOACTIVATE);
    } else {
        ShowWindow(mainWindow, SW_SHOWNORMAL);
        SetForegroundWindow(mainWindow);
    }
    if (soundManager != nullptr)
        soundManager->SetOwnerWindow(mainWindow, windowed);
}

void TamoAppBase::ChangeWindowedMode(bool windowedMode) {
    SetScreenMode(windowedMode, Uses3D(), false);
}

void TamoAppBase::ReapplyScreenMode() {
    SetScreenMode(windowed, Uses3D(), true);
}

void TamoAppBase::SetDrawInVideoMemory(bool on) {
    if (on == drawInVideoMemory)
        return;
    drawInVideoMemory = on;
    if (display == nullptr)
        return;
    display->SetDrawInVideoMemory(on);
    if (widgetManager != nullptr) {
        widgetManager->SetDestinationImage(display->ScreenImage());
        widgetManager->InvalidateTree();
    }
}

}  // namespace Tamo
