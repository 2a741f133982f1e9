// The main loop's cadence: how many updates a stretch of time buys, when frames are
// drawn and presented, how presents are spaced while loading, deferred deletion
// across nested loops, and a whole Run from start to close.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/display/DisplayTesting.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/framework/app/FrameTimingSeam.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

using namespace Platform::Window;
using Platform::Clock::Sleep;
using Platform::Clock::TickCount;

class LoopApp : public TamoAppBase {
public:
    std::vector<int> redrawAtUpdate;
    std::vector<std::string> calls;
    std::vector<int> depthAtUpdate;
    uint32_t repaintTakes = 0;
    int closeAfterUpdates = -1;
    bool closePosted = false;
    int closedAtUpdate = 0;
    // Every due redraw passes without drawing.
    bool passOverRedraws = false;

    LoopApp() {
        productName = "LoopTest";
        registryKeyName = "Tamo Tests\\Loop";
    }
    bool ChangeToWorkingFolder(const std::string&) override { return true; }
    bool RedrawIfDue() override {
        redrawAtUpdate.push_back(updateCount);
        if (passOverRedraws) {
            PassOverRedraw();
            return false;
        }
        return TamoAppBase::RedrawIfDue();
    }
    void Repaint(const Rect* rectangle) override {
        if (repaintTakes > 0)
            Sleep(repaintTakes);
        TamoAppBase::Repaint(rectangle);
    }
    void StepUpdate() override {
        TamoAppBase::StepUpdate();
        depthAtUpdate.push_back(nestingDepth);
        // The close comes once loading is over, whenever the loading thread gets
        // there in real time.
        bool loaded = loadingHandedOver || !autoStartLoading;
        if (!closePosted && closeAfterUpdates >= 0 && updateCount >= closeAfterUpdates && loaded) {
            closePosted = true;
            closedAtUpdate = updateCount;
            PostMessage(mainWindow, WM_CLOSE, 0, 0);
        }
    }
    void LoadResources() override { calls.push_back("LoadResources"); }
    void ResourcesLoadedEarly() override { calls.push_back("ResourcesLoadedEarly"); }
    void ResourcesLoaded() override { calls.push_back("ResourcesLoaded"); }
    void MainLoopFinished() override { calls.push_back("MainLoopFinished"); }
    void SaveSettings() override {
        calls.push_back("SaveSettings");
        TamoAppBase::SaveSettings();
    }
};

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Clock::SetVirtual(true);
        Platform::Clock::SetMainThread();
        Platform::SetDebugCapture([this](std::string_view text) { debugText += text; });
        ASSERT_TRUE(Initialize(Backend::Headless));
        app = std::make_unique<LoopApp>();
        app->Initialize();
        ASSERT_TRUE(app->initialized);
    }
    void TearDown() override {
        app.reset();
        Platform::Window::Shutdown();
        Platform::SetDebugCapture(nullptr);
    }

    // Runs update passes from the update state, as the loop does between two
    // message steps, until a pass reaches the draw step or wants to sleep.
    void RunUntilDraw(int maxPasses = 200) {
        TimingOf(*app).mainLoopState = MainLoopState::Update;
        for (int i = 0; i < maxPasses; ++i) {
            if (TimingOf(*app).mainLoopState == MainLoopState::Done) {
                if (!app->redrawAtUpdate.empty())
                    return;
                TimingOf(*app).mainLoopState = MainLoopState::Update;
            }
            if (!app->AdvanceFrame(false))
                return;
        }
    }

    TamoTest::TempHome home;
    std::string debugText;
    std::unique_ptr<LoopApp> app;
};

TEST_F(MainLoopTest, AccumulatedTimeBuysFixedStepsBeforeTheNextDraw) {
    struct Case {
        const char* name;
        double backlogMs;  // time passed since the last accumulation
        double multiplier;
        bool loadingHandedOver;
        int updates;
        bool drew;
        double leftMs;
    };
    const Case cases[] = {
        {"35 ms at 10 ms steps", 35, 1.0, true, 3, true, 5},
        {"a stall is cut to 200 ms while loading", 1000, 1.0, false, 20, true, 0},
        // The tenth pass since the draw goes to the draw step instead of updating.
        {"after loading a draw comes within 10 updates", 1000, 1.0, true, 9, true, 110},
        {"double rate: 5 ms steps, within 20 before a draw", 1000, 2.0, true, 19, true, 105},
        {"double rate while loading", 1000, 2.0, false, 40, true, 0},
        {"rate 0 updates and draws nothing", 1000, 0.0, true, 0, false, 0},
        {"less than a step: straight to the draw", 9, 1.0, true, 0, true, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->redrawAtUpdate.clear();
        app->updateCount = 0;
        TimingOf(*app).updatesSinceDraw = 0;
        TimingOf(*app).updateRanSinceDraw = true;
        TimingOf(*app).timeAccumulator = 0.0;
        TimingOf(*app).lastAccumulationTime = TickCount() - static_cast<uint32_t>(c.backlogMs);
        app->updateRateMultiplier = c.multiplier;
        app->loadingFinished = c.loadingHandedOver;
        app->loadingHandedOver = c.loadingHandedOver;
        app->loadingInProgress = false;
        RunUntilDraw();
        EXPECT_EQ(app->updateCount, c.updates);
        EXPECT_EQ(!app->redrawAtUpdate.empty(), c.drew);
        if (c.multiplier > 0) {
            EXPECT_DOUBLE_EQ(TimingOf(*app).timeAccumulator, c.leftMs);
        }
    }
}

// A run that draws only now and then passes over a due redraw: the loop then waits
// for the next update, as after a draw, instead of asking again at once.
TEST_F(MainLoopTest, APassedOverRedrawWaitsForTheNextUpdate) {
    app->passOverRedraws = true;
    app->loadingFinished = true;
    app->loadingHandedOver = true;
    app->loadingInProgress = false;
    TimingOf(*app).updateRanSinceDraw = true;
    TimingOf(*app).timeAccumulator = 0.0;
    TimingOf(*app).lastAccumulationTime = TickCount();
    const int drawsBefore = TimingOf(*app).drawCount;
    const int updatesBefore = app->updateCount;
    for (int pass = 0; pass < 100; ++pass) {
        if (TimingOf(*app).mainLoopState == MainLoopState::Done)
            TimingOf(*app).mainLoopState = MainLoopState::Update;
        app->AdvanceFrame(true);
    }
    const std::vector<int>& asked = app->redrawAtUpdate;
    EXPECT_GT(app->updateCount, updatesBefore + 5);
    EXPECT_FALSE(asked.empty());
    EXPECT_EQ(std::adjacent_find(asked.begin(), asked.end()), asked.end())
        << "asked twice after one update";
    EXPECT_EQ(TimingOf(*app).drawCount, drawsBefore);
}

TEST_F(MainLoopTest, WithNothingToDoThePassSleepsTheRestOfTheStep) {
    TimingOf(*app).mainLoopState = MainLoopState::Update;
    TimingOf(*app).updateRanSinceDraw = false;
    app->loadingInProgress = false;
    TimingOf(*app).timeAccumulator = 3.0;
    TimingOf(*app).lastAccumulationTime = TickCount();
    // Sleeping is refused when not allowed...
    EXPECT_FALSE(app->AdvanceFrame(false));
    EXPECT_EQ(TimingOf(*app).sleepCount, 0);
    // ...and otherwise takes 10 - 3 = 7 ms.
    TimingOf(*app).mainLoopState = MainLoopState::Update;
    uint32_t before = TickCount();
    EXPECT_TRUE(app->AdvanceFrame(true));
    EXPECT_EQ(TickCount() - before, 7u);
    EXPECT_EQ(TimingOf(*app).sleepCount, 1);
}

// Smooth timing at 40 Hz with 10 ms frames: each update is worth 2.5 fixed steps.
// The whole steps gathered run as extra updates when the update finishes, and
// each counts towards the draw that comes within ten.
TEST_F(MainLoopTest, AFractionStepAboveOneRunsTheGatheredWholeUpdates) {
    app->smoothVSyncTiming = true;
    app->refreshRate = 40;
    app->loadingFinished = true;
    app->loadingHandedOver = true;
    app->loadingInProgress = false;
    app->updateCount = 0;
    TimingOf(*app).updatesSinceDraw = 0;
    TimingOf(*app).timeAccumulator = 50.0;  // two steps of 25 ms
    TimingOf(*app).lastAccumulationTime = TickCount();
    const struct {
        int updates;
        int sinceDraw;
        double fractionLeft;
    } rounds[] = {{2, 2, 0.5}, {5, 5, 0.0}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.updates);
        TimingOf(*app).mainLoopState = MainLoopState::Update;
        ASSERT_TRUE(app->AdvanceFrame(false));
        ASSERT_EQ(TimingOf(*app).mainLoopState, MainLoopState::FinishUpdate);
        ASSERT_TRUE(app->AdvanceFrame(false));
        EXPECT_EQ(TimingOf(*app).mainLoopState, MainLoopState::Done);
        EXPECT_EQ(app->updateCount, round.updates);
        EXPECT_EQ(TimingOf(*app).updatesSinceDraw, round.sinceDraw);
        EXPECT_DOUBLE_EQ(TimingOf(*app).fractionAccumulator, round.fractionLeft);
    }
    EXPECT_DOUBLE_EQ(TimingOf(*app).timeAccumulator, 0.0);
}

TEST_F(MainLoopTest, WithoutDirtyWidgetsAFrameIsPresentedOncePerSecond) {
    struct Case {
        const char* name;
        uint32_t sinceLastPresent;
        bool force;
        int allowedInMs;  // next present allowed time relative to now
        bool presents;
    };
    const Case cases[] = {
        {"999 ms: not yet", 999, false, 0, false},
        {"1000 ms: presented", 1000, false, 0, true},
        {"a cursor change forces it", 0, true, 0, true},
        {"not before the allowed time", 5000, true, 1, false},
        {"allowed time just reached", 5000, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t now = TickCount();
        TimingOf(*app).lastPresentTime = now - c.sinceLastPresent;
        TimingOf(*app).nextPresentAllowedTime = now + static_cast<uint32_t>(c.allowedInMs);
        TimingOf(*app).forcePresent = c.force;
        TimingOf(*app).updateRanSinceDraw = true;
        int presentsBefore = Headless::LastFrame().presentCount;
        int drawsBefore = TimingOf(*app).drawCount;
        EXPECT_EQ(app->RedrawIfDue(), c.presents);
        EXPECT_EQ(Headless::LastFrame().presentCount - presentsBefore, c.presents ? 1 : 0);
        EXPECT_EQ(TimingOf(*app).drawCount - drawsBefore, c.presents ? 1 : 0);
        // Either way the update has been seen; a refusal leaves a redraw pending.
        EXPECT_FALSE(TimingOf(*app).updateRanSinceDraw);
        EXPECT_EQ(TimingOf(*app).redrawPending, !c.presents);
        if (c.presents) {
            EXPECT_FALSE(TimingOf(*app).forcePresent);
            EXPECT_EQ(TimingOf(*app).lastPresentTime, now);
        }
    }
    Headless::Frame frame = Headless::LastFrame();
    EXPECT_EQ(frame.width, 800);
    EXPECT_EQ(frame.height, 600);
}

// Full screen, a whole frame is presented as the frame's changed parts are: no
// flip (whose back buffer is the desktop's size), and only a frame that differs
// from the one shown goes to the window, but for a repaint the window asks for.
TEST_F(MainLoopTest, AFullScreenWholeFrameGoesToTheScreenWithoutAFlip) {
    app->ChangeWindowedMode(false);
    ASSERT_NE(app->display, nullptr);
    ASSERT_FALSE(app->display->windowed);
    const auto present = [&] {
        TimingOf(*app).forcePresent = true;
        TimingOf(*app).updateRanSinceDraw = true;
        TimingOf(*app).nextPresentAllowedTime = TickCount();
        return app->RedrawIfDue();
    };
    ASSERT_TRUE(present());
    Platform::Display::Testing::ResetCounters();
    ASSERT_TRUE(present());
    EXPECT_EQ(Platform::Display::Testing::GetCounters().flip, 0);
    EXPECT_EQ(Platform::Display::Testing::GetCounters().present, 0);  // nothing changed
    Graphics g(app->display->ScreenImage());
    g.SetColor(Color(250, 0, 0));
    g.FillRect(10, 10, 20, 20);
    ASSERT_TRUE(present());
    EXPECT_EQ(Platform::Display::Testing::GetCounters().flip, 0);
    EXPECT_EQ(Platform::Display::Testing::GetCounters().present, 1);
    const Headless::Frame frame = Headless::LastFrame();
    const Rect& shown = app->display->presentationRect;
    const int x = shown.x + 20 * shown.width / 800, y = shown.y + 20 * shown.height / 600;
    EXPECT_GE((frame.pixels[static_cast<size_t>(y) * frame.width + x] >> 16) & 0xFF, 249u);

    // A repaint the window asks for (it lost what it showed) sends the whole
    // frame though nothing changed, still without a flip.
    Platform::Display::Testing::ResetCounters();
    app->Repaint(nullptr);
    EXPECT_EQ(Platform::Display::Testing::GetCounters().flip, 0);
    EXPECT_EQ(Platform::Display::Testing::GetCounters().present, 1);
    EXPECT_GT(Headless::LastFrame().presentCount, frame.presentCount);
}

// In a window too, a widget drawn whole at every step sends only what differs from
// the frame shown: drawn again the same, nothing; a change, its part. The present
// due once a second without a drawing still sends the whole frame.
TEST_F(MainLoopTest, AWindowedFrameDrawnAgainTheSameSendsNothing) {
    ASSERT_NE(app->display, nullptr);
    ASSERT_TRUE(app->display->windowed);
    ASSERT_FALSE(app->display->IsScaled());
    struct Screen : Widget {
        Color color{0, 0, 200};
        void Draw(Graphics& g) override {
            g.SetColor(Color(20, 90, 20));
            g.FillRect(0, 0, width, height);
            g.SetColor(color);
            g.FillRect(300, 200, 40, 30);
        }
    } screen;
    screen.SetBounds(0, 0, 800, 600);
    app->widgetManager->AddChild(&screen);
    const auto redraw = [&](bool repaint) {
        if (repaint)
            screen.Invalidate();
        TimingOf(*app).updateRanSinceDraw = true;
        TimingOf(*app).nextPresentAllowedTime = TickCount();
        return app->RedrawIfDue();
    };
    ASSERT_TRUE(redraw(true));
    Platform::Display::Testing::ResetCounters();
    const int sent = Headless::LastFrame().presentCount;
    ASSERT_TRUE(redraw(true));
    EXPECT_EQ(Platform::Display::Testing::GetCounters().present, 0);
    EXPECT_EQ(Headless::LastFrame().presentCount, sent);

    screen.color = Color(250, 0, 0);
    ASSERT_TRUE(redraw(true));
    EXPECT_EQ(Platform::Display::Testing::GetCounters().present, 1);
    const Headless::Frame frame = Headless::LastFrame();
    const Rect& shown = app->display->presentationRect;
    auto red = [&](int x, int y) {
        return (frame.pixels[static_cast<size_t>(shown.y + y) * frame.width + shown.x + x] >> 16) &
               0xFF;
    };
    EXPECT_GE(red(310, 210), 249u);
    EXPECT_LE(red(10, 10), 30u);

    // Nothing drawn, a second on: the whole frame goes.
    Platform::Display::Testing::ResetCounters();
    TimingOf(*app).lastPresentTime = TickCount() - 1000;
    ASSERT_TRUE(redraw(false));
    EXPECT_EQ(Platform::Display::Testing::GetCounters().present, 1);
    EXPECT_GT(Headless::LastFrame().presentCount, frame.presentCount);
    app->widgetManager->RemoveChild(&screen);
}

// A screen that asks for a repaint at every step while it shows the same (it names
// its drawing's key) is neither drawn nor presented once at rest; the developer's
// corner boxes lie over the frame, so with them shown it is drawn at every redraw.
TEST_F(MainLoopTest, AScreenAtRestIsNeitherDrawnNorPresentedButUnderTheCornerBoxes) {
    ASSERT_NE(app->display, nullptr);
    struct Screen : Widget {
        int draws = 0;
        void Draw(Graphics& g) override {
            ++draws;
            g.SetColor(Color(20, 90, 20));
            g.FillRect(0, 0, width, height);
        }
    } screen;
    screen.SetBounds(0, 0, 800, 600);
    screen.paintsWholeRect = true;
    screen.drawingKey = [](std::string& key) {
        key = "still";
        return true;
    };
    app->widgetManager->AddChild(&screen);
    const auto redraw = [&] {
        screen.Invalidate();
        TimingOf(*app).updateRanSinceDraw = true;
        TimingOf(*app).nextPresentAllowedTime = TickCount();
        TimingOf(*app).lastPresentTime = TickCount();
        return app->RedrawIfDue();
    };
    ASSERT_TRUE(redraw());
    const int sent = Headless::LastFrame().presentCount;
    screen.draws = 0;
    EXPECT_FALSE(redraw());
    EXPECT_FALSE(redraw());
    EXPECT_EQ(screen.draws, 0);
    EXPECT_EQ(Headless::LastFrame().presentCount, sent);

    app->debugOverlayShown = true;
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(redraw());
        EXPECT_EQ(screen.draws, i);
    }
    app->debugOverlayShown = false;
    app->widgetManager->RemoveChild(&screen);
}

TEST_F(MainLoopTest, WhileLoadingPresentsAreSpacedBehindTheLoadingThread) {
    struct Case {
        const char* name;
        uint32_t repaintMs;
        int previousAllowance;  // relative to the start of the draw
        bool loading;
        int expectedAllowance;
    };
    const Case cases[] = {
        {"a 5 ms present moves it 15 + 35 ms on", 5, 0, true, 50},
        {"a slow present moves it by its time + 35", 20, 0, true, 55},
        {"an allowance left in the past becomes now", 5, -100, true, 5},
        {"partly in the past", 0, -30, true, 20},
        {"not loading: now", 5, 0, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->loadingThreadStarted = c.loading;
        app->loadingFinished = !c.loading;
        app->repaintTakes = c.repaintMs;
        uint32_t start = TickCount();
        TimingOf(*app).lastPresentTime = start - 2000;
        TimingOf(*app).nextPresentAllowedTime = start + static_cast<uint32_t>(c.previousAllowance);
        // Not an assertion: leaving early would keep the pretend loading thread
        // "started", and the destructor would wait for it for ever.
        EXPECT_TRUE(app->RedrawIfDue());
        EXPECT_EQ(static_cast<int32_t>(TimingOf(*app).nextPresentAllowedTime - start),
                  c.expectedAllowance);
        EXPECT_EQ(TimingOf(*app).lastPresentDuration, static_cast<int>(c.repaintMs));
    }
    // Nothing runs: the destructor must not wait for it.
    app->loadingThreadStarted = false;
    app->loadingFinished = true;
}

class Tracked : public DeletableObject {
public:
    Tracked(std::vector<std::string>& log, std::string name,
            TamoAppBase* scheduleOnDelete = nullptr)
        : log_(log), name_(std::move(name)), scheduleOnDelete_(scheduleOnDelete) {}
    ~Tracked() override {
        log_.push_back(name_);
        if (scheduleOnDelete_ != nullptr)
            scheduleOnDelete_->ScheduleDeletion(new Tracked(log_, name_ + "+child"));
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
    TamoAppBase* scheduleOnDelete_;
};

TEST_F(MainLoopTest, DeferredDeletionWaitsUntilTheLoopIsBackAtItsDepth) {
    std::vector<std::string> deleted;
    // The main loop's step (depth 1) closes a screen, then a modal loop (depth 2)
    // closes one of its own.
    app->nestingDepth = 1;
    app->ScheduleDeletion(new Tracked(deleted, "screen"));
    app->nestingDepth = 2;
    app->ScheduleDeletion(new Tracked(deleted, "dialog"));
    // The modal loop's pass deletes its own and leaves the main loop's.
    app->DeletePendingObjects();
    EXPECT_EQ(deleted, (std::vector<std::string>{"dialog"}));
    // Back in the main loop the screen goes.
    app->nestingDepth = 1;
    app->DeletePendingObjects();
    EXPECT_EQ(deleted, (std::vector<std::string>{"dialog", "screen"}));
    EXPECT_TRUE(app->pendingDeletions.empty());
}

TEST_F(MainLoopTest, DeletionsScheduledWhileDeletingAreHandledInTheSameWalk) {
    std::vector<std::string> deleted;
    app->nestingDepth = 1;
    app->ScheduleDeletion(new Tracked(deleted, "a", app.get()));
    app->nestingDepth = 0;
    app->ScheduleDeletion(new Tracked(deleted, "b"));
    app->nestingDepth = 1;
    app->ScheduleDeletion(new Tracked(deleted, "c", app.get()));
    app->DeletePendingObjects();
    // b (depth 0) stays; the children of a and c were scheduled at depth 1 and go at
    // once, after every entry ahead of them.
    EXPECT_EQ(deleted, (std::vector<std::string>{"a", "c", "a+child", "c+child"}));
    ASSERT_EQ(app->pendingDeletions.size(), 1u);
    // At depth 0 (after Run's loop) everything left goes.
    app->nestingDepth = 0;
    app->DeletePendingObjects();
    EXPECT_EQ(deleted.back(), "b");
}

TEST_F(MainLoopTest, EachQueuedMessageCostsOneStepAndUpdatesRunOneDeeper) {
    ShowWindow(app->mainWindow, SW_SHOW);
    // Drain what showing the window produced.
    bool updated = false;
    while (TimingOf(*app).mainLoopState == MainLoopState::Messages || !app->messageQueue.empty())
        app->StepMainLoop(updated);

    Headless::InjectKey(0x41, true);
    Headless::InjectKey(0x41, false);
    TimingOf(*app).mainLoopState = MainLoopState::Messages;
    ASSERT_TRUE(app->StepMainLoop(updated));
    std::size_t queued = app->messageQueue.size();
    ASSERT_GE(queued, 1u);  // the key-down was handled, the key-up waits
    EXPECT_EQ(TimingOf(*app).mainLoopState, MainLoopState::Messages);
    for (std::size_t i = 0; i < queued; ++i) {
        ASSERT_TRUE(app->StepMainLoop(updated));
        EXPECT_FALSE(updated);
    }
    EXPECT_TRUE(app->messageQueue.empty());
    EXPECT_EQ(TimingOf(*app).mainLoopState, MainLoopState::Update);

    // Updates happen inside a step, one level deep; the depth is 0 outside.
    TimingOf(*app).timeAccumulator = 50;
    TimingOf(*app).lastAccumulationTime = TickCount();
    ASSERT_TRUE(app->RunUntilUpdated());
    EXPECT_EQ(app->depthAtUpdate.back(), 1);
    EXPECT_EQ(app->nestingDepth, 0);

    // Leaving nested loops refuses every step.
    app->leaveNestedLoops = true;
    EXPECT_FALSE(app->StepMainLoop(updated));
    EXPECT_FALSE(app->RunUntilUpdated());
    app->leaveNestedLoops = false;
}

TEST_F(MainLoopTest, APausedPlaybackStillHandlesMessagesAndSleepsBetweenThem) {
    ShowWindow(app->mainWindow, SW_SHOW);
    bool updated = false;
    while (TimingOf(*app).mainLoopState == MainLoopState::Messages || !app->messageQueue.empty())
        app->StepMainLoop(updated);
    // A playback with nothing left to replay, paused by its 'P'.
    app->demoPlaying = true;
    app->demoReplay.paused = true;
    TimingOf(*app).mainLoopState = MainLoopState::Update;
    auto steps = [&](int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(app->StepMainLoop(updated));
    };

    int updates = app->updateCount;
    int sleeps = TimingOf(*app).sleepCount;
    uint32_t start = TickCount();
    steps(10);
    EXPECT_EQ(app->updateCount, updates);
    // Every other step is a pass that sleeps a frame time; the rest handle messages.
    EXPECT_EQ(TimingOf(*app).sleepCount - sleeps, 5);
    EXPECT_EQ(TickCount() - start, 5u * static_cast<uint32_t>(app->frameTime));

    // 'N' steps one update and stays paused; 'P' resumes.
    Headless::InjectText("N");
    steps(4);
    EXPECT_EQ(app->updateCount, updates + 1);
    EXPECT_TRUE(app->demoReplay.paused);
    Headless::InjectText("P");
    steps(2);
    EXPECT_FALSE(app->demoReplay.paused);
    app->demoPlaying = false;
}

TEST_F(MainLoopTest, RunLoadsHandsOverClosesAndReportsItsStatistics) {
    app->closeAfterUpdates = 150;
    app->Run();
    EXPECT_TRUE(app->shuttingDown);
    EXPECT_FALSE(app->inMainLoop);
    EXPECT_FALSE(app->cursorThreadRunning);
    EXPECT_TRUE(app->windowClosed);
    EXPECT_TRUE(app->loadingHandedOver);
    EXPECT_FALSE(app->loadingInProgress);
    // Hooks in order; settings saved by Shutdown and once more after the loop.
    std::vector<std::string> expected = {"LoadResources", "ResourcesLoadedEarly", "ResourcesLoaded",
                                         "SaveSettings",  "MainLoopFinished",     "SaveSettings"};
    EXPECT_EQ(app->calls, expected);
    // The close was handled in the message step right after its update.
    EXPECT_GE(app->updateCount, 150);
    EXPECT_EQ(app->updateCount, app->closedAtUpdate);
    std::string countLine = "Update Count  = " + std::to_string(app->updateCount);
    EXPECT_NE(debugText.find(countLine), std::string::npos) << debugText;
    for (const char* line : {"Seconds       = ", "Sleep Count   = ", "Draw Count    = ",
                             "Draw Time     = ", "Screen Blt    = "})
        EXPECT_NE(debugText.find(line), std::string::npos) << line;
    // 1.5 s of run: at least the one-second present came.
    EXPECT_GE(TimingOf(*app).drawCount, 1);
    EXPECT_GE(Headless::LastFrame().presentCount, 1);
}

TEST_F(MainLoopTest, WithoutAutoStartLoadingNothingIsHandedOver) {
    app->autoStartLoading = false;
    app->closeAfterUpdates = 20;
    app->Run();
    EXPECT_FALSE(app->loadingThreadStarted);
    EXPECT_FALSE(app->loadingHandedOver);
    EXPECT_EQ(app->calls,
              (std::vector<std::string>{"SaveSettings", "MainLoopFinished", "SaveSettings"}));
}

}  // namespace
}  // namespace Tamo
