// Volumes and mutes, web addresses, clipboard, product version, and the live-image
// set with the 3-D switch.
#include <gtest/gtest.h>

#include "framework/graphics/display/D3DInterface.h"
#include "framework/graphics/display/D3DTester.h"
#include "platform/display/DisplayTesting.h"

#include <memory>
#include <string>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/system/Module.h"
#include "platform/system/Shell.h"
#include "platform/system/Version.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

using namespace Platform::Window;

class VolumeProbe : public MusicInterface {
public:
    double given = -1.0;
    void SetMusicVolume(double volume) override { given = volume; }
};

// Counts the calls instead of shutting down: the override does not reach the base class, so the
// application stays usable after it has asked to quit.
class ShutdownProbe : public TamoAppBase {
public:
    int shutdowns = 0;
    void Shutdown() override { ++shutdowns; }
};

// Runs each test on an application whose music player is a probe. The raw pointers sound and music
// are borrowed from the application's own smart pointers, so they are valid only until a test
// resets those or the application itself.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Clock::SetVirtual(true);
        // A failed assertion here skips the test body, but TearDown still runs; resetting the
        // empty app pointer does no harm then.
        ASSERT_TRUE(Initialize(Backend::Headless));
        app = std::make_unique<ShutdownProbe>();
        app->soundManager = std::make_unique<DSoundManager>(0, false);
        app->musicInterface = std::make_unique<VolumeProbe>();
        sound = static_cast<DSoundManager*>(app->soundManager.get());
        music = static_cast<VolumeProbe*>(app->musicInterface.get());
    }
    void TearDown() override {
        // The application goes first, because its destructor destroys windows and needs the window
        // layer still running.
        app.reset();
        // A test's launcher may capture that test's locals by reference. Removing it here keeps a
        // later test from calling into variables that no longer exist.
        Platform::SetWebLauncher({});
        Platform::Window::Shutdown();
    }

    // Declared before app, so the temporary home is in place before any application exists and
    // outlasts it.
    TamoTest::TempHome home;
    std::unique_ptr<ShutdownProbe> app;
    DSoundManager* sound = nullptr;
    VolumeProbe* music = nullptr;
};

TEST_F(ServicesTest, MutesAreCountedAndTheStoredVolumesKept) {
    app->SetMusicVolume(0.3);
    app->SetSfxVolume(0.8);
    struct Step {
        const char* operation;
        int count, automatic;
        bool silent;
    };
    // The rows run on one application, so the counts carry over from row to row: the total goes 1,
    // 2, 1, 0, 0, 1, 0.
    const std::vector<Step> steps = {
        {"mute auto", 1, 1, true},
        {"mute", 2, 1, true},
        {"unmute auto", 1, 0, true},   // the user's mute stays: "Muted" would be saved as 1
        {"unmute auto", 0, 0, false},  // more unmutes than automatic mutes: not below 0
        {"unmute", 0, 0, false},       // nothing to lift, the volumes are re-applied anyway
        {"mute auto", 1, 1, true},
        {"unmute", 0, 0, false},  // the automatic count follows the total down
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.operation);
        // Reset before each step, so the check below proves that this very step handed over a
        // volume, even a step that leaves the counts unchanged.
        music->given = -1.0;
        std::string op = step.operation;
        bool automatic = op.find("auto") != std::string::npos;
        // Only a match at position 0 counts. "unmute auto" also contains "mute", at index 2, and a
        // plain search would take it for a mute.
        if (op.rfind("mute", 0) == 0)
            app->Mute(automatic);
        else
            app->Unmute(automatic);
        EXPECT_EQ(app->muteCount, step.count);
        EXPECT_EQ(app->automaticMuteCount, step.automatic);
        EXPECT_EQ(app->IsMuted(), step.silent);
        EXPECT_DOUBLE_EQ(music->given, step.silent ? 0.0 : 0.3);
        EXPECT_DOUBLE_EQ(sound->EffectsVolume(), step.silent ? 0.0 : 0.8);
        // The getters report what the user chose, not what is heard: they stay at 0.3 and 0.8
        // while the players above are given 0.0.
        EXPECT_DOUBLE_EQ(app->GetMusicVolume(), 0.3);
        EXPECT_DOUBLE_EQ(app->GetSfxVolume(), 0.8);
    }
}

TEST_F(ServicesTest, VolumesSetWhileMutedWaitForTheUnmute) {
    app->Mute(false);
    app->SetSfxVolume(0.5);
    EXPECT_DOUBLE_EQ(app->GetSfxVolume(), 0.5);
    // The new volume is remembered but must not reach the mixer, or setting a volume would end the
    // mute.
    EXPECT_DOUBLE_EQ(sound->EffectsVolume(), 0.0);
    app->Unmute(false);
    EXPECT_DOUBLE_EQ(sound->EffectsVolume(), 0.5);
}

TEST_F(ServicesTest, MasterVolumeIsTheMixersAndLeavesTheOthersAlone) {
    app->SetMusicVolume(0.4);
    app->SetMasterVolume(0.25);
    // On a scale of 65535 steps 0.25 falls at 16383.75, so a value held in whole steps cannot
    // match exactly. The tolerance is one such step.
    EXPECT_NEAR(app->GetMasterVolume(), 0.25, 1.0 / 65535);
    EXPECT_DOUBLE_EQ(app->GetMusicVolume(), 0.4);
}

TEST_F(ServicesTest, AWebAddressIsOpenedOncePerAddressWhileItOpens) {
    std::vector<std::string> launched;
    bool launcherWorks = true;
    // Both locals are captured by reference, so clearing launcherWorks later changes the answer
    // without installing a new launcher.
    Platform::SetWebLauncher([&](const std::string& address) {
        launched.push_back(address);
        return launcherWorks;
    });
    EXPECT_TRUE(app->OpenWebAddress("https://example.com/a", false));
    // The same address is still opening, so the call reports success without a second launch. A
    // different address, as in the next call, is launched at once.
    EXPECT_TRUE(app->OpenWebAddress("https://example.com/a", false));
    EXPECT_EQ(launched.size(), 1u);
    EXPECT_TRUE(app->OpenWebAddress("https://example.com/b", true));
    EXPECT_EQ(launched,
              (std::vector<std::string>{"https://example.com/a", "https://example.com/b"}));
    EXPECT_TRUE(app->webAddressOpening);

    // Ends the opening of the second address. That one was requested with true, which is what
    // leads to the single Shutdown call counted below.
    app->WebAddressOpened("https://example.com/b");
    EXPECT_FALSE(app->webAddressOpening);
    EXPECT_EQ(app->shutdowns, 1) << "asked to quit once the browser is up";

    launcherWorks = false;
    EXPECT_FALSE(app->OpenWebAddress("https://example.com/c", false));
    EXPECT_FALSE(app->webAddressOpening);
    // Refused without asking the launcher: no shell, no other schemes.
    EXPECT_FALSE(app->OpenWebAddress("file:///etc/passwd", false));
    // The three are a, b and c: the launcher was asked about c and recorded it before it refused.
    EXPECT_EQ(launched.size(), 3u);
}

TEST_F(ServicesTest, ClipboardTextRoundTripsAndIsRecordedForDemos) {
    // Neither \xE9 before a space nor a lone \x80 is valid UTF-8, so the text survives only if its
    // bytes come back unchanged.
    app->PutClipboardText("Caf\xE9 \x80");
    EXPECT_EQ(app->GetClipboardText(), "Caf\xE9 \x80");

    app->demoRecording = true;
    EXPECT_EQ(app->GetClipboardText(), "Caf\xE9 \x80");
    EXPECT_GT(app->demoStream.GetByteCount(), 0) << "the read went into the demo";
    app->demoRecording = false;

    // A replay neither writes the user's clipboard nor reads it.
    app->demoPlaying = true;
    app->PutClipboardText("from the replay");
    // Cleared before the read, so that the text comes from the clipboard and shows the replay's
    // text never got there.
    app->demoPlaying = false;
    EXPECT_EQ(app->GetClipboardText(), "Caf\xE9 \x80");
}

TEST_F(ServicesTest, ProductVersionIsTheProgramsOwn) {
    EXPECT_EQ(app->QueryProductVersion(Platform::ProgramPath()),
              Platform::CompiledProductVersion());
    // Two bytes are enough to exist as a file but hold no version data; the answer is then an
    // empty string.
    TamoTest::WriteWholeFile("other.exe", "MZ");
    EXPECT_EQ(app->QueryProductVersion("other.exe"), "");
}

// ---- Live images and the 3-D switch ----

TEST_F(ServicesTest, NoVideoCardTestMeansNoCleanThreeDResult) {
    app->display = std::make_unique<DDInterface>();
    EXPECT_FALSE(app->Is3DTestClean()) << "no video-card test has run";
}

TEST_F(ServicesTest, ThreeDThatCannotStartFallsBackToPlainDrawingSilently) {
    // Empties both slots before Initialize. From here on the fixture's sound and music point to
    // destroyed objects and must not be used in this test.
    app->soundManager.reset();
    app->musicInterface.reset();
    app->Initialize();
    ASSERT_TRUE(app->initialized);
    ASSERT_FALSE(app->Uses3D());
    // Boxes are compared with this earlier count, since the list may already hold some.
    size_t boxesBefore = Headless::ShownBoxes().size();

    Platform::Display::Testing::Faults noDevice;
    // Lets the switch to 3-D begin and then fail at device creation, which forces the fallback
    // path.
    noDevice.failCreateDevice = Platform::Display::DDERR_OUTOFVIDEOMEMORY;
    Platform::Display::Testing::SetFaults(noDevice);
    app->SetHardwareAcceleration(true, true);
    // The faults are not part of the application and would outlast it, so they are lifted as soon
    // as the switch has been tried.
    Platform::Display::Testing::SetFaults({});
    EXPECT_FALSE(app->Uses3D());
    EXPECT_FALSE(app->display->Is3D());
    // The flag records that a switch was tried, not that it succeeded.
    EXPECT_TRUE(app->changed3DThisRun);
    EXPECT_TRUE(app->display->IsInitialized()) << "the 2-D display was set up again";
    EXPECT_EQ(Headless::ShownBoxes().size(), boxesBefore);

    // Without re-initialisation only the flag changes, for the next set-up.
    app->changed3DThisRun = false;
    app->SetHardwareAcceleration(true, false);
    EXPECT_TRUE(app->Uses3D());
    EXPECT_TRUE(app->changed3DThisRun);
    app->changed3DThisRun = false;
    app->SetHardwareAcceleration(true, true);
    EXPECT_FALSE(app->changed3DThisRun) << "asking for the current setting changes nothing";
    // Only the flag was raised above, without a set-up behind it, so it is lowered again before
    // the application is destroyed.
    app->display->Set3D(false);
}

TEST_F(ServicesTest, ThreeDThatStartsDrawsTheScreenThroughTheRenderer) {
    app->soundManager.reset();
    app->musicInterface.reset();
    app->Initialize();
    ASSERT_TRUE(app->initialized);
    app->SetHardwareAcceleration(true, true);
    EXPECT_TRUE(app->Uses3D());
    ASSERT_TRUE(app->display->IsInitialized());
    // The flag alone proves little, as it can be set without a set-up; an existing device shows
    // that 3-D really started. After the switch back the renderer remains, but its device is gone.
    EXPECT_NE(app->display->Renderer()->device, nullptr);
    app->SetHardwareAcceleration(false, true);
    EXPECT_FALSE(app->Uses3D());
    EXPECT_EQ(app->display->Renderer()->device, nullptr);
}

// The first start with "Is3D" = 1 and no cache tests the card, draws in 3-D and
// drops the stored choice, so the next start is 2-D; stored again, it stays, because
// the valid cache makes the result not fresh.
TEST_F(ServicesTest, AStoredIs3DRunsTheVideoCardTestAndAFreshResultDropsIt) {
    app->soundManager.reset();
    app->musicInterface.reset();
    sound = nullptr;
    music = nullptr;
    // The name must come before the write, because without one registry writes fail and store
    // nothing.
    app->registryKeyName = "Tamo\\ServicesTest";
    app->WriteRegistryBool("Is3D", true);
    app->Initialize();
    ASSERT_TRUE(app->initialized);
    ASSERT_NE(app->display->tester, nullptr);
    EXPECT_TRUE(app->display->tester->fresh);
    EXPECT_TRUE(app->Is3DTestClean());
    EXPECT_TRUE(app->Uses3D());
    bool stored = false;
    EXPECT_FALSE(app->ReadRegistryBool("Is3D", stored)) << "a fresh result drops the choice";

    // The order matters: the first pass relies on the value dropped by the run above, while the
    // second leaves it stored.
    for (bool storedAgain : {false, true}) {
        // Destroyed before its successor is built; a plain assignment would run the old destructor
        // after the new constructor, with both alive in between. The temporary home stays, and
        // with it the registry and the cache.
        app.reset();
        app = std::make_unique<ShutdownProbe>();
        app->soundManager = nullptr;
        app->musicInterface = nullptr;
        app->registryKeyName = "Tamo\\ServicesTest";
        if (storedAgain)
            app->WriteRegistryBool("Is3D", true);
        app->Initialize();
        ASSERT_TRUE(app->initialized);
        EXPECT_EQ(app->Uses3D(), storedAgain);
        EXPECT_EQ(app->ReadRegistryBool("Is3D", stored), storedAgain);
        if (storedAgain) {
            EXPECT_FALSE(app->display->tester->fresh) << "the cache stood";
        }
    }
}

TEST_F(ServicesTest, ScreenImageAndTreeFollowADrawInVideoMemoryChange) {
    app->display = std::make_unique<DDInterface>();
    // Cleared before each call, so a set flag can only come from that call. Setting the value it
    // already has must not mark the tree again.
    app->widgetManager->dirty = false;
    app->SetDrawInVideoMemory(true);
    EXPECT_TRUE(app->display->drawInVideoMemory);
    EXPECT_TRUE(app->widgetManager->dirty);
    app->widgetManager->dirty = false;
    app->SetDrawInVideoMemory(true);
    EXPECT_FALSE(app->widgetManager->dirty);
}

}  // namespace
}  // namespace Tamo
