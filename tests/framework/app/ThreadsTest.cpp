// The loading and cursor threads, cursor choice and screen-mode changes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/sound/DSoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/system/Thread.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/framework/app/AppTestSupport.h"
#include "tests/framework/app/FrameTimingSeam.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

using namespace Platform::Window;

class ProbeApp : public TamoAppBase {
public:
    std::atomic<Platform::ThreadId> loadingThreadId{0};
    std::atomic<int> loadCount{0};
    int windowsCreated = 0;
    std::vector<bool> recreatedWindowed;
    bool recreateForReal = false;

    void LoadResources() override {
        loadingThreadId = Platform::CurrentThreadId();
        ++loadCount;
    }
    void CreateMainWindow() override {
        ++windowsCreated;
        recreatedWindowed.push_back(windowed);
        if (recreateForReal)
            TamoAppBase::CreateMainWindow();
    }
};

// Waits for real time to pass on behalf of another thread; the virtual clock
// stands still meanwhile.
template <typename Condition>
bool WaitUntil(Condition condition) {
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

class ThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Clock::SetVirtual(true);
        Platform::Clock::SetMainThread();
        ASSERT_TRUE(Initialize(Backend::Headless));
        app = std::make_unique<ProbeApp>();
    }

    void TearDown() override {
        // The cursor thread ends once shut-down is set; nothing else would stop it.
        app->shuttingDown = true;
        WaitUntil([&] { return !app->cursorThreadRunning; });
        app.reset();
        Platform::Window::Shutdown();
    }

    // A framed main window with a display on it, as start-up leaves them.
    void GiveWindowAndDisplay() {
        app->mainWindow = TamoTest::CreateAppWindow(*app, 50, 50);
        ShowWindow(app->mainWindow, SW_SHOWNORMAL);
        app->display = std::make_unique<DDInterface>();
        ASSERT_EQ(app->display->InitDisplay(app->mainWindow, true), RESULT_OK);
    }

    TamoTest::TempHome home;
    std::unique_ptr<ProbeApp> app;
};

TEST_F(ThreadsTest, LoadingRunsOnceOnItsOwnThreadAndIsHandedOverAsFinished) {
    app->mainThreadId = Platform::CurrentThreadId();
    EXPECT_EQ(app->GetLoadingProgress(), 0.0);
    app->LaunchLoadingThread();
    app->LaunchLoadingThread();
    EXPECT_TRUE(app->loadingInProgress);
    app->WaitForLoadingThread();
    EXPECT_TRUE(app->loadingFinished);
    EXPECT_EQ(app->loadCount, 1);
    EXPECT_NE(app->loadingThreadId, 0u);
    EXPECT_NE(app->loadingThreadId, Platform::CurrentThreadId());
    EXPECT_EQ(app->GetLoadingProgress(), 0.0) << "no steps were counted";
}

// A loading thread that takes real time. On the virtual clock the main thread waits
// for its signal, so none of that time shows as virtual time: the hand-over comes at
// the same update however slow the machine is.
class SlowLoader : public TamoAppBase {
public:
    std::atomic<int> realMs{150};
    int loadedAtUpdate = -1;
    uint32_t loadedAtTick = 0;
    void LoadResources() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(realMs.load()));
    }
    void ResourcesLoaded() override {
        loadedAtUpdate = updateCount;
        loadedAtTick = Platform::Clock::TickCount();
        PostMessage(mainWindow, WM_CLOSE, 0, 0);
    }
};

TEST_F(ThreadsTest, WaitingForTheLoadingThreadTakesNoVirtualTime) {
    auto loader = std::make_unique<SlowLoader>();
    loader->Initialize();
    ASSERT_TRUE(loader->initialized);

    // The wait after the loop.
    loader->LaunchLoadingThread();
    uint32_t before = Platform::Clock::TickCount();
    loader->WaitForLoadingThread();
    EXPECT_TRUE(loader->loadingFinished);
    EXPECT_EQ(Platform::Clock::TickCount(), before);

    // The main loop's pauses for it: the first update hands over, after the one
    // step of virtual time that buys it.
    loader.reset();
    auto running = std::make_unique<SlowLoader>();
    running->Initialize();
    ASSERT_TRUE(running->initialized);
    uint32_t start = Platform::Clock::TickCount();
    running->Run();
    EXPECT_TRUE(running->loadingHandedOver);
    EXPECT_EQ(running->loadedAtUpdate, 0);
    EXPECT_EQ(running->loadedAtTick - start, static_cast<uint32_t>(running->frameTime));
}

TEST_F(ThreadsTest, LoadingProgressCountsStepsUntilTheHandOver) {
    struct Case {
        bool started, handedOver;
        int done, total;
        double progress;
    };
    const std::vector<Case> cases = {
        {false, false, 5, 10, 0.0}, {true, false, 7, 10, 0.7}, {true, false, 12, 10, 1.0},
        {true, false, 3, 0, 0.0},   {true, true, 0, 10, 1.0},  {false, true, 0, 0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.done << "/" << c.total);
        app->loadingThreadStarted = c.started;
        app->loadingHandedOver = c.handedOver;
        app->loadingStepsDone = c.done;
        app->loadingStepsTotal = c.total;
        EXPECT_DOUBLE_EQ(app->GetLoadingProgress(), c.progress);
    }
    app->loadingThreadStarted = false;
}

TEST_F(ThreadsTest, WithAutoStartOffNothingIsLoadedOrHandedOver) {
    class Counting : public ProbeApp {
    public:
        int early = 0, late = 0;
        void ResourcesLoadedEarly() override { ++early; }
        void ResourcesLoaded() override { ++late; }
    };
    auto counting = std::make_unique<Counting>();
    counting->autoStartLoading = false;
    counting->recreateForReal = true;
    counting->Initialize();
    PostMessage(counting->mainWindow, WM_CLOSE, 0, 0);
    counting->Run();
    EXPECT_FALSE(counting->loadingThreadStarted);
    EXPECT_EQ(counting->loadCount, 0);
    EXPECT_EQ(counting->early, 0);
    EXPECT_EQ(counting->late, 0);
    EXPECT_FALSE(counting->loadingHandedOver);
}

// The game's loaders report failures from the loading thread; the box must come up
// on the main thread while the loop runs, and a close must not wait for it.
class FailingLoader : public TamoAppBase {
public:
    std::atomic<bool> boxReturned{false};
    bool closeAtOnce = false;
    void LoadResources() override {
        ShowErrorBox("Cannot read cards.dat");
        boxReturned = true;
    }
    void ResourcesLoaded() override {
        if (!closeAtOnce)
            PostMessage(mainWindow, WM_CLOSE, 0, 0);
    }
};

TEST_F(ThreadsTest, AnErrorBoxOfTheLoadingThreadComesUpOnTheMainThreadDuringTheLoop) {
    auto loader = std::make_unique<FailingLoader>();
    loader->Initialize();
    ASSERT_TRUE(loader->initialized);
    loader->Run();
    EXPECT_TRUE(loader->boxReturned);
    EXPECT_TRUE(loader->loadingHandedOver);
    std::vector<Headless::BoxRecord> boxes = Headless::ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot read cards.dat");
    EXPECT_TRUE(boxes[0].fromMainThread);
}

TEST_F(ThreadsTest, ACloseWhileTheLoadingThreadsBoxIsPendingStillEndsInOrder) {
    auto loader = std::make_unique<FailingLoader>();
    loader->closeAtOnce = true;
    loader->Initialize();
    ASSERT_TRUE(loader->initialized);
    PostMessage(loader->mainWindow, WM_CLOSE, 0, 0);
    loader->Run();
    // Run waited for the loading thread, whose box was shown or let go.
    EXPECT_TRUE(loader->boxReturned);
    EXPECT_TRUE(loader->loadingFinished);
    EXPECT_TRUE(loader->shuttingDown);
}

// The cursor thread draws the cursor itself only when no present is due soon. The
// test is unsigned, so an allowance that lies ahead counts as long overdue.
TEST_F(ThreadsTest, CursorThreadDrawsOnlyWhenPresentsHaveStopped) {
    GiveWindowAndDisplay();
    DDInterface* display = app->display.get();
    const uint32_t margin = display->millisecondsPerFrame + 5;
    struct Case {
        const char* name;
        uint32_t sinceAllowance;  // now - next present allowed time, unsigned
        bool drawsItself;
    };
    const std::vector<Case> cases = {
        {"presents flow", 5, false},
        {"one frame and 5 ms since the allowance", margin, false},
        {"long pause", margin + 1, true},
        {"allowance ahead, as while loading", static_cast<uint32_t>(-50), true},
    };
    TimingOf(*app).drawCount = 0;
    app->LaunchCursorThread();
    ASSERT_TRUE(app->cursorThreadRunning);
    int x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 10;
        display->drawnCursorX = 0;
        display->drawnCursorY = 0;
        TimingOf(*app).nextPresentAllowedTime = Platform::Clock::TickCount() - c.sinceAllowance;
        SendMessage(app->mainWindow, WM_MOUSEMOVE, 0, MakeLParam(x, 40));
        ASSERT_TRUE(WaitUntil([&] { return display->cursorX == x; }));
        if (c.drawsItself) {
            EXPECT_TRUE(WaitUntil([&] { return display->drawnCursorX == x; }));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EXPECT_EQ(display->drawnCursorX, 0);
        }
        app->messageQueue.clear();
    }
}

// A change of screen mode sets the display up again, frame time included, while the
// cursor thread goes on reading that frame time to decide whether to draw.
TEST_F(ThreadsTest, CursorThreadFollowsTheMouseThroughAModeChange) {
    GiveWindowAndDisplay();
    DDInterface* display = app->display.get();
    app->LaunchCursorThread();
    ASSERT_TRUE(app->cursorThreadRunning);
    // Presents have stopped: the thread reads the frame time at every move.
    TimingOf(*app).drawCount = 0;
    TimingOf(*app).nextPresentAllowedTime = Platform::Clock::TickCount() - 1000;
    for (int x = 110; x < 150; x += 10) {
        SendMessage(app->mainWindow, WM_MOUSEMOVE, 0, MakeLParam(x, 40));
        ASSERT_EQ(display->InitDisplay(app->mainWindow, true), RESULT_OK);
        EXPECT_TRUE(WaitUntil([&] { return display->drawnCursorX == x; })) << x;
        app->messageQueue.clear();
    }
    EXPECT_EQ(display->millisecondsPerFrame.load(), 1000u / display->refreshRate);
}

TEST_F(ThreadsTest, CursorThreadStopsWithShutDown) {
    app->LaunchCursorThread();
    app->LaunchCursorThread();
    ASSERT_TRUE(app->cursorThreadRunning);
    app->shuttingDown = true;
    EXPECT_TRUE(WaitUntil([&] { return !app->cursorThreadRunning; }));
}

TEST_F(ThreadsTest, CursorFollowsKindMouseAndCrashState) {
    GiveWindowAndDisplay();
    static const uint8_t kMask[128] = {};
    app->builtInCursors[0] = CreateCursorFromMasks(32, 32, 11, 4, kMask, kMask);
    app->builtInCursors[1] = CreateCursorFromMasks(32, 32, 15, 10, kMask, kMask);
    app->mouseInWindow = true;

    struct Case {
        int kind;
        CursorHandle expected;
    };
    const std::vector<Case> cases = {
        {CURSOR_POINTER, LoadSystemCursor(IDC_ARROW)},
        {CURSOR_HAND, app->builtInCursors[0]},
        {CURSOR_DRAGGING, app->builtInCursors[1]},
        {CURSOR_TEXT, LoadSystemCursor(IDC_IBEAM)},
        {CURSOR_CIRCLE_SLASH, LoadSystemCursor(IDC_NO)},
        {CURSOR_SIZEALL, LoadSystemCursor(IDC_SIZEALL)},
        {CURSOR_SIZENESW, LoadSystemCursor(IDC_SIZENESW)},
        {CURSOR_SIZENS, LoadSystemCursor(IDC_SIZENS)},
        {CURSOR_SIZENWSE, LoadSystemCursor(IDC_SIZENWSE)},
        {CURSOR_SIZEWE, LoadSystemCursor(IDC_SIZEWE)},
        {CURSOR_WAIT, LoadSystemCursor(IDC_WAIT)},
        {CURSOR_NONE, 0},
        {CURSOR_CUSTOM, 0},  // no image: nothing at all
        {13, LoadSystemCursor(IDC_ARROW)},
        {-1, LoadSystemCursor(IDC_ARROW)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        app->SetCursorKind(c.kind);
        EXPECT_EQ(GetCurrentCursor(), c.expected);
        EXPECT_TRUE(app->systemCursorShown);
    }

    // Outside the window, and once the crash report took over, the arrow is back.
    app->SetCursorKind(CURSOR_NONE);
    app->mouseInWindow = false;
    app->RefreshCursor();
    EXPECT_EQ(GetCurrentCursor(), LoadSystemCursor(IDC_ARROW));
    app->mouseInWindow = true;
    app->crashState = true;
    app->RefreshCursor();
    EXPECT_EQ(GetCurrentCursor(), LoadSystemCursor(IDC_ARROW));
}

TEST_F(ThreadsTest, CustomCursorImagesAreDrawnByTheDisplayWhenAllowed) {
    GiveWindowAndDisplay();
    static const uint8_t kMask[128] = {};
    app->builtInCursors[0] = CreateCursorFromMasks(32, 32, 11, 4, kMask, kMask);
    app->mouseInWindow = true;
    // The display only keeps the pointer; no image is drawn through it here.
    alignas(16) static char storage[64];
    Image* image = reinterpret_cast<Image*>(storage);
    app->customCursorImages[CURSOR_HAND] = image;

    app->SetCursorKind(CURSOR_HAND);
    EXPECT_EQ(GetCurrentCursor(), app->builtInCursors[0]) << "custom cursors are off";
    EXPECT_EQ(app->display->cursorImage, nullptr);

    TimingOf(*app).forcePresent = false;
    app->SetCustomCursorsEnabled(true);
    EXPECT_EQ(GetCurrentCursor(), 0u);
    EXPECT_EQ(app->display->cursorImage, image);
    EXPECT_FALSE(app->systemCursorShown);
    EXPECT_TRUE(TimingOf(*app).forcePresent);

    // Leaving the window takes the software cursor away again.
    TimingOf(*app).forcePresent = false;
    app->mouseInWindow = false;
    app->RefreshCursor();
    EXPECT_EQ(app->display->cursorImage, nullptr);
    EXPECT_TRUE(TimingOf(*app).forcePresent);

    // Kind 12 shows its image even with custom cursors off.
    app->customCursorImages[CURSOR_HAND] = nullptr;
    app->customCursorImages[CURSOR_CUSTOM] = image;
    app->customCursorsEnabled = false;
    app->mouseInWindow = true;
    app->SetCursorKind(CURSOR_CUSTOM);
    EXPECT_EQ(app->display->cursorImage, image);
    EXPECT_EQ(GetCurrentCursor(), 0u);
    app->customCursorImages[CURSOR_CUSTOM] = nullptr;
    app->RefreshCursor();
}

TEST_F(ThreadsTest, ScreenModeRequestsInForcedFullScreenKeepTheWindow) {
    GiveWindowAndDisplay();
    app->windowed = false;
    app->fullScreenForced = true;

    app->ChangeWindowedMode(true);
    EXPECT_EQ(app->windowsCreated, 0) << "the request became the current mode";
    EXPECT_FALSE(app->windowed);

    app->ReapplyScreenMode();
    EXPECT_EQ(app->recreatedWindowed, std::vector<bool>{false});

    app->fullScreenForced = false;
    app->ChangeWindowedMode(true);
    EXPECT_EQ(app->recreatedWindowed, (std::vector<bool>{false, true}));
    EXPECT_TRUE(app->windowed);
}

TEST_F(ThreadsTest, ScreenModeChangeHandsTheNewWindowToTheSoundManager) {
    app->recreateForReal = true;
    app->Initialize();
    ASSERT_TRUE(app->initialized);
    app->ChangeWindowedMode(false);
    Headless::WindowState state = Headless::GetWindowState(app->mainWindow);
    EXPECT_TRUE(state.fullScreen);
    EXPECT_TRUE(state.visible);
    EXPECT_FALSE(app->actuallyWindowed);
    auto* sound = dynamic_cast<DSoundManager*>(app->soundManager.get());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->OwnerWindow(), app->mainWindow);
    EXPECT_FALSE(sound->OwnerWindowed());

    app->webAddressOpening = true;  // a browser is coming up: do not take the focus
    app->ChangeWindowedMode(true);
    state = Headless::GetWindowState(app->mainWindow);
    EXPECT_FALSE(state.fullScreen);
    EXPECT_TRUE(state.visible);
    EXPECT_FALSE(state.focused);
    EXPECT_TRUE(app->actuallyWindowed);
    EXPECT_EQ(sound->OwnerWindow(), app->mainWindow);
    EXPECT_TRUE(sound->OwnerWindowed());
}

// The close box pressed just after Alt+Enter: both reach the queue in one pump, the
// switch replaces the window the close was asked of, and the close must still end
// the program rather than wait for a window that is gone. Both ways round.
TEST_F(ThreadsTest, ACloseInTheSameUpdateAsAltEnterStillCloses) {
    for (bool windowedBefore : {true, false}) {
        SCOPED_TRACE(windowedBefore ? "from a window" : "from full screen");
        app->recreateForReal = true;
        app->Initialize();
        ASSERT_TRUE(app->initialized);
        app->ChangeWindowedMode(windowedBefore);
        while (PumpMessage()) {
        }
        app->messageQueue.clear();
        const WindowHandle before = app->mainWindow;

        Headless::InjectKey(VK_RETURN, true, false, false, true);
        Headless::InjectKey(VK_RETURN, false, false, false, true);
        Headless::InjectClose();
        while (PumpMessage()) {
        }
        while (!app->windowClosed && app->HandleQueuedMessages()) {
        }
        EXPECT_NE(app->mainWindow, before) << "the switch made a new window";
        EXPECT_NE(app->windowed, windowedBefore);
        EXPECT_TRUE(app->windowClosed);
        EXPECT_TRUE(app->shuttingDown);
        // The next case on a fresh application, as the fixture's end leaves it.
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace Tamo
