// The options screen against a fake host: live volumes and Cancel, the speed and
// sound samples, OK into the profile, the screen-mode boxes, the tips and the gate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/logic/HovGlobals.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovOptionsScreen.h"
#include "game/screens/HovScreenParts.h"
#include "tests/game/screens/FakeScreenHost.h"
#include "tests/support/TempHome.h"

namespace {

using TamoTest::FakeScreenHost;

// Runs the options screen against a fake host that records volumes, sounds, screen changes and
// file writes, with a profile kept in a temporary home. A test calls Init to set the controls from
// the present state, then plays the user by changing a control and calling its handler. Volumes
// and samples act at once, while speed, screen mode and the profile wait for button 0, OK; button
// 1, Cancel, puts the old volumes back. The speed, the current profile and the pause counter are
// globals that tests change, so the fixture resets them.
class OptionsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.images[FormatText(HovTexts::kBackdropFormat, GetString(HovTexts::kMenusFolder))] = {
            800, 600};
        host.images[HovScreenParts::PicturePath(110, 111)] = {30, 10};
        host.images[HovScreenParts::PicturePath(110, 112)] = {20, 26};
        // OK changes this global, so it is set anew for each test, equal to the player's own
        // speed.
        SetGameSpeed(0.5f);
        PauseCounter = 0;
        player.SetName("Fern");
        player.SetSpeed(0.5f);
    }
    void TearDown() override {
        gCurrentProfile = nullptr;
        PauseCounter = 0;
    }
    // The slider's report while dragging and once more at the release.
    void Drag(int id, std::vector<double> values) {
        Tamo::Slider* slider = screen.GetSlider(id);
        // The handler tells a drag from a release by this flag, not by the value. The list must
        // not be empty, since its last value is reported again below.
        slider->dragging = true;
        for (double v : values) {
            slider->SetValue(v);
            screen.SliderChanged(id, v);
        }
        // Cleared before the last report, which the handler therefore takes as the release and
        // answers with the sample.
        slider->dragging = false;
        screen.SliderChanged(id, values.back());
    }

    // The order of these members matters: the host needs the path from home, and the player and
    // the screen need the host's address.
    TamoTest::TempHome home;
    FakeScreenHost host{home.Path("") + "/"};
    HovProfile player{&host, 6};
    HovOptionsScreen screen{&host};
};

TEST_F(OptionsScreenTest, TheControlsStartFromTheSettingsInForce) {
    gCurrentProfile = &player;
    // Different from the global 0.5, so the slider shows that the profile's speed is the one used.
    player.SetSpeed(0.75f);
    player.SetWindowed(true);
    host.musicVolume = 0.3;
    host.sfxVolume = 0.6;
    ASSERT_TRUE(screen.Init());
    EXPECT_EQ(screen.depthOrder, 4);
    EXPECT_DOUBLE_EQ(screen.GetSlider(4)->value, 0.75);
    EXPECT_DOUBLE_EQ(screen.GetSlider(5)->value, 0.3);
    EXPECT_DOUBLE_EQ(screen.GetSlider(6)->value, 0.6);
    EXPECT_EQ(screen.GetSlider(5)->GetBounds(), Tamo::Rect(265, 258, 367, 26));
    EXPECT_TRUE(screen.GetBox(2)->checked);
    EXPECT_FALSE(screen.GetBox(3)->checked);
    EXPECT_EQ(screen.GetBox(2)->GetBounds(), Tamo::Rect(545, 382, 26, 26));
    // The right edge of OK at 395 and the left edge of Cancel at 405 leave 10 pixels, centred on x
    // 400 of the 800-pixel backdrop.
    EXPECT_EQ(screen.GetButton(0)->x + screen.GetButton(0)->width, 395);
    EXPECT_EQ(screen.GetButton(1)->x, 405);
}

TEST_F(OptionsScreenTest, VolumesActLiveAndCancelRestoresThemExactly) {
    host.musicVolume = 0.3;
    host.sfxVolume = 1.0;
    ASSERT_TRUE(screen.Init());
    Drag(5, {0.5, 0.7, 0.9});
    EXPECT_DOUBLE_EQ(host.musicVolume, 0.9);
    // The sound sample plays once, at the release, not while dragging.
    Drag(6, {0.8, 0.4});
    EXPECT_DOUBLE_EQ(host.sfxVolume, 0.4);
    EXPECT_EQ(host.sounds, std::vector<int>{4});
    screen.ButtonClick(1);
    // Compared exactly, not nearly: a 0.3 that had passed through a float on the way would no
    // longer be equal.
    EXPECT_EQ(host.musicVolume, 0.3);
    EXPECT_EQ(host.sfxVolume, 1.0);
    EXPECT_EQ(host.log, std::vector<std::string>{"options off"});
    // Speed does not change before OK.
    EXPECT_FLOAT_EQ(gGameSpeed, 0.5f);
}

TEST_F(OptionsScreenTest, TheSpeedSampleIsShiftedByWhereTheSliderIsReleased) {
    ASSERT_TRUE(screen.Init());
    struct Case {
        double value;
        double semitones;
    };
    // The shift is ten times the distance from 0.5, cut toward zero: 0.55 gives 0.5 and so 0, 0.99
    // gives 4.9 and so 4.
    for (const Case& c : {Case{1.0, 5}, Case{0.0, -5}, Case{0.55, 0}, Case{0.99, 4}}) {
        host.instances.clear();
        // Two values are dragged but a single instance is expected, the one from the release.
        Drag(4, {0.5, c.value});
        ASSERT_EQ(host.instances.size(), 1u) << c.value;
        const auto& sample = *host.instances[0];
        EXPECT_EQ(sample.id, 4);
        EXPECT_DOUBLE_EQ(sample.semitones, c.semitones) << c.value;
        EXPECT_TRUE(sample.started);
        EXPECT_FALSE(sample.looping);
        EXPECT_TRUE(sample.discardWhenDone);
    }
}

TEST_F(OptionsScreenTest, OkStoresTheSettingsAndMarksTheSpeedTipOnlyWhenTheSpeedChanged) {
    gCurrentProfile = &player;
    struct Case {
        double speed;
        bool tipSeen;
    };
    // The first case keeps the speed at 0.5, so tip 4 stays unseen; the second moves it to 0.8 and
    // marks the tip.
    for (const Case& c : {Case{0.5, false}, Case{0.8, true}}) {
        SCOPED_TRACE(c.speed);
        player.SetTipSeen(4, false);
        // A new screen for each case, so that Init takes up the settings the case before left
        // behind.
        HovOptionsScreen options(&host);
        ASSERT_TRUE(options.Init());
        // The sliders are set without calling SliderChanged, so OK has to read the values from the
        // controls themselves.
        options.GetSlider(4)->SetValue(c.speed);
        options.GetSlider(5)->SetValue(0.25);
        options.GetSlider(6)->SetValue(0.75);
        host.writes.clear();
        options.ButtonClick(0);
        EXPECT_EQ(player.IsTipSeen(4), c.tipSeen);
        EXPECT_FLOAT_EQ(gGameSpeed, static_cast<float>(c.speed));
        EXPECT_FLOAT_EQ(player.GetSpeed(), static_cast<float>(c.speed));
        EXPECT_FLOAT_EQ(player.GetMusicVolume(), 0.25f);
        EXPECT_FLOAT_EQ(player.GetSoundVolume(), 0.75f);
        // A single write for all the settings, to the file of profile 6.
        EXPECT_EQ(host.writes, std::vector<std::string>{ProfileFileName(host, 6)});
    }
}

TEST_F(OptionsScreenTest, OnlyOneScreenModeBoxIsCheckedAndOkAppliesIt) {
    ASSERT_TRUE(screen.Init());
    // Clicking the checked box keeps it checked.
    screen.GetBox(3)->SetChecked(false, false);
    screen.CheckboxChanged(3, false);
    EXPECT_TRUE(screen.GetBox(3)->checked);
    EXPECT_FALSE(screen.GetBox(2)->checked);
    screen.GetBox(2)->SetChecked(true, false);
    screen.CheckboxChanged(2, true);
    EXPECT_FALSE(screen.GetBox(3)->checked);
    // Changing the boxes switches nothing yet; the mode waits for OK.
    EXPECT_TRUE(host.log.empty());
    // A mode switched elsewhere (Alt+Enter) moves the boxes.
    host.windowed = false;
    screen.SyncScreenModeBoxes();
    EXPECT_FALSE(screen.GetBox(2)->checked);
    EXPECT_TRUE(screen.GetBox(3)->checked);
    host.windowed = true;
    screen.SyncScreenModeBoxes();
    EXPECT_TRUE(screen.GetBox(2)->checked);
    // The host now disagrees with the checked box 2, so OK has a switch to make, and it does so
    // before the screen goes off.
    host.windowed = false;
    screen.ButtonClick(0);
    EXPECT_EQ(host.log, (std::vector<std::string>{"windowed", "options off"}));
    // Two box changes and the OK click; the two syncs in between make no sound.
    EXPECT_EQ(host.sounds, (std::vector<int>{2, 2, 1}));
}

TEST_F(OptionsScreenTest, TheRowsAndTrophiesExplainThemselves) {
    gCurrentProfile = &player;
    // With completion 2 both trophies are there to be pointed at.
    player.SetCompletion(2);
    player.SetOpponentGroup(0);
    ASSERT_TRUE(screen.Init());
    struct Case {
        int x;
        int y;
        int text;  // 0 none
        int heading;
    };
    // Points inside, at the edges of and between the areas: at y 390 an x of 569 still has a tip
    // and 570 has none, and y 230 falls between two rows.
    const Case cases[] = {{133, 171, 503, 2}, {636, 212, 503, 2}, {300, 250, 505, 2},
                          {300, 320, 504, 2}, {569, 390, 506, 2}, {570, 390, 0, 0},
                          {300, 230, 0, 0},   {110, 110, 557, 1}, {140, 120, 558, 1},
                          {160, 120, 0, 0},   {110, 130, 0, 0}};
    for (const Case& c : cases) {
        std::string text;
        // Starts from values no tip is expected to give, so a heading or position left unset would
        // fail.
        int heading = -1;
        bool below = false;
        const bool found = screen.GetToolTip(c.x, c.y, text, heading, below);
        ASSERT_EQ(found, c.text != 0) << c.x << "," << c.y;
        if (!found)
            continue;
        EXPECT_EQ(heading, c.heading);
        EXPECT_TRUE(below);
        // The trophy tips also name the prize: 557 takes the rosette text itself and 558 the one
        // two ids further on, which fits group 0 set above.
        if (c.text >= 557)
            EXPECT_EQ(text,
                      FormatText(c.text, GetString(HovTexts::kFriendlyRosette + (c.text - 557) * 2),
                                 GetString(HovTexts::kYouCapital), player.GetOpponentGroupText()));
        else
            EXPECT_EQ(text, FormatText(c.text));
    }
}

TEST_F(OptionsScreenTest, ItsTipsRunUnderItsOwnPauseButNotUnderMore) {
    ASSERT_TRUE(screen.Init());
    struct Case {
        bool active;
        int pause;
        bool runs;
    };
    // The open options screen accounts for one pause, so a count of 1 lets it run. A count of 2
    // means something else has paused as well, and an inactive host stops it at any count shown
    // here.
    for (const Case& c : {Case{true, 1, true}, Case{true, 2, false}, Case{false, 1, false}}) {
        host.active = c.active;
        PauseCounter = c.pause;
        const int before = screen.updateCount;
        screen.Update();
        EXPECT_EQ(screen.updateCount != before, c.runs) << c.active << " " << c.pause;
    }
}

}  // namespace
