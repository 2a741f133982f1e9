// The title, profiles, delete and player screens against a fake host: the list's
// layout, selection and deletion, the new player's profile, the veils and the tips.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLookups.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovDeleteScreen.h"
#include "game/screens/HovPlayerScreen.h"
#include "game/screens/HovProfilesScreen.h"
#include "game/screens/HovScreenParts.h"
#include "game/screens/HovTitleScreen.h"
#include "game/screens/HovTutorial.h"
#include "tests/game/screens/FakeScreenHost.h"
#include "tests/support/DrawingFakes.h"
#include "tests/support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using HovScreenParts::PicturePath;
using TamoTest::FakeScreenHost;
using TamoTest::NotingFont;
using TamoTest::RecordingImage;

// Draws the screen once and counts the darkenings. The draw itself can mark the veil as laid, so
// two calls in a row may give different answers and their order in a test matters.
int DimsIn(Tamo::Widget& screen) {
    RecordingImage image(800, 600);
    Tamo::Graphics g(&image);
    screen.Draw(g);
    return static_cast<int>(image.Named("DimRect").size());
}

// Fills the global profile slots with fresh objects for each test. Tests that loop over cases call
// TearDown and SetUp themselves between cases, so both must work repeatedly on the same host.
class ProfileScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removes the profile files of an earlier case, which would otherwise occupy ids and
        // change the next result.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The first picture is the profile list's: the layout test derives its positions from 500
        // x 560.
        host.images[PicturePath(185, 186)] = {500, 560};
        host.images[PicturePath(233, 234)] = {360, 230};
        host.images[PicturePath(183, 184)] = {466, 560};
        host.images[PicturePath(113, 114)] = {800, 600};
        for (int i = 0; i < 6; ++i)
            host.images[PicturePath(41, 51 + i)] = {32, 32};
        // Id -1 makes a slot without a valid profile. The slots are filled, not left null, because
        // the screens and tests use them without checking.
        for (int i = 0; i < kProfileSlotCount; ++i)
            gProfileSlots[i] = new HovProfile(&host, -1);
        PauseCounter = 0;
    }
    void TearDown() override {
        // Cleared before the loop, since it may point at one of the slots about to be deleted.
        gCurrentProfile = nullptr;
        // The loop variable is a reference to the pointer, so the global slot itself becomes null
        // and a later SetUp starts from an empty array.
        for (HovProfile*& slot : gProfileSlots) {
            delete slot;
            slot = nullptr;
        }
    }
    // Valid profiles in the first slots, in list order, with their files written.
    void MakeProfiles(const std::vector<std::string>& names) {
        for (size_t i = 0; i < names.size(); ++i) {
            HovProfile* p = gProfileSlots[i];
            p->SetId(static_cast<int>(i));
            p->SetName(names[i]);
            // Volume and speed differ by slot so that a test can tell whose settings are in force:
            // slot 0 has music 0.1 and speed 0, slot 1 has 0.2 and 0.25, slot 2 has 0.3 and 0.5.
            p->SetMusicVolume(0.1f * static_cast<float>(i + 1));
            p->SetSoundVolume(0.5f);
            p->SetSpeed(0.25f * static_cast<float>(i));
            ASSERT_TRUE(SaveProfile(*p, host));
        }
        // Saving the profiles recorded writes of its own; they are dropped so that a test sees
        // only what the screen writes.
        host.writes.clear();
    }
    std::string FileOf(int id) { return ProfileFileName(host, id); }

    TamoTest::TempHome home;
    // Built from home and used by host, so it has to stay between the two.
    std::string folder = home.Path("data") + "/";
    FakeScreenHost host{folder};
};

TEST_F(ProfileScreensTest, TheListShowsTheValidProfilesThenOneNewEntry) {
    struct Case {
        int profiles;
        int listed;
        bool newEntry;
    };
    // The cases are an empty list, a partly filled one and a full one. Ten profiles use up the
    // slots, which leaves no room for the new entry.
    for (const Case& c : {Case{0, 1, true}, Case{3, 4, true}, Case{10, 10, false}}) {
        SCOPED_TRACE(c.profiles);
        // The names are "a", "bb", "ccc" and so on: already in list order and of growing length,
        // so the widest line is not simply the first.
        std::vector<std::string> names;
        for (int i = 0; i < c.profiles; ++i)
            names.push_back(std::string(1 + i, static_cast<char>('a' + i)));
        MakeProfiles(names);
        HovProfilesScreen screen(&host);
        ASSERT_TRUE(screen.Init());
        // This gives 150 and 20, so the first entry stands at (249, 134) and the fourth at (249,
        // 242). Rows are 33 high on a step of 36, which leaves 3 pixels between them.
        const int bx = (800 - 500) / 2;
        const int by = (600 - 560) / 2;
        int children = 0;
        for (int i = 0; i < kProfileSlotCount; ++i) {
            HovProfile* slot = gProfileSlots[i];
            EXPECT_EQ(slot->IsListed(), i < c.listed) << i;
            EXPECT_EQ(slot->IsNewEntry(), c.newEntry && i == c.listed - 1) << i;
            // Only listed slots become children of the screen; the rest keep existing without a
            // parent.
            if (slot->Parent() == &screen) {
                ++children;
                EXPECT_EQ(slot->GetBounds(), Tamo::Rect(bx + 99, by + 114 + 36 * i, 300, 33));
            }
        }
        EXPECT_EQ(children, c.listed);
        // The widest line sets the entries' width and the trophy column.
        int widest = 0;
        for (int i = 0; i < c.profiles; ++i)
            widest = std::max(widest, GetProfileFont(host)->StringWidth(
                                          HovScreenParts::ProfileLine(*gProfileSlots[i])));
        // A widest line of 100 would give 150 + 100 + 25 = 275. Without profiles the width stays 0
        // and the column falls at 325.
        EXPECT_EQ(screen.GetTrophyColumnX(), bx + (300 - widest) / 2 + 25);
        // With ten profiles Select always selects; on the new entry Delete is grey.
        EXPECT_EQ(screen.GetDeleteButton()->disabled, c.profiles == 0);
        // The last listed entry is the new one unless the list is full, so this covers both states
        // of the button.
        screen.SelectEntry(c.listed - 1);
        EXPECT_EQ(screen.GetDeleteButton()->disabled, c.newEntry);
        EXPECT_EQ(screen.GetDeleteButton()->GetColorEntry(0),
                  c.newEntry ? Tamo::Color(160, 160, 160) : Tamo::Color(255, 255, 255));
        // The screen lets go of the slots before TearDown deletes them, because the listed ones
        // are its children.
        screen.Shutdown();
        TearDown();
        SetUp();
    }
}

TEST_F(ProfileScreensTest, AListEntryDrawsTrophiesBeforeItsPortraitThenItsLineAndFrames) {
    // Pictures of distinct widths, so each one's place shows which it is.
    TamoTest::Picture portrait(24, 28);
    // Indexed by 2 * (level - 1) + group, so each completion level has a pair of trophies, one for
    // each opponent group.
    TamoTest::Picture trophies[HovLookups::kTrophyCount] = {{10, 20}, {11, 20}, {12, 20}, {13, 20}};
    // Lends the local pictures to the global lookups and takes them back in its destructor, so
    // that a failed assertion cannot leave the globals pointing at dead objects. It is declared
    // after the pictures and therefore goes before them.
    struct Lent {
        Lent(Tamo::Image* portrait, TamoTest::Picture* trophies) {
            HovLookups::portraits[3] = portrait;
            for (int i = 0; i < HovLookups::kTrophyCount; ++i)
                HovLookups::trophies[i] = &trophies[i];
        }
        ~Lent() {
            HovLookups::portraits[3] = nullptr;
            for (Tamo::Image*& trophy : HovLookups::trophies)
                trophy = nullptr;
        }
    } lent(&portrait, trophies);
    // The game's profile-list font, noting what it is asked to draw.
    ASSERT_NE(GetProfileFont(host), nullptr);
    // The copy keeps the real font's measurements, so expected widths still hold. The host takes
    // over the object; the raw pointer kept beside it is only for reading the notes.
    auto noting = std::make_unique<NotingFont>(*GetProfileFont(host));
    NotingFont* font = noting.get();
    host.ReplaceFont(HovTexts::kProfileListFont, std::move(noting));
    struct Case {
        bool newEntry;
        bool highlighted;
        int group;
        int completion;
        bool listed;
    };
    // An entry off the list (the options screen's line) shows no pictures either.
    for (const Case& c : {Case{false, false, 1, 2, true}, Case{false, true, 0, 1, true},
                          Case{false, false, 0, 0, true}, Case{true, true, 1, 2, true},
                          Case{false, false, 1, 2, false}}) {
        SCOPED_TRACE(::testing::Message()
                     << c.newEntry << c.highlighted << c.group << c.completion << c.listed);
        HovProfile entry(&host, 0);
        entry.SetName("Ash");
        entry.SetPortrait(3);
        entry.SetOpponentGroup(c.group);
        entry.SetCompletion(c.completion);
        entry.SetNewEntry(c.newEntry);
        entry.SetHighlighted(c.highlighted);
        entry.SetListed(c.listed);
        // The width is given by hand here, whereas on the list the widest line sets it.
        entry.SetEntryWidth(120);
        entry.SetBounds(0, 0, 300, 33);
        RecordingImage image(800, 600);
        Tamo::Graphics g(&image);
        font->drawn.clear();
        entry.Draw(g);

        // Each opponent group has its own line format, the second directly after the first in the
        // text table.
        const std::string text =
            c.newEntry ? GetString(HovTexts::kNewProfileEntry)
                       : FormatText(HovTexts::kProfileLineFormat + c.group, std::string("Ash"));
        // The new entry is measured by itself, with 17 pixels added on each side. For the others
        // the shared width of 120 gives x = 90 + 17 = 107, whatever the name's length.
        const int t = c.newEntry ? font->StringWidth(text) + 34 : 120;
        const int x = (300 - t) / 2 + 17;
        const Tamo::Color ink =
            c.highlighted ? Tamo::Color(235, 240, 31) : Tamo::Color(255, 255, 255);
        // The highlight is laid first, over the whole entry.
        const std::vector<TamoTest::DrawnCall> fills = image.Named("FillRect");
        ASSERT_EQ(fills.size(), c.highlighted ? 1u : 0u);
        if (c.highlighted) {
            EXPECT_EQ(image.calls.front().op, "FillRect");
            EXPECT_EQ(fills[0].rect, Tamo::Rect(0, 0, 300, 33));
            EXPECT_EQ(fills[0].color, Tamo::Color(235, 240, 31, 65));
        }
        // The portrait left of the line, then trophies right to left before it; the new
        // entry has neither.
        std::vector<std::pair<const Tamo::Image*, Tamo::Point>> pictures;
        for (const TamoTest::DrawnCall& call : image.Named("DrawImage"))
            pictures.push_back({call.image, Tamo::Point(call.x, call.y)});
        std::vector<std::pair<const Tamo::Image*, Tamo::Point>> expected;
        if (c.listed && !c.newEntry) {
            // The offset runs leftward from the line. With completion 2 and group 1 the portrait
            // is at 107 - 29 = 78, then the trophy of width 13 at 61 and the one of width 11 at
            // 46.
            int o = -5 - portrait.width;
            expected.push_back({&portrait, Tamo::Point(x + o, 2)});
            for (int k = c.completion; k >= 1; --k) {
                const Tamo::Image* trophy = &trophies[2 * (k - 1) + c.group];
                o -= 4 + trophy->width;
                expected.push_back({trophy, Tamo::Point(x + o, 5)});
            }
        }
        // Comparing whole vectors checks the drawing order as well as the places, and fails on a
        // picture too many.
        EXPECT_EQ(pictures, expected);
        // The line, in the frames' colour, with its baseline there.
        ASSERT_EQ(font->drawn.size(), 1u);
        EXPECT_EQ(font->drawn[0].text, text);
        EXPECT_EQ(font->drawn[0].color, ink);
        // The integer division makes 33 / 2 count as 16, so a font of height 20 would have its
        // baseline at 10 + 16 - 2 = 24.
        EXPECT_EQ(Tamo::Point(font->drawn[0].x, font->drawn[0].y),
                  Tamo::Point(x, font->Height() / 2 + 33 / 2 - 2));
        // One frame, two when highlighted, each inside the last, in the line's colour.
        const std::vector<TamoTest::DrawnCall> frames = image.Named("DrawRect");
        ASSERT_EQ(frames.size(), c.highlighted ? 2u : 1u);
        for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
            // For this entry the outer frame is (0, 0, 299, 32) and the highlighted entry's inner
            // one (1, 1, 297, 30).
            EXPECT_EQ(frames[i].rect, Tamo::Rect(i, i, 300 - 2 * i - 1, 33 - 2 * i - 1)) << i;
            EXPECT_EQ(frames[i].color, ink) << i;
        }
        EXPECT_EQ(image.calls.back().op, "DrawRect");
    }
}

// The seats' portraits are taller than a list row: the row shows the whole portrait
// scaled to its height inside the 2-pixel margins, not its top cut at the row's edge,
// and the trophies stand before the smaller picture.
TEST_F(ProfileScreensTest, AListEntryShowsATallPortraitWholeAtTheRowsHeight) {
    // At 68 pixels this is higher than the row, unlike the portrait of 28 in the test before,
    // which is drawn unscaled.
    TamoTest::Picture portrait(74, 68);
    TamoTest::Picture trophy(10, 20);
    HovLookups::portraits[3] = &portrait;
    HovLookups::trophies[0] = &trophy;
    HovProfile entry(&host, 0);
    entry.SetName("Ash");
    entry.SetPortrait(3);
    entry.SetOpponentGroup(0);
    entry.SetCompletion(1);
    entry.SetListed(true);
    entry.SetEntryWidth(120);
    entry.SetBounds(0, 0, 300, 33);
    RecordingImage image(800, 600);
    Tamo::Graphics g(&image);
    entry.Draw(g);
    // Taken back straight after the draw and before the first assertion that could leave the test,
    // since the pictures are locals.
    HovLookups::portraits[3] = nullptr;
    HovLookups::trophies[0] = nullptr;

    const int x = (300 - 120) / 2 + 17;
    // 29 pixels of room: 74 x 68 becomes 31 x 29.
    const std::vector<TamoTest::DrawnCall> scaled = image.Named("DrawImageStretched");
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_EQ(scaled[0].image, &portrait);
    // The width is 74 * 29 / 68, about 31.6, rounded down to 31. With x at 107 the portrait starts
    // at 71 and the trophy, 4 pixels further left, at 57.
    EXPECT_EQ(scaled[0].dest, Tamo::Rect(x - 5 - 31, 2, 31, 29));
    EXPECT_LE(scaled[0].dest.y + scaled[0].dest.height, 33 - 2);
    const std::vector<TamoTest::DrawnCall> drawn = image.Named("DrawImage");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].image, &trophy);
    EXPECT_EQ(Tamo::Point(drawn[0].x, drawn[0].y), Tamo::Point(x - 5 - 31 - 4 - 10, 5));
}

TEST_F(ProfileScreensTest, SelectOpensThePlayerScreenOnTheNewEntryOrAppliesTheProfile) {
    MakeProfiles({"Ash", "Bea"});
    gProfileSlots[1]->SetWindowed(true);
    HovProfilesScreen screen(&host);
    ASSERT_TRUE(screen.Init());
    // Two valid profiles fill slots 0 and 1, so slot 2 is the new entry, and that slot number is
    // what the player screen receives.
    screen.SelectEntry(2);
    screen.ButtonClick(0);
    EXPECT_EQ(host.log, (std::vector<std::string>{"player on 2", "profiles off"}));

    host.log.clear();
    screen.SelectEntry(1);
    screen.ButtonClick(0);
    EXPECT_EQ(gCurrentProfile, gProfileSlots[1]);
    // The host notes the id of the profile that was current at the time of writing, so this also
    // shows that the switch came first.
    EXPECT_EQ(host.settingsWritten, std::vector<int>{1});
    EXPECT_FLOAT_EQ(gGameSpeed, 0.25f);
    // Slot 1 was given 0.1 * 2. The tolerance absorbs the step from float to double.
    EXPECT_NEAR(host.musicVolume, 0.2, 1e-6);
    EXPECT_NEAR(host.sfxVolume, 0.5, 1e-6);
    EXPECT_EQ(host.log, (std::vector<std::string>{"windowed", "profiles off"}));

    // Delete asks with the profile's line and keeps the list open.
    host.log.clear();
    screen.ButtonClick(1);
    // The line format is the second one because the profile still has its default opponent group,
    // 1.
    EXPECT_EQ(host.log, std::vector<std::string>{
                            "delete on " + FormatText(HovTexts::kProfileLineFormat + 1, "Bea")});
    EXPECT_EQ(host.sounds, (std::vector<int>{1, 1, 1}));
}

TEST_F(ProfileScreensTest, DeletingClosesUpTheSlotsAndMovesTheCurrentProfile) {
    struct Case {
        const char* name;
        int current;   // slot of the current profile, -1 none
        int selected;  // slot deleted
        std::vector<std::string> after;
        std::string currentAfter;  // "" none
        int selectedAfter;
        double music;  // the volume in force afterwards
    };
    const Case cases[] = {
        // The current player goes: the first listed one takes over, with its settings.
        {"current", 1, 1, {"Ash", "Cy"}, "Ash", 0, 0.1},
        // Another player goes: the current one stays selected at its new place.
        {"other", 2, 0, {"Bea", "Cy"}, "Cy", 1, 0.3},
        {"no current", -1, 1, {"Ash", "Cy"}, "", 1, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeProfiles({"Ash", "Bea", "Cy"});
        gCurrentProfile = c.current >= 0 ? gProfileSlots[c.current] : nullptr;
        // A known volume to start from: it stays at 0.3 if no profile is applied, and 0.1 can only
        // come from Ash taking over.
        host.musicVolume = 0.3;
        // Read before the deletion, because afterwards another profile may stand in this slot.
        const int deletedId = gProfileSlots[c.selected]->GetId();
        HovProfilesScreen screen(&host);
        ASSERT_TRUE(screen.Init());
        screen.SelectEntry(c.selected);
        // Drops what opening the screen or selecting may have written, leaving only the writes of
        // the deletion.
        host.settingsWritten.clear();
        screen.DeleteSelected();
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(gProfileSlots[i]->GetName(), c.after[i]) << i;
        // The slot after the survivors turns into the new entry, and the last slot is empty, so
        // closing up leaves no profile behind twice.
        EXPECT_FALSE(gProfileSlots[c.after.size()]->IsValid());
        EXPECT_TRUE(gProfileSlots[c.after.size()]->IsNewEntry());
        EXPECT_FALSE(gProfileSlots[9]->IsValid());
        EXPECT_EQ(gCurrentProfile != nullptr ? gCurrentProfile->GetName() : "", c.currentAfter);
        EXPECT_EQ(screen.GetSelectedSlot(), c.selectedAfter);
        // The file goes by the profile's id and not by its slot, since the two part ways once the
        // list has closed up.
        EXPECT_FALSE(fs::exists(FileOf(deletedId)));
        EXPECT_EQ(host.settingsWritten.size(), c.current >= 0 ? 1u : 0u);
        EXPECT_NEAR(host.musicVolume, c.music, 1e-6);
        screen.Shutdown();
        TearDown();
        SetUp();
    }
}

TEST_F(ProfileScreensTest, DeletingTheLastProfileLeavesNoCurrentProfile) {
    MakeProfiles({"Ash"});
    gCurrentProfile = gProfileSlots[0];
    HovProfilesScreen screen(&host);
    ASSERT_TRUE(screen.Init());
    // Nothing is selected by hand: the screen opens with the current profile selected, so slot 0
    // is the one deleted.
    screen.DeleteSelected();
    EXPECT_EQ(gCurrentProfile, nullptr);
    EXPECT_TRUE(gProfileSlots[0]->IsNewEntry());
    EXPECT_TRUE(screen.GetDeleteButton()->disabled);
    EXPECT_FALSE(fs::exists(FileOf(0)));
}

TEST_F(ProfileScreensTest, TheVeilsStayLaidUnderTheDeleteQuestion) {
    MakeProfiles({"Ash"});
    Tamo::WidgetManager manager(nullptr);
    HovProfilesScreen profiles(&host);
    manager.AddChild(&profiles);
    ASSERT_TRUE(profiles.Init());
    host.profilesScreen = &profiles;
    // The first draw lays the list's veil and the second finds it laid. Direct Draw calls do not
    // clear the dirty flag, which is why the test clears it itself further down.
    EXPECT_EQ(DimsIn(profiles), 1);
    EXPECT_EQ(DimsIn(profiles), 0);

    HovDeleteScreen question(&host);
    manager.AddChild(&question);
    ASSERT_TRUE(question.Init("Ash"));
    host.deleteScreen = &question;
    // While the list waits to repaint, the question darkens again next time.
    EXPECT_EQ(DimsIn(question), 1);
    EXPECT_FALSE(question.IsDimmed());
    profiles.dirty = false;
    EXPECT_EQ(DimsIn(question), 1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(DimsIn(question), 0);
    // A hover repaints the question: the list beneath repaints too, and both veils
    // are laid again, the list's first.
    profiles.dirty = false;
    // Repainting the question alone would darken its surroundings a second time, so the
    // invalidation has to reach the list and lift both veils.
    question.Invalidate();
    EXPECT_TRUE(profiles.dirty);
    EXPECT_EQ(DimsIn(profiles), 1);
    profiles.dirty = false;
    EXPECT_EQ(DimsIn(question), 1);
    // The list's own repaint repaints the question without a loop.
    profiles.Invalidate();
    EXPECT_FALSE(question.IsDimmed());

    // Keep closes the question; Delete deletes first.
    question.ButtonClick(1);
    EXPECT_TRUE(gProfileSlots[0]->IsValid());
    question.ButtonClick(0);
    EXPECT_FALSE(gProfileSlots[0]->IsValid());
    EXPECT_EQ(host.log, (std::vector<std::string>{"delete off", "delete off"}));
    // Both screens are destroyed before the manager and are detached first, the upper one before
    // the lower.
    manager.RemoveChild(&question);
    manager.RemoveChild(&profiles);
}

TEST_F(ProfileScreensTest, TheArrowsWrapEachPortraitSeries) {
    HovPlayerScreen player(&host, 0);
    ASSERT_TRUE(player.Init());
    struct Step {
        int box;  // series box to check first, 0 for none
        int arrow;
        int portrait;
    };
    // Arrow 2 goes back and arrow 3 forward, two numbers at a time: one series is 0 to 18, the
    // other 1 to 19. Going back from 0 gives 18 and forward from 19 gives 1. Checking box 4 moves
    // to the odd series; box 5 returns to the even one at 2, so the next step forward gives 4.
    const Step steps[] = {{0, 2, 18}, {0, 3, 0},  {0, 3, 2}, {4, 2, 19},
                          {0, 3, 1},  {0, 2, 19}, {5, 3, 4}};
    for (const Step& s : steps) {
        if (s.box != 0) {
            // The box is changed first and the change reported by hand, so the handler finds the
            // new state already in place.
            player.GetBox(s.box)->SetChecked(true, false);
            player.CheckboxChanged(s.box, true);
        }
        player.ButtonClick(s.arrow);
        EXPECT_EQ(player.GetPortrait(), s.portrait) << s.box << " " << s.arrow;
    }
}

TEST_F(ProfileScreensTest, EachCheckBoxPairKeepsExactlyOneChecked) {
    HovPlayerScreen player(&host, 0);
    ASSERT_TRUE(player.Init());
    for (int id : {4, 5, 6, 7}) {
        SCOPED_TRACE(id);
        // The pairs are 4 with 5 and 6 with 7: an even id has its partner above it, an odd one
        // below.
        const int partner = id % 2 == 0 ? id + 1 : id - 1;
        // Unchecking the checked box checks it again.
        Tamo::Checkbox* box = player.GetBox(player.GetBox(id)->checked ? id : partner);
        const int checkedId = box == player.GetBox(id) ? id : partner;
        box->SetChecked(false, false);
        player.CheckboxChanged(checkedId, false);
        EXPECT_TRUE(box->checked);
        // Checking the other one unchecks its partner.
        const int other = checkedId == id ? partner : id;
        player.GetBox(other)->SetChecked(true, false);
        player.CheckboxChanged(other, true);
        EXPECT_TRUE(player.GetBox(other)->checked);
        EXPECT_FALSE(player.GetBox(checkedId)->checked);
    }
    // Eight entries of sound 2: four rounds with two reported changes each. The box that the
    // screen itself sets in answer adds no sound.
    EXPECT_EQ(host.sounds, std::vector<int>(8, 2));
}

TEST_F(ProfileScreensTest, TheNewProfileIsSortedInAndItsSettingsWrittenOnceItIsCurrent) {
    MakeProfiles({"b", "d"});
    gCurrentProfile = gProfileSlots[1];
    HovPlayerScreen player(&host, 2);
    ASSERT_TRUE(player.Init());
    // "c" belongs between the two existing names, so the profile made in slot 2 has to move to
    // slot 1 and push "d" down.
    player.GetNameField()->text = "c";
    // Box 7 chooses opponent group 0, which differs from the default and so shows that the choice
    // reaches the profile.
    player.GetBox(7)->SetChecked(true, false);
    player.CheckboxChanged(7, true);
    host.settingsWritten.clear();
    player.ButtonClick(0);
    EXPECT_EQ(gProfileSlots[0]->GetName(), "b");
    EXPECT_EQ(gProfileSlots[1]->GetName(), "c");
    EXPECT_EQ(gProfileSlots[2]->GetName(), "d");
    HovProfile* made = gProfileSlots[1];
    EXPECT_EQ(gCurrentProfile, made);
    // The id stays 2 although the profile now stands in slot 1: sorting moves profiles between
    // slots without renaming their files.
    EXPECT_EQ(made->GetId(), 2);
    EXPECT_EQ(made->GetOpponentGroup(), 0);
    EXPECT_EQ(made->GetPortrait(), 0);
    EXPECT_TRUE(fs::exists(FileOf(2)));
    // Written while the previous player was current, then again with the new one:
    // a crash after the switch brings the new player back.
    EXPECT_EQ(host.settingsWritten, (std::vector<int>{1, 2}));
    EXPECT_EQ(host.log.back(), "player off 0");
}

TEST_F(ProfileScreensTest, TheNewProfileTakesTheFirstIdWithNeitherFileNorPlayer) {
    struct Case {
        std::vector<int> files;  // ids with a file but no valid profile
        int validCount;          // valid profiles with ids 0..n-1
        int id;                  // -1: refused
    };
    // The lowest free id wins, so a file at 3 alone still gives 0, while files at 0 and 1 give 2.
    // Nine profiles plus a file at 9 use up the ten ids, and the screen has to refuse.
    const Case cases[] = {{{}, 0, 0},  {{0, 1}, 0, 2}, {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 0, 9},
                          {{3}, 0, 0}, {{}, 9, 9},     {{9}, 9, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.validCount << " valid, " << c.files.size() << " files");
        std::vector<std::string> names;
        for (int i = 0; i < c.validCount; ++i)
            names.push_back(std::string(1, static_cast<char>('a' + i)));
        MakeProfiles(names);
        for (int id : c.files)
            fs::create_directories(FileOf(id));  // a file that cannot be read
        // The slot after the valid profiles is the new entry that the screen fills in.
        HovPlayerScreen player(&host, c.validCount);
        ASSERT_TRUE(player.Init());
        player.GetNameField()->text = "zed";
        host.boxes.clear();
        host.writes.clear();
        player.ButtonClick(0);
        if (c.id == -1) {
            // The box names the file of id 9, the one that stood in the way, and nothing is
            // written over it.
            EXPECT_EQ(host.boxes,
                      std::vector<std::string>{FormatText(HovTexts::kFileLoadFailed, FileOf(9))});
            EXPECT_TRUE(host.writes.empty());
            EXPECT_FALSE(gProfileSlots[c.validCount]->IsValid());
            // The player screen stays open after a refusal.
            EXPECT_TRUE(host.log.empty() || host.log.back() != "player off 0");
        } else {
            EXPECT_TRUE(host.boxes.empty());
            EXPECT_EQ(gCurrentProfile->GetId(), c.id);
            EXPECT_EQ(host.writes, std::vector<std::string>{FileOf(c.id)});
        }
        // Shut down while the slots still exist, as TearDown deletes them.
        player.Shutdown();
        for (int id : c.files)
            fs::remove_all(FileOf(id));
        TearDown();
        SetUp();
        // The host lives through the cases, so an old closing line would otherwise be taken for
        // one from a refused attempt.
        host.log.clear();
    }
}

TEST_F(ProfileScreensTest, ThePlayerScreenEnablesOkWithANameAndOnlyWhileActiveAndUnpaused) {
    Tamo::WidgetManager manager(nullptr);
    HovPlayerScreen player(&host, 0);
    // Added before Init, which gives the name field the focus through the manager.
    manager.AddChild(&player);
    ASSERT_TRUE(player.Init());
    EXPECT_TRUE(player.GetOkButton()->disabled);
    EXPECT_EQ(manager.focusWidget, player.GetNameField());
    // The last character is a single byte beyond ASCII; such a name counts like any other. Writing
    // the text alone does not enable OK, since the screen looks at it in Update.
    player.GetNameField()->text = "Zo\xEB";
    PauseCounter = 1;
    // The name is present from here on, so the button staying grey is due to the pause first and
    // to the inactive game next.
    player.Update();
    EXPECT_TRUE(player.GetOkButton()->disabled);
    PauseCounter = 0;
    host.active = false;
    player.Update();
    EXPECT_TRUE(player.GetOkButton()->disabled);
    host.active = true;
    player.Update();
    EXPECT_FALSE(player.GetOkButton()->disabled);
    EXPECT_EQ(player.GetOkButton()->GetColorEntry(0), Tamo::Color(255, 255, 255));
    // Emptying the name has to disable the button again, and its colour follows the same update.
    player.GetNameField()->text.clear();
    player.Update();
    EXPECT_TRUE(player.GetOkButton()->disabled);
    EXPECT_EQ(player.GetOkButton()->GetColorEntry(0), Tamo::Color(160, 160, 160));
    manager.RemoveChild(&player);
}

TEST_F(ProfileScreensTest, TheTitleOpensThePlayerOrTheProfilesScreenWithoutACurrentProfile) {
    {
        // The block ends the title's life before the next one is made, so each Init is judged
        // separately. With no valid profile it goes straight to making a player, in slot 0 and
        // with the tip.
        HovTitleScreen title(&host);
        ASSERT_TRUE(title.Init());
        EXPECT_EQ(host.log, std::vector<std::string>{"player on 0 tip"});
    }
    host.log.clear();
    MakeProfiles({"Ash"});
    {
        HovTitleScreen title(&host);
        ASSERT_TRUE(title.Init());
        EXPECT_EQ(host.log, std::vector<std::string>{"profiles on"});
    }
    host.log.clear();
    // With a current profile the title has nothing to ask, so Init opens no other screen.
    gCurrentProfile = gProfileSlots[0];
    HovTitleScreen title(&host);
    ASSERT_TRUE(title.Init());
    EXPECT_TRUE(host.log.empty());
    // The six buttons, each centred on its column.
    const int centres[] = {169, 285, 285, 170, 169, 284};
    for (int id = 0; id < HovTitleScreen::kButtonCount; ++id) {
        Tamo::ButtonWidget* button = title.GetButton(id);
        // The centre is taken with integer division, so a button of odd width counts from the
        // pixel left of its true middle.
        EXPECT_EQ(button->x + button->width / 2, centres[id]) << id;
    }
    const std::vector<std::string> effects[] = {{"profiles on"}, {"levels on"},  {"awards on -1"},
                                                {"options on"},  {"credits on"}, {"shut down"}};
    for (int id = 0; id < 6; ++id) {
        host.log.clear();
        title.ButtonClick(id);
        EXPECT_EQ(host.log, effects[id]) << id;
    }
}

TEST_F(ProfileScreensTest, TheTrophyTipsFollowTheCompletion) {
    MakeProfiles({"Ash"});
    gCurrentProfile = gProfileSlots[0];
    HovTitleScreen title(&host);
    ASSERT_TRUE(title.Init());
    struct Case {
        int completion;
        int x;
        int y;
        int text;  // 0: no tip
    };
    // Completion 1 brings the first trophy's tip and completion 2 adds the second. The other
    // points lie just above a trophy or between the two and give none, even with both won.
    const Case cases[] = {{0, 150, 200, 0},   {1, 150, 200, 557}, {1, 300, 200, 0},
                          {2, 300, 200, 558}, {2, 150, 190, 0},   {2, 125, 247, 557},
                          {2, 200, 220, 0}};
    for (const Case& c : cases) {
        gCurrentProfile->SetCompletion(c.completion);
        std::string text;
        // Both start with values other than the expected ones, so 1 and true can only come from
        // the call.
        int heading = -1;
        bool below = false;
        const bool found = title.GetToolTip(c.x, c.y, text, heading, below);
        EXPECT_EQ(found, c.text != 0) << c.completion << " " << c.x << "," << c.y;
        if (c.text == 0)
            continue;
        // Each tip has two neighbouring texts, one for each opponent group. The profile has group
        // 1, so tip 557 uses text 279 and tip 558 uses 281.
        const int first = c.text == 557 ? 278 : 280;
        EXPECT_EQ(text, FormatText(c.text, GetString(first + 1), GetString(HovTexts::kYouCapital),
                                   GetString(HovTexts::kOpponentGroupText + 1)));
        EXPECT_EQ(heading, 1);
        EXPECT_TRUE(below);
    }
}

TEST_F(ProfileScreensTest, TheTitleStandsStillUnderOtherScreensPausedOrInTheBackground) {
    HovTitleScreen title(&host);
    // The slot holds no valid profile; it is made current only to keep Init from opening another
    // screen.
    gCurrentProfile = gProfileSlots[0];
    ASSERT_TRUE(title.Init());
    struct Case {
        bool active;
        int pause;
        bool otherScreen;
        bool runs;
    };
    // The first case runs, and each of the others changes a single condition, so each one is shown
    // to stop the title by itself.
    for (const Case& c : {Case{true, 0, false, true}, Case{false, 0, false, false},
                          Case{true, 1, false, false}, Case{true, 0, true, false}}) {
        host.active = c.active;
        PauseCounter = c.pause;
        host.anyScreenOpen = c.otherScreen;
        // Taken anew for each case because the count is never reset; only whether it moves
        // matters.
        const int before = title.updateCount;
        title.Update();
        EXPECT_EQ(title.updateCount != before, c.runs);
    }
    // The counter is a global, so the pause of the third case must not outlast the test.
    PauseCounter = 0;
}

}  // namespace
