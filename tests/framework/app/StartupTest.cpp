// Construction and start-up of the application: defaults, the order of the start-up
// hooks, where the main window goes, when full screen is forced, the single-instance
// hand-over and what happens when the desktop refuses a window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "framework/diagnostics/CrashHandler.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/util/StringHelpers.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/InstanceLock.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

using namespace Platform::Window;

// Stays in the test's working folder and records the start-up hooks.
class StartupApp : public TamoAppBase {
public:
    std::vector<std::string> calls;
    bool invisibleBeforeDisplay = false;
    bool cursorsBeforeDisplay = false;
    bool mainWindowBeforeDisplay = true;
    int restoreRequests = 0;

    StartupApp() {
        productName = "StartupTest";
        registryKeyName = "Tamo Tests\\Startup";
    }

    void InitializeStarting() override { calls.push_back("InitializeStarting"); }
    void LoadSettings() override {
        calls.push_back("LoadSettings");
        TamoAppBase::LoadSettings();
    }
    void SettingsLoaded() override { calls.push_back("SettingsLoaded"); }
    bool ChangeToWorkingFolder(const std::string&) override {
        calls.push_back("ChangeToWorkingFolder");
        return true;
    }
    void BeforeDisplaySetup() override {
        calls.push_back("BeforeDisplaySetup");
        invisibleBeforeDisplay = invisibleWindow != 0;
        cursorsBeforeDisplay = builtInCursors[0] != 0 && builtInCursors[1] != 0;
        mainWindowBeforeDisplay = mainWindow != 0;
    }
    void DisplayInitStarting() override { calls.push_back("DisplayInitStarting"); }
    void DisplayInitFinished() override { calls.push_back("DisplayInitFinished"); }
    void InitializeFinished() override {
        calls.push_back(initialized ? "InitializeFinished(late)" : "InitializeFinished");
    }
    void RestoreAndActivate(WPARAM flag, LPARAM second) override {
        ++restoreRequests;
        TamoAppBase::RestoreAndActivate(flag, second);
    }
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Clock::SetVirtual(true);
        Platform::Clock::SetMainThread();
        Platform::SetDebugOutputSilenced(true);
        ASSERT_TRUE(Initialize(Backend::Headless));
        Headless::SetDesktop(Headless::Desktop{});
    }
    void TearDown() override {
        app.reset();
        // The pretend desktop outlives the backend.
        Headless::SetDesktop(Headless::Desktop{});
        Platform::Window::Shutdown();
    }

    StartupApp& MakeApp() {
        app = std::make_unique<StartupApp>();
        return *app;
    }

    TamoTest::TempHome home;
    std::unique_ptr<StartupApp> app;
};

TEST_F(StartupTest, ConstructionSetsTheSharedDefaults) {
    StartupApp& a = MakeApp();
    EXPECT_EQ(gTamoApp, &a);
    EXPECT_EQ(GetCrashReportApplication(), &a);
    // The additive table saturates exactly at 255.
    EXPECT_EQ(a.saturationTable[0], 0);
    EXPECT_EQ(a.saturationTable[254], 254);
    EXPECT_EQ(a.saturationTable[255], 255);
    EXPECT_EQ(a.saturationTable[256], 255);
    EXPECT_EQ(a.saturationTable[511], 255);
    EXPECT_EQ(a.demoFileName, "tamoapp.dmo");
    EXPECT_NE(a.widgetManager, nullptr);
    EXPECT_NE(a.resourceManager, nullptr);
    EXPECT_EQ(a.display, nullptr);
    EXPECT_FALSE(a.programFolder.empty());
    EXPECT_EQ(a.LookupText("DIALOG_BUTTON_CANCEL", "x"), "CANCEL");
    app.reset();
    EXPECT_EQ(gTamoApp, nullptr);
    EXPECT_EQ(GetCrashReportApplication(), nullptr);
}

TEST_F(StartupTest, InitializeRunsItsHooksInOrderAndLeavesAWorkingApplication) {
    StartupApp& a = MakeApp();
    a.Initialize();
    std::vector<std::string> expected = {
        "InitializeStarting", "LoadSettings",        "SettingsLoaded",      "ChangeToWorkingFolder",
        "BeforeDisplaySetup", "DisplayInitStarting", "DisplayInitFinished", "InitializeFinished"};
    EXPECT_EQ(a.calls, expected);
    EXPECT_TRUE(a.initialized);
    EXPECT_TRUE(a.invisibleBeforeDisplay);
    EXPECT_TRUE(a.cursorsBeforeDisplay);
    EXPECT_FALSE(a.mainWindowBeforeDisplay);
    EXPECT_EQ(a.mainThreadId, Platform::CurrentThreadId());
    ASSERT_NE(a.display, nullptr);
    EXPECT_TRUE(a.display->IsInitialized());
    EXPECT_NE(a.soundManager, nullptr);
    EXPECT_NE(a.musicInterface, nullptr);
    EXPECT_TRUE(a.settingsLoaded);
    // The data folder is the user's, below company and product.
    EXPECT_EQ(GetDataFolder(), home.Path("data") + "//StartupTest/");
    EXPECT_EQ(a.demoFileName, home.Path("data") + "//StartupTest/tamoapp.dmo");
    // Framed windows are created hidden; Run shows them.
    Headless::WindowState state = Headless::GetWindowState(a.mainWindow);
    EXPECT_TRUE(state.exists);
    EXPECT_FALSE(state.fullScreen);
    EXPECT_EQ(state.title, "TamoApp");
}

TEST_F(StartupTest, InitializeWhileShuttingDownOnlyRecordsTheMainThread) {
    StartupApp& a = MakeApp();
    a.shuttingDown = true;
    a.Initialize();
    EXPECT_EQ(a.mainThreadId, Platform::CurrentThreadId());
    EXPECT_TRUE(a.calls.empty());
    EXPECT_EQ(a.mainWindow, 0u);
    EXPECT_EQ(a.invisibleWindow, 0u);
    EXPECT_FALSE(a.initialized);
}

// Where a framed main window is put, for stored and unstored positions.
TEST_F(StartupTest, FramedWindowPlacementIsCentredOrClampedIntoTheWorkArea) {
    // Outer size = client + insets (1 + 1 wide, 30 + 1 high).
    struct Case {
        const char* name;
        IntRect workArea;
        int clientWidth, clientHeight;
        int preferredX, preferredY;
        int expectX, expectY;
    };
    const Case cases[] = {
        // No stored position: centred across, 0.382 of the free height above.
        {"centred", {0, 0, 1280, 994}, 800, 600, -1, -1, 239, 138},
        {"golden cut of 400", {0, 0, 1280, 900}, 800, 469, -1, -1, 239, 152},
        {"offset work area", {100, 50, 1380, 1044}, 800, 600, -1, -1, 339, 188},
        // A stored position inside the work area stays.
        {"stored inside", {0, 0, 1280, 994}, 800, 600, 200, 150, 200, 150},
        // Far off to the right / bottom: 4 pixels inside the right / bottom edge.
        {"far right", {0, 0, 1280, 994}, 800, 600, 5000, 100, 1280 - 4 - 802, 100},
        {"far down", {0, 0, 1280, 994}, 800, 600, 100, 5000, 100, 994 - 4 - 631},
        // Far off to the left / top: 4 pixels inside the left / top edge.
        {"far left", {0, 0, 1280, 994}, 800, 600, -3000, 100, 4, 100},
        {"far up", {0, 20, 1280, 994}, 800, 600, 100, -500, 100, 24},
        // A stored x with an unset y takes the y as it is, then clamps it.
        {"stored x only", {0, 0, 1280, 994}, 800, 600, 300, -1, 300, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Headless::Desktop desktop;
        desktop.workArea = c.workArea;
        desktop.width = c.workArea.right;
        desktop.height = c.workArea.bottom + 30;
        Headless::SetDesktop(desktop);
        StartupApp& a = MakeApp();
        a.width = c.clientWidth;
        a.height = c.clientHeight;
        // Settings would otherwise replace the stored position under test.
        a.registryKeyName.clear();
        a.preferredX = c.preferredX;
        a.preferredY = c.preferredY;
        a.Initialize();
        ASSERT_TRUE(a.actuallyWindowed);
        IntRect outer = Headless::GetWindowState(a.mainWindow).outer;
        EXPECT_EQ(outer.left, c.expectX);
        EXPECT_EQ(outer.top, c.expectY);
        EXPECT_EQ(outer.Width(), c.clientWidth + 2);
        EXPECT_EQ(outer.Height(), c.clientHeight + 31);
        app.reset();
    }
}

TEST_F(StartupTest, ADrawingAreaThatDoesNotFitTheDesktopForcesFullScreen) {
    // The maximised client area of the default desktop: 1278 x 963.
    struct Case {
        int width, height;
        bool forced;
    };
    const Case cases[] = {
        {1278, 600, true}, {800, 963, true}, {1277, 962, false}, {800, 600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        StartupApp& a = MakeApp();
        // The previous case's stored screen mode would decide otherwise.
        a.registryKeyName.clear();
        a.width = c.width;
        a.height = c.height;
        a.Initialize();
        EXPECT_EQ(a.fullScreenForced, c.forced);
        EXPECT_EQ(a.windowed, !c.forced);
        EXPECT_EQ(a.actuallyWindowed, !c.forced);
        EXPECT_EQ(Headless::GetWindowState(a.mainWindow).fullScreen, c.forced);
        app.reset();
    }
}

TEST_F(StartupTest, FullScreenStartLetterboxesAndMapsTheMouseThroughTheLetterbox) {
    StartupApp& a = MakeApp();
    a.windowed = false;
    a.Initialize();
    EXPECT_FALSE(a.actuallyWindowed);
    // 1280 x 1024 is 5:4, narrower than 4:3: bars above and below.
    Rect expected(0, (1024 - 960) / 2, 1280, 960);
    EXPECT_EQ(a.display->presentationRect.x, expected.x);
    EXPECT_EQ(a.display->presentationRect.y, expected.y);
    EXPECT_EQ(a.display->presentationRect.width, expected.width);
    EXPECT_EQ(a.display->presentationRect.height, expected.height);
    int x = 640;
    int y = 32 + 480;
    a.widgetManager->MapMousePosition(x, y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
}

// CreateMainWindow's outcomes when the desktop refuses one kind of window.
TEST_F(StartupTest, ARefusedWindowFallsBackOrEndsWithTheDisplayBox) {
    struct Case {
        const char* name;
        bool windowed;
        int width;  // 1400 does not fit and forces full screen
        bool refuseFullScreen, refuseFramed;
        int exitCode;  // -1: start-up goes on
        bool actuallyWindowed, windowedModeUnavailable;
    };
    const Case cases[] = {
        {"framed accepted", true, 800, true, false, -1, true, false},
        {"full screen accepted", false, 800, false, true, -1, false, false},
        {"full screen refused, framed taken", false, 800, true, false, -1, true, true},
        {"framed refused", true, 800, false, true, 1, false, false},
        {"forced full screen refused", true, 1400, true, false, 1, false, false},
        {"both refused", false, 800, true, true, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Headless::Desktop desktop;
        desktop.refuseFullScreen = c.refuseFullScreen;
        desktop.refuseFramed = c.refuseFramed;
        Headless::SetDesktop(desktop);
        StartupApp& a = MakeApp();
        a.registryKeyName.clear();
        a.windowed = c.windowed;
        a.width = c.width;
        if (c.exitCode >= 0) {
            Platform::SetDebugOutputSilenced(false);
            EXPECT_EXIT(a.Initialize(), ::testing::ExitedWithCode(c.exitCode),
                        "Failed to initialize DirectDraw: RESULT_");
            Platform::SetDebugOutputSilenced(true);
        } else {
            a.Initialize();
            EXPECT_TRUE(a.initialized);
            EXPECT_EQ(a.actuallyWindowed, c.actuallyWindowed);
            EXPECT_EQ(a.windowedModeUnavailable, c.windowedModeUnavailable);
            EXPECT_TRUE(a.display->IsInitialized());
            EXPECT_TRUE(Headless::GetWindowState(a.mainWindow).exists);
        }
        app.reset();
    }
}

TEST_F(StartupTest, TheInstanceGuardIsNamedAfterTheProduct) {
    StartupApp& a = MakeApp();
    a.productName = "Game";
    a.Initialize();
    EXPECT_EQ(a.notifyMessageId, RegisterMessage("NotifyGame"));
    EXPECT_GE(a.notifyMessageId, static_cast<uint32_t>(WM_REGISTERED_FIRST));
    Platform::InstanceLock other("GameMutex");
    EXPECT_FALSE(other.Acquire());
    app.reset();
    // Destruction gives the guard up.
    EXPECT_TRUE(other.Acquire());
}

TEST_F(StartupTest, ASecondInstanceExitsZeroAndTheFirstIsAskedToRestore) {
    StartupApp& first = MakeApp();
    first.Initialize();
    ShowWindow(first.mainWindow, SW_SHOW);
    ShowWindow(first.mainWindow, SW_MINIMIZE);

    // The second instance starts in a child process, as a second program would.
    EXPECT_EXIT(
        {
            StartupApp second;
            second.Initialize();
            std::exit(5);  // not reached: the hand-over exits with 0
        },
        ::testing::ExitedWithCode(0),
        "StartupTest already runs for this user: its window was asked to come to the front");

    // The request arrives through the window layer as the "Notify" message.
    for (int i = 0; i < 100 && first.restoreRequests == 0; ++i) {
        while (PumpMessage()) {
        }
        Platform::Clock::Sleep(50);
    }
    EXPECT_EQ(first.restoreRequests, 1);
    EXPECT_FALSE(Headless::GetWindowState(first.mainWindow).minimized);
}

TEST_F(StartupTest, AMissingDemoFileShowsItsBoxAndExitsOne) {
    StartupApp& a = MakeApp();
    a.demoPlaying = true;
    a.demoFileName = home.Path("data/missing.dmo");
    EXPECT_EXIT(
        {
            Platform::SetDebugOutputSilenced(false);
            a.Initialize();
            std::exit(5);  // not reached
        },
        ::testing::ExitedWithCode(1), "\\[FATAL ERROR\\].*missing\\.dmo");
}

// Nobody sees a headless run's window: it neither gives way to a desktop instance
// nor keeps a later one from starting.
TEST_F(StartupTest, AHeadlessRunNeitherHandsOverNorHoldsTheInstanceLock) {
    setenv("TAMO_WINDOW", "headless", 1);
    {
        Platform::InstanceLock desktopInstance("StartupTestMutex");
        ASSERT_TRUE(desktopInstance.Acquire());
        StartupApp& a = MakeApp();
        a.Initialize();
        EXPECT_TRUE(a.initialized);
        app.reset();
    }
    StartupApp& a = MakeApp();
    a.Initialize();
    EXPECT_TRUE(a.initialized);
    Platform::InstanceLock later("StartupTestMutex");
    EXPECT_TRUE(later.Acquire());
    unsetenv("TAMO_WINDOW");
}

TEST_F(StartupTest, WithoutSingleInstanceASecondInstanceGoesOn) {
    StartupApp& first = MakeApp();
    first.Initialize();
    StartupApp second;
    second.singleInstance = false;
    second.Initialize();
    EXPECT_TRUE(second.initialized);
}

TEST_F(StartupTest, TheDemoFileNameIsMadeAbsoluteUnlessItAlreadyIs) {
    struct Case {
        const char* name;
        bool prefixed;
    };
    const Case cases[] = {
        {"C:\\x.dmo", false}, {"ab\\x", false}, {"/var/x.dmo", false},
        {"x.dmo", true},      {"x", true},      {"abc\\x.dmo", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupApp& a = MakeApp();
        a.companyName = "Co";
        a.productName = "Prod";
        a.demoFileName = c.name;
        ASSERT_TRUE(a.SetUpDataFolder());
        std::string folder = home.Path("data") + "/Co/Prod/";
        EXPECT_EQ(GetDataFolder(), folder);
        EXPECT_EQ(a.demoFileName, c.prefixed ? folder + c.name : std::string(c.name));
        app.reset();
    }
}

}  // namespace
}  // namespace Tamo
