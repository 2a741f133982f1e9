// How the application ends: Shutdown on and off the main thread, the orderly exit
// of start-up failures, the destructor's hardware-acceleration questions and the
// crash report's view of the application.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/CrashHosting.h"
#include "framework/app/DemoFile.h"
#include "framework/app/TamoAppBase.h"
#include "framework/diagnostics/CrashHandler.h"
#include "framework/graphics/display/D3DTester.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/util/StringHelpers.h"
#include "platform/audio/DirectSound.h"
#include "platform/crash/Crash.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/Thread.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/framework/app/FrameTimingSeam.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

using namespace Platform::Window;

constexpr const char* kKey = "Tamo Tests\\Shutdown";

class EndApp : public TamoAppBase {
public:
    std::vector<std::string> calls;

    EndApp() {
        productName = "ShutdownTest";
        registryKeyName = kKey;
    }
    bool ChangeToWorkingFolder(const std::string&) override { return true; }
    void ShutdownStarting() override {
        calls.push_back("ShutdownStarting");
        // Shut-down has begun before the hook runs.
        calls.push_back(shuttingDown && leaveNestedLoops ? "flags set" : "flags missing");
    }
    void SaveSettings() override {
        calls.push_back("SaveSettings");
        TamoAppBase::SaveSettings();
    }
};

class ShutdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Clock::SetVirtual(true);
        Platform::Clock::SetMainThread();
        Platform::SetDebugOutputSilenced(true);
        ASSERT_TRUE(Initialize(Backend::Headless));
    }
    void TearDown() override {
        app.reset();
        Platform::Window::Shutdown();
    }

    EndApp& StartApp() {
        app = std::make_unique<EndApp>();
        app->Initialize();
        EXPECT_TRUE(app->initialized);
        ShowWindow(app->mainWindow, SW_SHOW);
        return *app;
    }

    // What the registry holds for "Is3D" after the application is gone.
    static int StoredIs3D() {
        TamoAppBase reader;
        reader.registryKeyName = kKey;
        int value = -1;
        if (!reader.ReadRegistryInt("Is3D", value))
            return -1;
        return value;
    }

    TamoTest::TempHome home;
    std::unique_ptr<EndApp> app;
};

TEST_F(ShutdownTest, ShutdownOnTheMainThreadEndsInOrderOnce) {
    EndApp& a = StartApp();
    ASSERT_TRUE(IsVisible(a.mainWindow));
    a.Shutdown();
    EXPECT_EQ(a.calls, (std::vector<std::string>{"ShutdownStarting", "flags set", "SaveSettings"}));
    EXPECT_FALSE(IsVisible(a.mainWindow));
    // A second call does nothing.
    a.Shutdown();
    EXPECT_EQ(a.calls.size(), 3u);
}

TEST_F(ShutdownTest, SettingsAreSavedOnlyWhenTheyWereLoaded) {
    for (bool loaded : {true, false}) {
        SCOPED_TRACE(loaded);
        EndApp& a = StartApp();
        a.settingsLoaded = loaded;
        a.calls.clear();
        a.Shutdown();
        bool saved = std::find(a.calls.begin(), a.calls.end(), "SaveSettings") != a.calls.end();
        EXPECT_EQ(saved, loaded);
        app.reset();
    }
}

TEST_F(ShutdownTest, ShutdownFromAnotherThreadOnlyRaisesTheRequest) {
    EndApp& a = StartApp();
    std::thread other([&] { a.Shutdown(); });
    other.join();
    EXPECT_TRUE(a.shutdownRequested);
    EXPECT_FALSE(a.shuttingDown);
    EXPECT_TRUE(a.calls.empty());
    EXPECT_TRUE(IsVisible(a.mainWindow));
    // The next frame on the main thread carries it out.
    TimingOf(a).mainLoopState = MainLoopState::Update;
    a.AdvanceFrame(true);
    EXPECT_TRUE(a.shuttingDown);
    EXPECT_TRUE(a.leaveNestedLoops);
    EXPECT_FALSE(IsVisible(a.mainWindow));
    EXPECT_EQ(a.calls.front(), "ShutdownStarting");
}

TEST_F(ShutdownTest, AShutdownRequestFromTheLoadingThreadEndsARunningLoop) {
    class LoadingGivesUp : public EndApp {
    public:
        void LoadResources() override { Shutdown(); }
    };
    auto loader = std::make_unique<LoadingGivesUp>();
    loader->Initialize();
    loader->Run();
    EXPECT_TRUE(loader->shutdownRequested);
    EXPECT_TRUE(loader->shuttingDown);
    EXPECT_FALSE(loader->cursorThreadRunning);
    EXPECT_EQ(loader->nestingDepth, 0);
}

TEST_F(ShutdownTest, RestoreDisplayAndExitEndsTheProcessOnlyBeforeStartUpFinished) {
    {
        EndApp early;
        EXPECT_EXIT(early.RestoreDisplayAndExit(3), ::testing::ExitedWithCode(3), "");
    }
    EndApp& a = StartApp();
    EXPECT_EQ(TamoAppBase::RequestedExitCode(), -1);
    a.RestoreDisplayAndExit(4);
    // Running: the way out is Shutdown; the entry point ends the process with 4.
    EXPECT_TRUE(a.shuttingDown);
    EXPECT_EQ(TamoAppBase::RequestedExitCode(), 4);
    EXPECT_NE(std::find(a.calls.begin(), a.calls.end(), "SaveSettings"), a.calls.end());
}

TEST_F(ShutdownTest, TheDestructorAsksAboutHardwareAccelerationAsTheRunLeftIt) {
    struct Case {
        const char* name;
        bool changed3D;
        int storedBefore;  // -1: no "Is3D" value
        bool is3DNow;
        bool renderTargetFailed;
        bool screenSaver;
        int answer;  // scripted box answer
        int boxes;
        const char* textStart;  // of the box shown, when one is
        int storedAfter;
        bool cleanTest = false;  // a video-card test with neither failure nor warning
    };
    const Case cases[] = {
        {"switched on, not stored, kept", true, -1, true, false, false, IDYES, 1,
         "Hardware Acceleration was switched on", 1},
        {"switched on, not stored, clean test: written without asking", true, -1, true, false,
         false, IDNO, 0, "", 1, true},
        {"switched on, not stored, dropped", true, -1, true, true, false, IDNO, 1,
         "Hardware Acceleration was switched on", -1},
        {"switched on, stored: written without asking", true, 0, true, false, false, IDNO, 0, "",
         1},
        {"switched off, not stored: nothing", true, -1, false, false, false, IDNO, 0, "", -1},
        {"render target failed, answer no", false, -1, false, true, false, IDNO, 1,
         "Hardware Acceleration may not have been working", 0},
        {"render target failed, answer yes", false, 1, true, true, false, IDYES, 1,
         "Hardware Acceleration may not have been working", 1},
        {"render target failed in screensaver mode", false, -1, false, true, true, IDNO, 0, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndApp& a = StartApp();
        // The run's own video-card test (an earlier case may have left "Is3D" on)
        // gives way to the case's.
        delete a.display->tester;
        a.display->tester = c.cleanTest ? new D3DTester : nullptr;
        if (c.storedBefore >= 0)
            a.WriteRegistryInt("Is3D", c.storedBefore);
        else
            a.DeleteRegistryValue("Is3D");
        a.changed3DThisRun = c.changed3D;
        a.display->Set3D(c.is3DNow);
        a.display->renderTargetFailed = c.renderTargetFailed;
        a.screenSaverMode = c.screenSaver;
        a.captionPrefix = "Hov";
        std::size_t boxesBefore = Headless::ShownBoxes().size();
        Headless::QueueBoxAnswer(c.answer);
        app.reset();
        std::vector<Headless::BoxRecord> boxes = Headless::ShownBoxes();
        ASSERT_EQ(boxes.size() - boxesBefore, static_cast<std::size_t>(c.boxes));
        if (c.boxes > 0) {
            const Headless::BoxRecord& box = boxes.back();
            EXPECT_EQ(box.caption, "Hov Hardware Acceleration Confirmation");
            EXPECT_EQ(box.text.rfind(c.textStart, 0), 0u) << box.text;
            EXPECT_EQ(box.type, static_cast<uint32_t>(MB_YESNO | MB_ICONQUESTION));
        } else {
            // An answer nobody took would leak into the next case.
            MessageBox(0, "drain", "drain", MB_YESNO);
        }
        EXPECT_EQ(StoredIs3D(), c.storedAfter);
    }
}

TEST_F(ShutdownTest, DestructionReleasesWindowsCursorsAndTheProcessPointers) {
    EndApp& a = StartApp();
    WindowHandle main = a.mainWindow;
    WindowHandle invisible = a.invisibleWindow;
    ASSERT_TRUE(IsWindow(main));
    ASSERT_TRUE(IsWindow(invisible));
    app.reset();
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(invisible));
    EXPECT_EQ(gTamoApp, nullptr);
    EXPECT_EQ(GetCrashReportApplication(), nullptr);
}

TEST_F(ShutdownTest, CrashInformationNamesProductVersionUptimeModeAndThread) {
    struct Case {
        uint32_t secondsAgo;
        bool windowed;
        const char* loaded;
    };
    const Case cases[] = {
        {3725, true, "01:02:05"}, {59, false, "00:00:59"}, {36000 + 61, true, "10:01:01"}};
    for (const Case& c : cases) {
        EndApp a;
        a.productName = "Hov";
        a.productVersion = "1.2.3";
        a.mainThreadId = 0xBEEF;
        a.windowed = c.windowed;
        a.loadTick = Platform::Clock::TickCount() - c.secondsAgo * 1000 - 999;
        std::string expected = std::string("Product: Hov\r\nVersion: 1.2.3\r\nTime Loaded: ") +
                               c.loaded + "\r\nFullscreen: " + (c.windowed ? "No" : "Yes") +
                               "\r\nPrimary ThreadId: BEEF\r\n";
        EXPECT_EQ(a.GetCrashInfoText(), expected);
        EXPECT_EQ(a.GetCrashReportExtraText(), "");
    }
}

TEST_F(ShutdownTest, HidingForTheCrashReportSilencesAndHidesTheWindow) {
    EndApp& a = StartApp();
    a.HideForCrashReport();
    EXPECT_TRUE(a.crashState);
    EXPECT_FALSE(IsVisible(a.mainWindow));
    EXPECT_EQ(a.GetMusicVolume(), 0.0);
    // The arrow is back whatever the cursor kind was.
    EXPECT_EQ(GetCurrentCursor(), LoadSystemCursor(IDC_ARROW));
}

TEST_F(ShutdownTest, AFaultOnAnotherThreadLeavesTheHidingToTheMainThread) {
    EndApp& a = StartApp();
    a.demoRecording = true;
    // The handler's body as it runs on a faulting loading thread.
    std::thread faulting([] {
        Platform::Crash::FaultFacts facts;
        facts.code = 0xC0000005u;
        facts.thread = Platform::CurrentThreadId();
        CrashExceptionFilter(facts);
    });
    faulting.join();
    // Only atomic stores happened there: crash state, silence, demo flags.
    EXPECT_TRUE(a.crashState);
    EXPECT_TRUE(Platform::Audio::CrashSilence());
    EXPECT_FALSE(a.demoRecording);
    EXPECT_TRUE(IsVisible(a.mainWindow));

    bool updated = false;
    a.StepMainLoop(updated);
    EXPECT_FALSE(IsVisible(a.mainWindow));
    EXPECT_EQ(a.GetMusicVolume(), 0.0);
    EXPECT_EQ(GetCurrentCursor(), LoadSystemCursor(IDC_ARROW));
    // The report went to the per-user data folder, under the program's name.
    EXPECT_NE(TamoTest::ReadWholeFile(CrashReportFolder() + "/crash.txt")
                  .find("Product: ShutdownTest\r\n"),
              std::string::npos);
    Platform::Audio::SetCrashSilence(false);
}

// The handler reads only what was published: a mode change publishes again, the
// display and sound lines name the SDL library, and a recording in progress is
// closed and written to its demo path.
TEST_F(ShutdownTest, TheHandlersReportFollowsTheModeAndLeavesTheClosedDemo) {
    EndApp& a = StartApp();
    a.ChangeWindowedMode(false);
    ASSERT_FALSE(a.windowed);
    Platform::Crash::FaultFacts facts;
    facts.code = 0xC0000005u;
    const std::string report = CrashExceptionFilter(facts);
    EXPECT_NE(report.find("\r\nFullscreen: Yes\r\n"), std::string::npos) << report;
    const std::string sdl = Platform::Window::SdlVersionText();
    EXPECT_NE(report.find("\r\nDDraw Ver: " + sdl + "\r\nDSound Ver: " + sdl + "\r\n"),
              std::string::npos)
        << report;

    // A recording, published as Initialize publishes one that "-record" started.
    a.demoFileName = GetDataFolder() + "crashed.dmo";
    a.demoRecording = true;
    a.demoStream.Reset();
    a.demoStream.PutBits(0x2D, 7);  // an event's worth, ending inside a byte
    a.updateCount = 40;
    a.demoReplay.lastEventUpdateCount = 12;
    PublishCrashFacts(&a, false);
    CrashExceptionFilter(facts);
    EXPECT_FALSE(a.demoRecording);

    // The stream as it stood, then the pending 28 updates (one step of 15, one of 13),
    // a 0 bit and the end command.
    Buffer closed;
    closed.PutBits(0x2D, 7);
    closed.PutBits(15, 4);
    closed.PutBits(0, 1);
    closed.PutBits(DEMO_IDLE, 5);
    closed.PutBits(13, 4);
    closed.PutBits(0, 1);
    closed.PutBits(DEMO_IDLE, 5);
    DemoFileContents contents;
    std::string error;
    const std::string file = TamoTest::ReadWholeFile(a.demoFileName);
    ASSERT_TRUE(ParseDemoFile(reinterpret_cast<const uint8_t*>(file.data()), file.size(),
                              a.productVersion, contents, error))
        << error;
    EXPECT_EQ(contents.length, 40);
    EXPECT_EQ(contents.stream,
              std::vector<uint8_t>(closed.GetData(), closed.GetData() + closed.GetByteCount()));
    Platform::Audio::SetCrashSilence(false);
}

TEST_F(ShutdownTest, TheRectangleStoreKeepsTheFirstRectangleAndMovesWindowsBack) {
    EndApp& a = StartApp();
    WindowHandle w = a.mainWindow;
    IntRect original = GetWindowRect(w);
    EXPECT_TRUE(a.SaveOrRestoreWindowRect(w, 0));
    MoveWindow(w, 10, 20, original.Width(), original.Height());
    // Saved already: the first rectangle stays.
    EXPECT_TRUE(a.SaveOrRestoreWindowRect(w, 0));
    EXPECT_TRUE(a.SaveOrRestoreWindowRect(w, 1));
    IntRect restored = GetWindowRect(w);
    EXPECT_EQ(restored.left, original.left);
    EXPECT_EQ(restored.top, original.top);
    EXPECT_EQ(restored.Width(), original.Width());

    // Hidden windows and unknown ones are not stored, and restoring them does nothing.
    WindowHandle invisible = a.invisibleWindow;
    EXPECT_TRUE(a.SaveOrRestoreWindowRect(invisible, 0));
    EXPECT_EQ(a.savedWindowRects.count(invisible), 0u);
    EXPECT_TRUE(a.SaveOrRestoreWindowRect(invisible, 1));
}

TEST_F(ShutdownTest, RestoreIsRefusedOnlyWhileTheWindowIsDisabled) {
    EndApp a;
    for (bool disabled : {false, true}) {
        a.windowDisabled = disabled;
        EXPECT_EQ(a.AllowsRestore(), !disabled);
    }
}

}  // namespace
}  // namespace Tamo
