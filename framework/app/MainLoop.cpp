// The main loop: fixed update steps of accumulated real time, drawing when less
// than a step is due, sleeping for the rest, and the presents that bring a frame to
// the screen. Modal loops run the same step function nested; objects that a nested
// loop may still use wait in the deferred-deletion list.
#include <algorithm>
#include <cmath>

#include "framework/app/TamoAppBase.h"

#include "framework/app/CrashHosting.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/StringHelpers.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/system/Thread.h"

namespace Tamo {

using namespace Platform::Window;
using Platform::Clock::Sleep;
using Platform::Clock::TickCount;

namespace {

// Main-loop states.
constexpr int kStateMessages = 0;
constexpr int kStateUpdate = 1;
constexpr int kStateFinishUpdate = 2;
constexpr int kStateDone = 3;

// At most this much time is caught up after a stall.
constexpr double kMaxBacklogMs = 200.0;

// True when tick a lies before tick b (wrap-around aware).
bool TickBefore(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b) < 0;
}

}  // namespace

void TamoAppBase::ResourcesLoadedEarly() {}
void TamoAppBase::ResourcesLoaded() {}
void TamoAppBase::MainLoopFinished() {}

void TamoAppBase::Run() {
    if (shuttingDown)
        return;

    LaunchCursorThread();
    if (autoStartLoading)
        LaunchLoadingThread();

    ShowWindow(mainWindow, SW_SHOW);
    SetForegroundWindow(mainWindow);

    uint32_t start = TickCount();
    inMainLoop = true;
    lastInputTime = start;
    lastTimerTick = start;

    RunMainLoop();
    DeletePendingObjects();
    inMainLoop = false;

    WaitForLoadingThread();

    uint32_t elapsed = TickCount() - start;
    DebugPrint("Seconds       = %g\r\n", elapsed / 1000.0);
    DebugPrint("Sleep Count   = %d\r\n", sleepCount);
    DebugPrint("Update Count  = %d\r\n", updateCount);
    DebugPrint("Draw Count    = %d\r\n", drawCount.load());
    DebugPrint("Draw Time     = %d\r\n", drawTimeTotal);
    DebugPrint("Screen Blt    = %d\r\n", lastPresentDuration);
    if (drawTimeTotal + lastPresentDuration > 0)
        DebugPrint("Avg FPS       = %d\r\n",
                   drawCount.load() * 1000 / (drawTimeTotal + lastPresentDuration));

    MainLoopFinished();
    SaveSettings();
}

void TamoAppBase::RunMainLoop() {
    while (!shuttingDown) {
        leaveNestedLoops = false;
        RunUntilUpdated();
    }
}

bool TamoAppBase::RunUntilUpdated() {
    for (;;) {
        bool updated = false;
        if (!StepMainLoop(updated))
            return false;
        if (updated)
            return true;
    }
}

bool TamoAppBase::StepMainLoop(bool& updated) {
    updated = false;
    if (leaveNestedLoops)
        return false;
    if (mainLoopState == kStateDone)
        mainLoopState = kStateMessages;

    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(nestingDepth);

    if (mainLoopState == kStateMessages) {
        // A fault on another thread marked the crash state; hiding is ours.
        FinishHidingForCrashIfDue(this);
        while (!shuttingDown && PumpMessage()) {
        }
        // The cursor thread draws onto the screen between frames; only this thread
        // may show what it drew.
        DDInterface::PresentPending();
        PlayDemoEvents();
        if (!HandleQueuedMessages())
            mainLoopState = kStateUpdate;
        return true;
    }

    if (steppingMode == 0) {
        int before = updateCount;
        AdvanceFrame(true);
        updated = updateCount != before;
        return true;
    }
    if (steppingMode == 1) {
        steppingMode = 2;
        UpdateIfReady();
        UpdateWithFraction(1.0f);
        RedrawIfDue();
    } else {
        Sleep(static_cast<uint32_t>(frameTime));
        mainLoopState = kStateDone;
    }
    return true;
}

uint32_t TamoAppBase::ResetFrameTimer() {
    timeAccumulator = 0.0;
    lastAccumulationTime = TickCount();
    return lastAccumulationTime;
}

void TamoAppBase::AccumulateFrameTime() {
    uint32_t now = TickCount();
    if (lastAccumulationTime == 0) {
        lastAccumulationTime = now;
        return;
    }
    int elapsed = static_cast<int32_t>(now - lastAccumulationTime);
    timeAccumulator = std::min(timeAccumulator + elapsed, kMaxBacklogMs);
    lastAccumulationTime = now;
    if (holdOffTime > 0)
        holdOffTime = std::max(holdOffTime - elapsed, 0);
}

bool TamoAppBase::AdvanceFrame(bool allowSleep) {
    if (shutdownRequested)
        Shutdown();

    bool vsyncTiming = !demoPlaying && smoothVSyncTiming && !redrawPending &&
                       !smoothTimingDisabled &&
                       (!actuallyWindowed || (waitForVSync && !sleepFramePacing));

    double msPerUpdate;
    double fractionStep;
    if (smoothVSyncTiming) {
        msPerUpdate = 1000.0 / refreshRate / updateRateMultiplier;
        fractionStep = static_cast<float>(1000.0 / (frameTime * refreshRate));
    } else {
        msPerUpdate = frameTime / updateRateMultiplier;
        fractionStep = 1.0;
    }

    // Fast-forward of a demo to its jump target or its end.
    if (demoPlaying && (updateCount < demoJumpTarget || demoFastForwardToEnd)) {
        if (!mutedForFastForward && !demoStepping) {
            mutedForFastForward = true;
            Mute(true);
        }
        if (lastFastForwardRedrawTick == 0)
            lastFastForwardRedrawTick = TickCount();
        while (updateCount < demoJumpTarget || demoFastForwardToEnd) {
            ResetFrameTimer();
            int before = updateCount;
            if (UpdateIfReady()) {
                fractionAccumulator += fractionStep - 1.0;
                DeletePendingObjects();
                while (fractionAccumulator >= 1.0) {
                    PlayDemoEvents();
                    if (!UpdateIfReady())
                        break;
                    DeletePendingObjects();
                    fractionAccumulator -= 1.0;
                }
                UpdateWithFraction(static_cast<float>(fractionStep));
                DeletePendingObjects();
            }
            if (updateCount == before) {
                // Held up by an event still to be replayed, or by the loading thread.
                mainLoopState = kStateDone;
                return true;
            }
            if (TickCount() - lastFastForwardRedrawTick >= 1000 || demoStepping) {
                demoStepping = false;
                lastFastForwardRedrawTick = TickCount();
                RedrawIfDue();
                return true;
            }
        }
        if (mutedForFastForward) {
            mutedForFastForward = false;
            if (soundManager != nullptr)
                soundManager->StopAllInstances();
            Unmute(true);
        }
    }

    if (demoPaused || !(updateRateMultiplier > 0.0)) {
        // Nothing is updated or drawn, but the step ends as a draw step does: the next
        // one handles the window's messages (the key that resumes, a close) after a
        // sleep of one frame time.
        mainLoopState = kStateDone;
        if (!allowSleep)
            return false;
        ++sleepCount;
        Sleep(static_cast<uint32_t>(frameTime));
        DeletePendingObjects();
        return true;
    }

    uint32_t now = TickCount();
    int slept = 0;
    if (!vsyncTiming)
        AccumulateFrameTime();

    bool draw = false;
    if (mainLoopState == kStateUpdate) {
        ++updatesSinceDraw;
        if (updatesSinceDraw >= static_cast<int>(std::ceil(10.0 * updateRateMultiplier)) &&
            loadingHandedOver) {
            // After loading, a draw comes at least every ten updates.
            draw = true;
        } else {
            bool due = true;
            if (!vsyncTiming)
                due = timeAccumulator >= msPerUpdate;
            else if (updateRanSinceDraw)
                due = timeAccumulator >= std::trunc(0.75 * msPerUpdate);
            if (!due) {
                draw = true;
            } else {
                if (!demoPlaying && updateRateMultiplier == 1.0) {
                    int period = (frameTime + 999) / frameTime;
                    if (++vsyncUpdatesInWindow >= period) {
                        if (now - vsyncWindowStart <= 800) {
                            if (++vsyncFastWindows >= 3)
                                smoothTimingDisabled = true;
                        } else {
                            vsyncFastWindows = 0;
                        }
                        vsyncWindowStart = now;
                        vsyncUpdatesInWindow = 0;
                    }
                }
                if (UpdateIfReady())
                    mainLoopState = kStateFinishUpdate;
                else if (demoPlaying)
                    mainLoopState = kStateDone;  // back to the events that hold it up
                updateRanSinceDraw = true;
            }
        }
    } else if (mainLoopState == kStateFinishUpdate) {
        mainLoopState = kStateDone;
        fractionAccumulator += fractionStep - 1.0;
        DeletePendingObjects();
        while (fractionAccumulator >= 1.0) {
            PlayDemoEvents();
            ++updatesSinceDraw;
            if (!UpdateIfReady())
                break;
            DeletePendingObjects();
            fractionAccumulator -= 1.0;
        }
        UpdateWithFraction(static_cast<float>(fractionStep));
        DeletePendingObjects();
        timeAccumulator -= msPerUpdate;
        if (vsyncTiming)
            timeAccumulator = std::max(timeAccumulator - static_cast<double>(0.2f), 0.0);
        if (holdOffTime > 0)
            timeAccumulator = 0.0;
    } else {
        draw = true;
    }

    if (draw) {
        mainLoopState = kStateDone;
        updatesSinceDraw = 0;
        if (updateRanSinceDraw) {
            RedrawIfDue();
        } else {
            int wait = static_cast<int>(msPerUpdate - timeAccumulator);
            if (wait > 0) {
                if (!allowSleep)
                    return false;
                ++sleepCount;
                Sleep(static_cast<uint32_t>(wait));
                slept = wait;
            }
        }
    }

    if (loadingInProgress) {
        // Twice the time the main thread worked is left to the loading thread.
        int worked = static_cast<int32_t>(TickCount() - now) - slept;
        int extra = std::min(2 * worked - slept, 250);
        if (extra >= 0) {
            if (!allowSleep)
                return false;
            LeaveTimeToLoadingThread(extra);
        }
    }

    DeletePendingObjects();
    return true;
}

bool TamoAppBase::UpdateIfReady() {
    if (screenSaverPaused)
        return false;

    auto handOver = [this] {
        Platform::SetCurrentThreadPriority(Platform::ThreadPriority::Normal);
        // Recorded first, so that it comes before whatever the hooks record.
        if (demoRecording)
            RecordDemoCommand(DEMO_LOADING_COMPLETE);
        ResourcesLoadedEarly();
        loadingHandedOver = true;
        loadingInProgress = false;
        ResourcesLoaded();
    };

    if (demoPlaying) {
        // The events of this update count come before it, and the hand-over happens
        // where the recording says it did, however fast the loading thread is now.
        bool replayed = PlayDemoEvents();
        // A replayed close ends the run where the recorded one ended.
        if (shuttingDown)
            return false;
        // A nested loop looks for its answer after each replayed event, before any
        // update: the live run had closed the dialog before the next one.
        if (replayed && nestingDepth > 1)
            return false;
        // The end of the recording is as far as fast-forward goes.
        if (demoFastForwardToEnd && updateCount >= demoLengthUpdates)
            demoFastForwardToEnd = false;
        if (loadingFinished && !loadingHandedOver && loadingCompleteReplayed)
            handOver();
        if (loadingHandedOver != loadingCompleteReplayed) {
            WaitForDemoRequest();
            return false;
        }
        if (DemoEventDueNow())
            return false;
    } else if (loadingFinished && !loadingHandedOver) {
        handOver();
    }

    StepUpdate();
    return true;
}

void TamoAppBase::StepUpdate() {
    ++updateCount;
    if (!minimised && widgetManager != nullptr)
        widgetManager->UpdateWidgets();
    if (musicInterface != nullptr)
        musicInterface->UpdateFades();
    PurgeUnusedSharedImages();
}

void TamoAppBase::UpdateWithFraction(float fraction) {
    if (smoothVSyncTiming && !minimised && widgetManager != nullptr)
        widgetManager->UpdateWidgetsWithFraction(fraction);
}

bool TamoAppBase::RedrawIfDue() {
    if (presentFailing) {
        Repaint(nullptr);
        updateRanSinceDraw = false;
        redrawPending = true;
        return false;
    }

    // The debug overlays need fonts and images, which do not exist yet; nothing
    // turns them on.

    uint32_t now = TickCount();
    if (now - lastRedrawSaverPoll > 1000) {
        lastRedrawSaverPoll = now;
        PollScreenSaverActive(now);
    }

    auto refuse = [this] {
        updateRanSinceDraw = false;
        redrawPending = true;
        return false;
    };
    if (screenSaverPaused)
        return refuse();

    drawingInProgress = true;
    bool drew = widgetManager->DrawDirtyWidgets();
    drawingInProgress = false;

    if (!(drew || now - lastPresentTime >= 1000 || forcePresent))
        return refuse();
    if (TickBefore(now, nextPresentAllowedTime))
        return refuse();

    ++drawCount;
    redrawPending = false;
    drawTimeTotal += static_cast<int>(TickCount() - now);

    if (waitForVSync && actuallyWindowed && sleepFramePacing && display != nullptr) {
        uint32_t sincePresent = TickCount() - lastPresentTime;
        if (sincePresent < display->millisecondsPerFrame)
            Sleep(display->millisecondsPerFrame - sincePresent);
    }

    uint32_t presentStart = TickCount();
    lastPresentTime = presentStart;
    Repaint(nullptr);
    AccumulateFrameTime();
    lastPresentDuration = static_cast<int>(TickCount() - presentStart);

    uint32_t current = TickCount();
    if (loadingThreadStarted && !loadingFinished) {
        // While loading, presents are spaced so that the loading thread keeps most
        // of the time.
        uint32_t took = current - now;
        uint32_t next = nextPresentAllowedTime + std::max<uint32_t>(took, 15) + 35;
        nextPresentAllowedTime = TickBefore(next, current) ? current : next;
    } else {
        nextPresentAllowedTime = current;
    }

    updateRanSinceDraw = false;
    forcePresent = false;
    return true;
}

void TamoAppBase::Repaint(const Rect* rectangle) {
    if (drawingInProgress || shuttingDown || screenSaverPaused || display == nullptr)
        return;
    // The presentation path depends on these; they change while the program runs.
    display->systemPopupShowing = systemPopupShowing;
    display->waitForVSync = waitForVSync;
    display->sleepPacing = sleepFramePacing;
    if (display->PresentFrame(rectangle)) {
        if (presentFailing) {
            presentFailing = false;
            lastPresentRetry = 0;
        }
        return;
    }

    display->renderTargetFailed = false;
    presentFailing = true;
    Placement placement = GetWindowPlacement(mainWindow);
    uint32_t now = TickCount();
    bool mayRecover = active || (now - lastPresentRetry > 1000 && actuallyWindowed);
    bool isMinimised = placement.showCommand == SW_SHOWMINIMIZED || minimised;
    if (!mayRecover || isMinimised)
        return;

    lastPresentRetry = now;
    widgetManager->SetDestinationImage(nullptr);
    IntRect maximised = GetMaximizedClientArea();
    if ((width >= maximised.Width() || height >= maximised.Height()) && windowed) {
        if (windowedModeUnavailable) {
            ShowErrorBox(LookupText("PLEASE_SET_COLOR_DEPTH",
                                    "Please set your desktop color depth to 16 bit."));
            Shutdown();
        } else {
            fullScreenForced = true;
            ChangeWindowedMode(false);
        }
        return;
    }
    DisplayResult result = InitDisplay();
    if (windowed && result == RESULT_INVALID_COLORDEPTH) {
        if (active) {
            ChangeWindowedMode(false);
            fullScreenForced = true;
        }
    } else if (result == RESULT_3D_FAIL) {
        SetHardwareAcceleration(false, true);
    } else if (result == RESULT_OK) {
        RebuildAllImages();
        widgetManager->SetDestinationImage(display->ScreenImage());
        widgetManager->InvalidateTree();
    }
}

void TamoAppBase::ScheduleDeletion(DeletableObject* object) {
    pendingDeletions.push_back(PendingDeletion{nestingDepth, object});
}

void TamoAppBase::DeletePendingObjects() {
    // By index: a deleted object may schedule more, which lands at the end of the
    // list and is handled in this same walk when its depth qualifies.
    std::size_t i = 0;
    while (i < pendingDeletions.size()) {
        if (pendingDeletions[i].depth >= nestingDepth) {
            DeletableObject* object = pendingDeletions[i].object;
            pendingDeletions.erase(pendingDeletions.begin() + static_cast<std::ptrdiff_t>(i));
            delete object;
        } else {
            ++i;
        }
    }
}

}  // namespace Tamo
