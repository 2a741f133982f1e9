// The main loop: fixed update steps of accumulated real time, drawing when less
// than a step is due, sleeping for the rest, and the presents that bring a frame to
// the screen. Modal loops run the same step function nested; objects that a nested
// loop may still use wait in the deferred-deletion list.
#include <algorithm>
#include <cmath>

#include "framework/app/TamoAppBase.h"

#include "framework/app/CrashHosting.h"
#include "framework/app/DebugOverlays.h"
#include "framework/graphics/display/DDImage.h"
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
    DebugPrint("Sleep Count   = %d\r\n", frameTiming.sleepCount);
    DebugPrint("Update Count  = %d\r\n", updateCount);
    DebugPrint("Draw Count    = %d\r\n", frameTiming.drawCount.load());
    DebugPrint("Draw Time     = %d\r\n", frameTiming.drawTimeTotal);
    DebugPrint("Screen Blt    = %d\r\n", frameTiming.lastPresentDuration);
    if (frameTiming.drawTimeTotal + frameTiming.lastPresentDuration > 0)
        DebugPrint("Avg FPS       = %d\r\n",
                   frameTiming.drawCount.load() * 1000 /
                       (frameTiming.drawTimeTotal + frameTiming.lastPresentDuration));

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
    if (frameTiming.mainLoopState == MainLoopState::Done)
        frameTiming.mainLoopState = MainLoopState::Messages;

    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(nestingDepth);

    if (frameTiming.mainLoopState == MainLoopState::Messages) {
        // A fault on another thread marked the crash state; hiding is ours.
        FinishHidingForCrashIfDue(this);
        while (!shuttingDown && PumpMessage()) {
        }
        // The cursor thread draws onto the screen between frames; only this thread
        // may show what it drew.
        DDInterface::PresentPending();
        PlayDemoEvents();
        if (!HandleQueuedMessages())
            frameTiming.mainLoopState = MainLoopState::Update;
        return true;
    }

    if (frameTiming.steppingMode == 0) {
        int before = updateCount;
        AdvanceFrame(true);
        updated = updateCount != before;
        return true;
    }
    if (frameTiming.steppingMode == 1) {
        frameTiming.steppingMode = 2;
        UpdateIfReady();
        UpdateWithFraction(1.0f);
        RedrawIfDue();
    } else {
        Sleep(static_cast<uint32_t>(frameTime));
        frameTiming.mainLoopState = MainLoopState::Done;
    }
    return true;
}

uint32_t TamoAppBase::ResetFrameTimer() {
    frameTiming.timeAccumulator = 0.0;
    frameTiming.lastAccumulationTime = TickCount();
    return frameTiming.lastAccumulationTime;
}

void TamoAppBase::AccumulateFrameTime() {
    uint32_t now = TickCount();
    if (frameTiming.lastAccumulationTime == 0) {
        frameTiming.lastAccumulationTime = now;
        return;
    }
    int elapsed = static_cast<int32_t>(now - frameTiming.lastAccumulationTime);
    frameTiming.timeAccumulator = std::min(frameTiming.timeAccumulator + elapsed, kMaxBacklogMs);
    frameTiming.lastAccumulationTime = now;
    if (frameTiming.holdOffTime > 0)
        frameTiming.holdOffTime = std::max(frameTiming.holdOffTime - elapsed, 0);
}

bool TamoAppBase::AdvanceFrame(bool allowSleep) {
    if (shutdownRequested)
        Shutdown();

    bool vsyncTiming = !demoPlaying && smoothVSyncTiming && !frameTiming.redrawPending &&
                       !frameTiming.smoothTimingDisabled &&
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
    if (demoPlaying && (updateCount < demoReplay.jumpTarget || demoReplay.fastForwardToEnd)) {
        if (!demoReplay.mutedForFastForward && !demoReplay.stepping) {
            demoReplay.mutedForFastForward = true;
            Mute(true);
        }
        if (demoReplay.lastFastForwardRedrawTick == 0)
            demoReplay.lastFastForwardRedrawTick = TickCount();
        while (updateCount < demoReplay.jumpTarget || demoReplay.fastForwardToEnd) {
            ResetFrameTimer();
            int before = updateCount;
            if (UpdateIfReady())
                FinishFractionalUpdate(fractionStep, false);
            if (updateCount == before) {
                // Held up by an event still to be replayed, or by the loading thread.
                frameTiming.mainLoopState = MainLoopState::Done;
                return true;
            }
            if (TickCount() - demoReplay.lastFastForwardRedrawTick >= 1000 || demoReplay.stepping) {
                demoReplay.stepping = false;
                demoReplay.lastFastForwardRedrawTick = TickCount();
                RedrawIfDue();
                return true;
            }
        }
        if (demoReplay.mutedForFastForward) {
            demoReplay.mutedForFastForward = false;
            if (soundManager != nullptr)
                soundManager->StopAllInstances();
            Unmute(true);
        }
    }

    if (demoReplay.paused || !(updateRateMultiplier > 0.0)) {
        // Nothing is updated or drawn, but the step ends as a draw step does: the next
        // one handles the window's messages (the key that resumes, a close) after a
        // sleep of one frame time.
        frameTiming.mainLoopState = MainLoopState::Done;
        if (!allowSleep)
            return false;
        ++frameTiming.sleepCount;
        Sleep(static_cast<uint32_t>(frameTime));
        DeletePendingObjects();
        return true;
    }

    uint32_t now = TickCount();
    int slept = 0;
    if (!vsyncTiming)
        AccumulateFrameTime();

    bool draw = false;
    if (frameTiming.mainLoopState == MainLoopState::Update) {
        ++frameTiming.updatesSinceDraw;
        if (frameTiming.updatesSinceDraw >=
                static_cast<int>(std::ceil(10.0 * updateRateMultiplier)) &&
            loadingHandedOver) {
            // After loading, a draw comes at least every ten updates.
            draw = true;
        } else {
            bool due = true;
            if (!vsyncTiming)
                due = frameTiming.timeAccumulator >= msPerUpdate;
            else if (frameTiming.updateRanSinceDraw)
                due = frameTiming.timeAccumulator >= std::trunc(0.75 * msPerUpdate);
            if (!due) {
                draw = true;
            } else {
                if (!demoPlaying && updateRateMultiplier == 1.0) {
                    int period = (frameTime + 999) / frameTime;
                    if (++frameTiming.vsyncUpdatesInWindow >= period) {
                        if (now - frameTiming.vsyncWindowStart <= 800) {
                            if (++frameTiming.vsyncFastWindows >= 3)
                                frameTiming.smoothTimingDisabled = true;
                        } else {
                            frameTiming.vsyncFastWindows = 0;
                        }
                        frameTiming.vsyncWindowStart = now;
                        frameTiming.vsyncUpdatesInWindow = 0;
                    }
                }
                if (UpdateIfReady())
                    frameTiming.mainLoopState = MainLoopState::FinishUpdate;
                else if (demoPlaying)
                    frameTiming.mainLoopState =
                        MainLoopState::Done;  // back to the events that hold it up
                frameTiming.updateRanSinceDraw = true;
            }
        }
    } else if (frameTiming.mainLoopState == MainLoopState::FinishUpdate) {
        frameTiming.mainLoopState = MainLoopState::Done;
        FinishFractionalUpdate(fractionStep, true);
        frameTiming.timeAccumulator -= msPerUpdate;
        if (vsyncTiming)
            frameTiming.timeAccumulator =
                std::max(frameTiming.timeAccumulator - static_cast<double>(0.2f), 0.0);
        if (frameTiming.holdOffTime > 0)
            frameTiming.timeAccumulator = 0.0;
    } else {
        draw = true;
    }

    if (draw) {
        frameTiming.mainLoopState = MainLoopState::Done;
        frameTiming.updatesSinceDraw = 0;
        if (frameTiming.updateRanSinceDraw) {
            RedrawIfDue();
        } else {
            int wait = static_cast<int>(msPerUpdate - frameTiming.timeAccumulator);
            if (wait > 0) {
                if (!allowSleep)
                    return false;
                ++frameTiming.sleepCount;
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

void TamoAppBase::FinishFractionalUpdate(double fractionStep, bool countTowardsDraw) {
    frameTiming.fractionAccumulator += fractionStep - 1.0;
    DeletePendingObjects();
    while (frameTiming.fractionAccumulator >= 1.0) {
        PlayDemoEvents();
        if (countTowardsDraw)
            ++frameTiming.updatesSinceDraw;
        if (!UpdateIfReady())
            break;
        DeletePendingObjects();
        frameTiming.fractionAccumulator -= 1.0;
    }
    UpdateWithFraction(static_cast<float>(fractionStep));
    DeletePendingObjects();
}

bool TamoAppBase::UpdateIfReady() {
    if (screenSaver.paused)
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
        if (demoReplay.fastForwardToEnd && updateCount >= demoReplay.lengthUpdates)
            demoReplay.fastForwardToEnd = false;
        if (loadingFinished && !loadingHandedOver && demoReplay.loadingCompleteReplayed)
            handOver();
        if (loadingHandedOver != demoReplay.loadingCompleteReplayed) {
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

void TamoAppBase::PassOverRedraw() {
    frameTiming.updateRanSinceDraw = false;
}

bool TamoAppBase::RedrawIfDue() {
    if (frameTiming.presentFailing) {
        Repaint(nullptr);
        frameTiming.updateRanSinceDraw = false;
        frameTiming.redrawPending = true;
        return false;
    }

    const bool showOverlays = debugOverlayShown && display != nullptr;
    if (showOverlays) {
        if (debugOverlays == nullptr)
            debugOverlays = std::make_unique<DebugOverlays>();
        if (overlayKind == 0)
            debugOverlays->RenewFrameRate(display.get());
        else if (overlayKind == 1)
            debugOverlays->RenewMousePosition(display.get(), widgetManager->mouseX,
                                              widgetManager->mouseY);
        if (demoPlaying)
            debugOverlays->RenewDemoTime(display.get(), DemoTimeLeftText(updateCount),
                                         updateRateMultiplier, TickCount());
        // The boxes go over the frame after the pass: the widgets that ask are drawn
        // under them, even where they would paint the frame on screen again.
        widgetManager->ForgetRestingFrame();
    }

    uint32_t now = TickCount();
    if (now - frameTiming.lastRedrawSaverPoll > 1000) {
        frameTiming.lastRedrawSaverPoll = now;
        PollScreenSaverActive(now);
    }

    auto refuse = [this] {
        frameTiming.updateRanSinceDraw = false;
        frameTiming.redrawPending = true;
        return false;
    };
    if (screenSaver.paused)
        return refuse();

    frameTiming.drawingInProgress = true;
    bool drew = widgetManager->DrawDirtyWidgets();
    frameTiming.drawingInProgress = false;
    if (drew && widgetManager->PassDrewWhole()) {
        presentWhole = true;
    } else if (drew) {
        for (const Rect& area : widgetManager->PassDrawnAreas())
            presentAreas.emplace_back(area.x - widgetManager->sourceRect.x,
                                      area.y - widgetManager->sourceRect.y, area.width,
                                      area.height);
        // Presents held back for long gather too many: the frame goes whole.
        if (presentAreas.size() > 4 * WidgetManager::kMaxDirtyAreas)
            presentWhole = true;
    }

    if (!(drew || now - frameTiming.lastPresentTime >= 1000 || frameTiming.forcePresent))
        return refuse();
    if (TickBefore(now, frameTiming.nextPresentAllowedTime))
        return refuse();

    ++frameTiming.drawCount;
    frameTiming.redrawPending = false;
    frameTiming.drawTimeTotal += static_cast<int>(TickCount() - now);

    if (showOverlays && display->ScreenImage() != nullptr) {
        std::vector<Rect> boxes;
        debugOverlays->DrawOnto(display->ScreenImage(), width, height, demoPlaying, boxes);
        // A present of the drawn areas alone would leave the boxes out.
        if (!presentWhole && !presentAreas.empty())
            presentAreas.insert(presentAreas.end(), boxes.begin(), boxes.end());
    }

    if (waitForVSync && actuallyWindowed && sleepFramePacing && display != nullptr) {
        uint32_t sincePresent = TickCount() - frameTiming.lastPresentTime;
        if (sincePresent < display->millisecondsPerFrame)
            Sleep(display->millisecondsPerFrame - sincePresent);
    }

    uint32_t presentStart = TickCount();
    frameTiming.lastPresentTime = presentStart;
    if (!presentWhole && !presentAreas.empty()) {
        repaintAreas = &presentAreas;
    } else if (display != nullptr && (!display->windowed || presentWhole)) {
        // A whole frame goes the way of a frame's areas: only what differs from the
        // frame shown reaches the screen, and full screen the flip chain's back
        // buffer (the desktop's size) is never drawn into. In a window a frame drawn
        // again the same (a screen that repaints at every step) thus sends nothing;
        // the present due without a drawing there still sends the whole frame.
        presentAreas.assign(1, Rect(0, 0, display->drawWidth, display->drawHeight));
        repaintAreas = &presentAreas;
    }
    Repaint(nullptr);
    repaintAreas = nullptr;
    presentWhole = false;
    presentAreas.clear();
    AccumulateFrameTime();
    frameTiming.lastPresentDuration = static_cast<int>(TickCount() - presentStart);
    if (fullScreenToSettle) {
        // What settling costs the window system comes after the first frame is up.
        fullScreenToSettle = false;
        SettleFullScreen(mainWindow);
    }

    uint32_t current = TickCount();
    if (loadingThreadStarted && !loadingFinished) {
        // While loading, presents are spaced so that the loading thread keeps most
        // of the time.
        uint32_t took = current - now;
        uint32_t next = frameTiming.nextPresentAllowedTime + std::max<uint32_t>(took, 15) + 35;
        frameTiming.nextPresentAllowedTime = TickBefore(next, current) ? current : next;
    } else {
        frameTiming.nextPresentAllowedTime = current;
    }

    frameTiming.updateRanSinceDraw = false;
    frameTiming.forcePresent = false;
    return true;
}

void TamoAppBase::Repaint(const Rect* rectangle) {
    if (frameTiming.drawingInProgress || shuttingDown || screenSaver.paused || display == nullptr)
        return;
    // The presentation path depends on these; they change while the program runs.
    display->systemPopupShowing = systemPopupShowing;
    display->waitForVSync = waitForVSync;
    display->sleepPacing = sleepFramePacing;
    const bool shown = repaintAreas != nullptr ? display->PresentFrameAreas(*repaintAreas)
                       : rectangle != nullptr  ? display->PresentFrame(rectangle)
                                               : display->PresentWholeFrame();
    if (shown) {
        if (frameTiming.presentFailing) {
            frameTiming.presentFailing = false;
            frameTiming.lastPresentRetry = 0;
        }
        return;
    }

    display->renderTargetFailed = false;
    frameTiming.presentFailing = true;
    Placement placement = GetWindowPlacement(mainWindow);
    uint32_t now = TickCount();
    bool mayRecover = active || (now - frameTiming.lastPresentRetry > 1000 && actuallyWindowed);
    bool isMinimised = placement.showCommand == SW_SHOWMINIMIZED || minimised;
    if (!mayRecover || isMinimised)
        return;

    frameTiming.lastPresentRetry = now;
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
