// The video-card test and the 3-D decision on the software device, with injected
// faults, a temporary settings store and a temporary working folder.
#include "framework/graphics/display/D3DTester.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "framework/graphics/display/D3DInterface.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/util/Globals.h"
#include "platform/display/Adapter.h"
#include "platform/display/DisplayTesting.h"
#include "platform/files/SettingsStore.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/framework/graphics/display/FakeDisplayHost.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

namespace Window = Platform::Window;
namespace Headless = Platform::Window::Headless;
namespace Dd = Platform::Display;
namespace DT = Platform::Display::Testing;

// The fixture gives this key to the host, and Store() opens the same one, so the cases read the
// very cache that the display under test writes.
const char kKey[] = "Tamo\\TesterTest";
// The cache path spells out the whole key, including the part already in kKey, because the store's
// calls here take the full path along with the value name.
const char kCache[] = "SOFTWARE\\Tamo\\TesterTest\\Test3D";

// Each case changes the host, the adapter, the faults or the stored cache first and calls Decide()
// afterwards. The decision falls inside InitDisplay, so a change made later has no part in the
// result.
class VideoCardTest : public ::testing::Test {
protected:
    // The temporary home comes first, so that whatever is stored or written afterwards lands in
    // it. The fake adapter and faults are cleared before the desktop is set, since Desktop() puts
    // its own values into the same layer.
    void SetUp() override {
        home = std::make_unique<TamoTest::TempHome>();
        DT::Reset();
        Desktop(1280, 1024, 32);
        host.settingsKey = kKey;
        host.inputs.test3D = true;
    }

    // The display goes first, while the window layer and the software device it uses are still up.
    // Direct3DErrorText is a global and would carry one case's error into the next. The home goes
    // last, after everything that may still use its files.
    void TearDown() override {
        display.reset();
        DT::Reset();
        Direct3DErrorText.clear();
        Window::Shutdown();
        home.reset();
    }

    // Both layers must describe the same screen: the window layer gets the size and work area, the
    // display layer the size and depth. The shutdown at the start lets a case call this again in
    // mid-test. A failed ASSERT leaves only this helper, not the calling test.
    void Desktop(int width, int height, uint32_t bits) {
        Window::Shutdown();
        ASSERT_TRUE(Window::Initialize(Window::Backend::Headless));
        Headless::Desktop desktop;
        desktop.width = width;
        desktop.height = height;
        desktop.workArea = {0, 0, width, height};
        desktop.refreshRate = 60;
        Headless::SetDesktop(desktop);
        DT::Desktop layer;
        layer.bitsPerPixel = bits;
        layer.width = width;
        layer.height = height;
        DT::SetDesktop(layer);
    }

    // A display that asks for 3-D as a stored "Is3D" = 1 does, set up once.
    DDInterface& Decide() {
        // Assigning over a live display would build the new one before destroying the old, so
        // cases that decide more than once reset the display in between. The host is a plain
        // pointer to the fixture's member and must outlive the display.
        display = std::make_unique<DDInterface>();
        display->host = &host;
        // Asking for 3-D before InitDisplay makes a later Is3D() of false proof that the decision
        // turned it off. With no decision the request simply stands, as NoFlagNoDecision shows.
        display->Set3D(true);
        window = MakeDisplayWindow();
        // The result is kept, not asserted, because several cases set up a device or card that is
        // refused.
        result = display->InitDisplay(window, true);
        return *display;
    }

    // Valid only after a decision was made: with test3D and automatic3D both off the pointer stays
    // null and this would dereference it.
    const D3DTester& Tester() { return *display->tester; }

    Platform::SettingsStore Store() { return Platform::SettingsStore(kKey); }

    std::string CachedText(const char* name) {
        char text[4096] = {};
        uint32_t size = sizeof(text), type = 0;
        if (!Store().QueryValue(kCache, name, text, size, type))
            return "<none>";
        return std::string(text);
    }

    // The query's outcome is ignored and the value starts at 0, so an absent number and a stored 0
    // look alike here. The callers expect nonzero numbers, which tells them apart.
    uint32_t CachedInt(const char* name) {
        uint32_t value = 0, size = 4, type = 0;
        Store().QueryValue(kCache, name, &value, size, type);
        return value;
    }

    // The cache a clean earlier run would have left, changed by the case.
    void WriteCache(uint32_t minimum, const std::string& failure) {
        // These are the numbers a first run writes itself, as the first test checks. A change to
        // either in the tester has to be followed here, or the cache no longer stands for an
        // earlier run.
        uint32_t version = 2, recommended = 14;
        // The id is derived from the software device's description, the same id the tester reports
        // when the Direct3D 8 probe is hidden.
        auto guid = Dd::GuidForDescription(Dd::SoftwareDeviceDescription());
        Store().SetValue(kCache, "Version", Platform::kRegDword, &version, 4);
        Store().SetValue(kCache, "MinVidMemory", Platform::kRegDword, &minimum, 4);
        Store().SetValue(kCache, "RecVidMemory", Platform::kRegDword, &recommended, 4);
        Store().SetValue(kCache, "DisplayGUID", Platform::kRegBinary, guid.data(), 16);
        // The size counts the terminating zero, so an empty failure is stored as one byte.
        Store().SetValue(kCache, "FailureReason", Platform::kRegSz, failure.c_str(),
                         static_cast<uint32_t>(failure.size() + 1));
        Store().SetValue(kCache, "Warning", Platform::kRegSz, "", 1);
    }

    void Fault(const DT::Faults& faults) { DT::SetFaults(faults); }

    // The home is declared first and the display after the host, so even plain member destruction
    // would take the display down before the host it points to and the folder it was set up in.
    std::unique_ptr<TamoTest::TempHome> home;
    FakeDisplayHost host;
    std::unique_ptr<DDInterface> display;
    Window::WindowHandle window = 0;
    DisplayResult result = RESULT_OK;
};

TEST_F(VideoCardTest, AFirstRunTestsWritesTheCacheAndDrawsIn3D) {
    Decide();
    // Tester() may be used only once this holds, hence ASSERT and not EXPECT.
    ASSERT_NE(display->tester, nullptr);
    EXPECT_EQ(result, RESULT_OK) << display->errorText;
    EXPECT_EQ(Tester().failure, "");
    EXPECT_EQ(Tester().warning, "");
    EXPECT_TRUE(Tester().fresh);
    EXPECT_TRUE(display->Is3D());
    EXPECT_EQ(host.freshResults, 1);
    // The test's device and the renderer's; five scenes for five tests.
    EXPECT_EQ(DT::GetCounters().devices, 2);
    EXPECT_EQ(DT::GetCounters().scenes, 5);
    // The minimum and recommended sizes are in megabytes and are the bounds that the video memory
    // test below works against.
    EXPECT_EQ(CachedInt("Version"), 2u);
    EXPECT_EQ(CachedInt("MinVidMemory"), 6u);
    EXPECT_EQ(CachedInt("RecVidMemory"), 14u);
    EXPECT_EQ(CachedText("FailureReason"), "");
    EXPECT_EQ(CachedText("Warning"), "");
    uint8_t guid[16] = {};
    uint32_t size = 16, type = 0;
    ASSERT_TRUE(Store().QueryValue(kCache, "DisplayGUID", guid, size, type));
    EXPECT_EQ(std::memcmp(guid, Tester().displayGuid, 16), 0);
    // The decision is made once per display.
    ASSERT_EQ(display->InitDisplay(window, true), RESULT_OK);
    EXPECT_EQ(DT::GetCounters().devices, 3) << "only the renderer's device again";
}

// Zero scenes show that no drawing test ran, and the single device is the one the renderer needs
// in any case.
TEST_F(VideoCardTest, AValidCleanCacheMakesNoTestDevice) {
    WriteCache(6, "");
    Decide();
    EXPECT_FALSE(Tester().fresh);
    EXPECT_TRUE(display->Is3D());
    EXPECT_EQ(DT::GetCounters().devices, 1) << "the renderer's alone";
    EXPECT_EQ(DT::GetCounters().scenes, 0);
    EXPECT_EQ(host.freshResults, 0);
}

// The two rows reach the same end by different ways: a wrong minimum spoils the cache itself,
// while a cached failure reads whole but is not believed. Both run the five scenes and overwrite
// the stored values.
TEST_F(VideoCardTest, AnInvalidOrFailedCacheIsTestedAgainAndRewritten) {
    struct Case {
        const char* what;
        uint32_t minimum;
        const char* failure;
        bool fresh;  // a cache that reads whole is not fresh, even when it is not taken
    };
    const Case cases[] = {
        {"another minimum", 5, "", true},
        {"a cached failure", 6, "Alpha blend Not Supported", false},
    };
    for (const Case& c : cases) {
        // The counters add up over the life of the fixture. Without the reset the second case
        // would see ten scenes instead of five.
        DT::ResetCounters();
        WriteCache(c.minimum, c.failure);
        Decide();
        EXPECT_EQ(Tester().fresh, c.fresh) << c.what;
        EXPECT_EQ(DT::GetCounters().scenes, 5) << c.what;
        EXPECT_EQ(CachedInt("MinVidMemory"), 6u) << c.what;
        EXPECT_EQ(CachedText("FailureReason"), "") << c.what;
        EXPECT_TRUE(display->Is3D()) << c.what;
        display.reset();
    }
}

// The rows show that a warning refuses 3-D just as a failure does: two of them have an empty
// failure and still end with Is3D() false. Both texts must reach the cache as well as the tester.
TEST_F(VideoCardTest, DeviceFaultsAndCardChecksDecideAsTheTableSays) {
    struct Case {
        const char* what;
        DT::Faults faults;
        std::string failure, warning;
        bool threeD;
    };
    DT::Faults additive;
    additive.wrongBlend = DT::WrongBlend::OneOne;
    DT::Faults offset;
    offset.offsetPixelX = 4;
    offset.offsetPixelY = 3;
    offset.offsetPixelScene = 1;
    DT::Faults a4Only;
    a4Only.capsProfile = DT::CapsProfile::A4R4G4B4Only;
    DT::Faults noDevice;
    // The injected error code returns by name in the failure text, behind the step that met it.
    noDevice.failCreateDevice = Dd::DDERR_NODIRECTDRAWHW;
    const Case cases[] = {
        {"wrong additive blend", additive, "Additive blend not supported.", "", false},
        {"one pixel offset by 5", offset, "", "Alpha blend test not uniform.", false},
        {"A4R4G4B4 only", a4Only, "", "A8R8G8B8 texture format not supported.", false},
        {"no device", noDevice, "DXError - CreateDevice: DDERR_NODIRECTDRAWHW", "", false},
    };
    for (const Case& c : cases) {
        Fault(c.faults);
        Decide();
        EXPECT_EQ(Tester().failure, c.failure) << c.what;
        EXPECT_EQ(Tester().warning, c.warning) << c.what;
        EXPECT_TRUE(Tester().fresh) << c.what;
        EXPECT_EQ(display->Is3D(), c.threeD) << c.what;
        EXPECT_EQ(CachedText("FailureReason"), c.failure) << c.what;
        EXPECT_EQ(CachedText("Warning"), c.warning) << c.what;
        // The flag is a static member, not part of one tester, so it is read through the class and
        // only for the row that forces the other texture format.
        if (c.faults.capsProfile == DT::CapsProfile::A4R4G4B4Only) {
            EXPECT_FALSE(D3DTester::testTexturesAreA8R8G8B8);
        }
        display.reset();
        // Removing the version alone is enough to have the next case tested afresh. The other
        // values may stay, since that run overwrites them.
        Store().DeleteValue(kCache, "Version");  // each case starts without a cache
        DT::Reset();
        Desktop(1280, 1024, 32);
    }
}

TEST_F(VideoCardTest, VideoMemoryIsTheAdaptersPlusTheScreen) {
    // 640 x 480 x 4 bytes is 1.17 MB of screen.
    struct Case {
        uint64_t adapter;
        std::string failure;
        bool threeD;
    };
    // The sum is 9 + 1.17 = 10 MB in the first row, between the minimum of 6 and the recommended
    // 14, and 3 + 1.17 = 4 MB in the second, below the minimum.
    const Case cases[] = {
        {9u << 20, "", true},                           // 10 MB: low, but the warning is emptied
        {3u << 20, "Not enough video memory.", false},  // 4 MB
    };
    for (const Case& c : cases) {
        // The small screen matters. At 1280 x 1024 x 4 the screen adds 5 MB, so the 3 MB adapter
        // would count as 8 MB and pass the minimum of 6.
        Desktop(640, 480, 32);
        DT::Adapter adapter;
        adapter.videoMemory = c.adapter;
        DT::SetAdapter(adapter);
        Decide();
        EXPECT_EQ(Tester().failure, c.failure);
        EXPECT_EQ(Tester().warning, "");
        EXPECT_EQ(display->Is3D(), c.threeD);
        EXPECT_EQ(CachedText("FailureReason"), c.failure);
        display.reset();
        Store().DeleteValue(kCache, "Version");
    }
}

TEST_F(VideoCardTest, A24BitDesktopCannotBeTested) {
    Desktop(1280, 1024, 24);
    Decide();
    EXPECT_EQ(Tester().failure, "Can't test 24-bit mode.");
    EXPECT_FALSE(display->Is3D());
}

TEST_F(VideoCardTest, CardListsAndOldDriversRefuseTheCardButTheTestsStillRun) {
    struct Case {
        const char* what;
        const char* blockList;  // null: no file
        const char* allowList;
        int driverYear;  // 0: the program file
    };
    // The first row's entry differs in letter case, has blanks around it and names only the
    // beginning of the card's description, yet it must match. The file also opens with an empty
    // line, which must not disturb the match.
    const Case cases[] = {
        {"reserved card in other letter case", "  RESERVED test CARD  \n", nullptr, 0},
        {"no lists, driver dated 2001", nullptr, nullptr, 2001},
        {"an allow list without it", nullptr, "Some Other Card\n", 0},
    };
    for (const Case& c : cases) {
        // Each case has its own home inside the loop, so the list files of one row are gone before
        // the next one looks for them.
        TamoTest::TempHome place;
        DT::ResetCounters();
        DT::Adapter adapter;
        adapter.description = "Reserved Test Card Mk 2";
        if (c.blockList)
            TamoTest::WriteWholeFile(place.Path("work/vhwb.dat"), std::string("\n") + c.blockList);
        if (c.allowList)
            TamoTest::WriteWholeFile(place.Path("work/vhw.dat"), c.allowList);
        if (c.driverYear) {
            adapter.driver = place.Path("driver.so");
            TamoTest::WriteWholeFile(adapter.driver, "driver");
            // The year counts from 1900 and the month from 0, so 2001 becomes 101 and 5 means
            // June. A day in mid-year stays in 2001 whatever the local time zone. Access and
            // modification time are both set, as utime takes the pair.
            std::tm when{};
            when.tm_year = c.driverYear - 1900;
            when.tm_mon = 5;
            when.tm_mday = 15;
            utimbuf times{std::mktime(&when), std::mktime(&when)};
            ASSERT_EQ(utime(adapter.driver.c_str(), &times), 0);
        }
        DT::SetAdapter(adapter);
        host.settingsKey = "";  // no cache: each case tests afresh
        Decide();
        EXPECT_EQ(Tester().failure, "") << c.what;
        // The refusal is a warning, not a failure: the drawing tests all ran and passed, and the
        // card is turned down for its name or its driver's age.
        EXPECT_EQ(Tester().warning, "Unsupported video card: Reserved Test Card Mk 2") << c.what;
        EXPECT_EQ(DT::GetCounters().scenes, 5) << c.what;
        EXPECT_FALSE(display->Is3D()) << c.what;
        display.reset();
    }
}

TEST_F(VideoCardTest, WithoutTheDirect3D8ProbeTheIdentityComesFromDirectDraw) {
    DT::Faults faults;
    faults.hideDirect3D8 = true;
    Fault(faults);
    uint8_t guid[16];
    std::string driver, description;
    // Calling the probe directly first proves that the fault is in force. The outputs are not read
    // after a false return.
    EXPECT_FALSE(GetDirect3D8AdapterInfo(guid, driver, description));
    Decide();
    EXPECT_EQ(Tester().description, Dd::SoftwareDeviceDescription());
    auto expected = Dd::GuidForDescription(Dd::SoftwareDeviceDescription());
    EXPECT_EQ(std::memcmp(Tester().displayGuid, expected.data(), 16), 0);
    EXPECT_TRUE(display->Is3D());
}

TEST_F(VideoCardTest, ADemoPlaybackTakesTheRecordedOutcome) {
    host.playing = true;
    // The first recorded text comes back as the failure, the second is the warning.
    host.recordedTexts = {"Additive blend not supported.", ""};
    host.recordedFlag = true;
    Decide();
    EXPECT_EQ(Tester().failure, "Additive blend not supported.");
    EXPECT_TRUE(Tester().fresh);
    EXPECT_FALSE(display->Is3D());
    EXPECT_EQ(DT::GetCounters().devices, 0) << "no test and no renderer";
    // A version would have been stored by a real test run, so its absence shows that playback
    // leaves this machine's cache alone.
    EXPECT_EQ(CachedText("Version"), "<none>");
}

TEST_F(VideoCardTest, CachedTextsAreTakenToTheirStoredLength) {
    WriteCache(6, "");
    // A warning stored without its terminating zero still reads whole.
    Store().SetValue(kCache, "Warning", Platform::kRegSz, "Low video memory.", 17);
    Decide();
    EXPECT_FALSE(Tester().fresh);
    EXPECT_EQ(Tester().warning, "Low video memory.");
    display.reset();
    // One longer than the room for it makes the cache invalid: the tests run.
    std::string huge(5000, 'x');
    Store().SetValue(kCache, "Warning", Platform::kRegSz, huge.c_str(),
                     static_cast<uint32_t>(huge.size() + 1));
    DT::ResetCounters();
    Decide();
    EXPECT_TRUE(Tester().fresh);
    EXPECT_EQ(DT::GetCounters().scenes, 5);
}

TEST_F(VideoCardTest, NoFlagNoDecision) {
    host.inputs.test3D = false;
    Decide();
    EXPECT_EQ(display->tester, nullptr);
    EXPECT_TRUE(display->Is3D()) << "as the application set it";
    // The automatic flag turns a clean result into 3-D on.
    display.reset();
    host.inputs.automatic3D = true;
    // The display is built by hand because Decide() would call Set3D(true) and hide whether the
    // automatic flag did the work. test3D is still off here.
    display = std::make_unique<DDInterface>();
    display->host = &host;
    ASSERT_EQ(display->InitDisplay(window, true), RESULT_OK) << display->errorText;
    EXPECT_TRUE(display->Is3D());
}

}  // namespace
}  // namespace Tamo
