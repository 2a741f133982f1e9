// The tip overlays: the tip-file reader, picking and dismissing tips with the pause
// they hold, the check box's actions, the layout of a tip's text and the darkening
// and pointer of its drawing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/PakInterface.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/screens/HovTutorial.h"
#include "tests/game/screens/FakeScreenHost.h"
#include "tests/support/DrawingFakes.h"
#include "tests/support/TempHome.h"

namespace {

using TamoTest::FakeScreenHost;

class TipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(chdir(home.Root().c_str()), 0);
        std::filesystem::create_directories(home.Path("tips"));
        HovTutorial::ResetTipShownFlags();
        PauseCounter = 0;
    }
    void TearDown() override {
        tutorial.reset();
        gCurrentProfile = nullptr;
        PauseCounter = 0;
    }
    // Reads `content` as a tip file; the records and whether it read cleanly.
    bool Read(const std::string& content, std::vector<std::unique_ptr<TipRecord>>& records) {
        TamoTest::WriteWholeFile(home.Path("t.txt"), content);
        Tamo::ArchiveFileHandle* file = Tamo::gPakInterface->Open(home.Path("t.txt"), "r");
        EXPECT_NE(file, nullptr);
        bool good = HovTutorial::ReadTips(file, "t.txt", host, records);
        Tamo::gPakInterface->Close(file);
        return good;
    }
    // An overlay of level (-1 the menus') over the tip file `content`, Init run.
    HovTutorial& Open(const std::string& content, int level = -1) {
        TamoTest::WriteWholeFile(home.Path("tips/tips" + std::to_string(level + 1) + ".txt"),
                                 content);
        tutorial = std::make_unique<HovTutorial>(&host, level);
        EXPECT_TRUE(tutorial->Init()) << (host.boxes.empty() ? "" : host.boxes.back());
        return *tutorial;
    }
    std::string BadLine(int line) const { return FormatText(HovTexts::kBadLine, line, "t.txt"); }

    TamoTest::TempHome home;
    FakeScreenHost host{home.Root() + "/"};
    std::unique_ptr<HovTutorial> tutorial;
};

const char* const kTwoTips =
    "# two tips\n"
    "Tip=\nId=4\nTrigger=9\nBox=200,80,400,0\nText=\\hOne\\nFirst tip.\nEnd=\n"
    "\n"
    "Tip=\nTrigger=9\nNextTrigger=11\nPageButtons=1\nDimScreen=0\n"
    "Pointer=-100,0,0,0\nHighlight=10,20,30,40\nText=Second.\nBox=100,90,300,50\nEnd=\n";

TEST_F(TipsTest, TheReaderTakesEveryField) {
    std::vector<std::unique_ptr<TipRecord>> records;
    ASSERT_TRUE(Read(kTwoTips, records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->TipId, 4);
    EXPECT_EQ(records[0]->Trigger, 9);
    EXPECT_EQ(records[0]->BoxRect, Tamo::Rect(200, 80, 400, 0));
    EXPECT_EQ(records[0]->Text, "\\hOne\\nFirst tip.");
    EXPECT_TRUE(records[0]->DimScreen);
    EXPECT_EQ(records[1]->TipId, TipRecord::kNone);
    EXPECT_EQ(records[1]->NextTrigger, 11);
    EXPECT_TRUE(records[1]->PageButtons);
    EXPECT_FALSE(records[1]->DimScreen);
    EXPECT_EQ(records[1]->PointerLine, Tamo::Rect(-100, 0, 0, 0));
    EXPECT_EQ(records[1]->HighlightRect, Tamo::Rect(10, 20, 30, 40));
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(TipsTest, TheReaderReportsEachBadLineAndKeepsWhatItRead) {
    const std::string box = "Box=1,2,3,4\n";
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> boxes;
    };
    const std::vector<Case> cases = {
        {"a key before any record", "Trigger=3\n", {BadLine(1)}},
        {"no separator",
         "Tip=\nTrigger\n",
         {BadLine(2), FormatText(HovTexts::kTipNotClosed, 2, "t.txt")}},
        {"begin inside a record", "Tip=\nTip=\nTrigger=1\nText=a\n" + box + "End=\n", {BadLine(2)}},
        {"end without Trigger", "Tip=\nText=a\n" + box + "End=\n", {BadLine(4)}},
        {"end without Text", "Tip=\nTrigger=1\n" + box + "End=\n", {BadLine(4)}},
        {"end without box", "Tip=\nTrigger=1\nText=a\nEnd=\n", {BadLine(4)}},
        {"both Id and GamesPlayed",
         "Tip=\nId=1\nGamesPlayed=0\nTrigger=1\nText=a\n" + box + "End=\n",
         {BadLine(7)}},
        {"an end without a record", "End=\n", {BadLine(1)}},
        {"an unknown key", "Tip=\nColour=3\nTrigger=1\nText=a\n" + box + "End=\n", {BadLine(2)}},
        {"unterminated",
         "Tip=\nTrigger=1\nText=a\n" + box,
         {FormatText(HovTexts::kTipNotClosed, 4, "t.txt")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.boxes.clear();
        std::vector<std::unique_ptr<TipRecord>> records;
        EXPECT_FALSE(Read(c.content, records));
        EXPECT_EQ(host.boxes, c.boxes);
    }
}

TEST_F(TipsTest, ANumberOutsideTheFlagsIsRefusedAndARectangleKeepsWhatItRead) {
    std::vector<std::unique_ptr<TipRecord>> records;
    EXPECT_FALSE(
        Read("Tip=\nId=200\nTrigger=-5\nTrigger=7\nHiddenAfter=-99\nNextTrigger=250\n"
             "Text=a\nBox=10,20,30\nEnd=\n",
             records));
    EXPECT_EQ(host.boxes,
              (std::vector<std::string>{BadLine(2), BadLine(3), BadLine(6), BadLine(8)}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->TipId, TipRecord::kNone);
    EXPECT_EQ(records[0]->Trigger, 7);
    EXPECT_EQ(records[0]->NextTrigger, TipRecord::kNone);
    // Three numbers: x, y and width taken, the height keeps its 0.
    EXPECT_EQ(records[0]->BoxRect, Tamo::Rect(10, 20, 30, 0));
}

// The picture's name is joined to the tip folder: one that would leave it is refused
// and the tip shows without a picture.
TEST_F(TipsTest, APictureNameThatWouldLeaveTheTipFolderIsRefused) {
    for (const char* name : {"../../secret", "..\\x", "a/b", "c\\d", ".."}) {
        SCOPED_TRACE(name);
        host.boxes.clear();
        std::vector<std::unique_ptr<TipRecord>> records;
        EXPECT_FALSE(
            Read(std::string("Tip=\nTrigger=1\nText=a\nBox=1,2,3,4\nPicture=") + name + "\nEnd=\n",
                 records));
        EXPECT_EQ(host.boxes, std::vector<std::string>{BadLine(5)});
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]->PictureName, "");
    }
    host.boxes.clear();
    std::vector<std::unique_ptr<TipRecord>> records;
    EXPECT_TRUE(Read("Tip=\nTrigger=1\nText=a\nBox=1,2,3,4\nPicture=arrow.v2\nEnd=\n", records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->PictureName, "arrow.v2");
}

// A damaged tip file: three boxes for single lines, one for the rest.
TEST_F(TipsTest, ManyBadLinesShowAFewBoxesAndOneForTheRest) {
    std::string content;
    for (int i = 0; i < 500; ++i)
        content += "Colour=3\n";
    content += "Tip=\nTrigger=1\n";
    std::vector<std::unique_ptr<TipRecord>> records;
    EXPECT_FALSE(Read(content, records));
    EXPECT_EQ(host.boxes, (std::vector<std::string>{BadLine(1), BadLine(2), BadLine(3),
                                                    "... and 498 more lines of t.txt could not "
                                                    "be read."}));
}

// The words of a text without its markup.
std::vector<std::string> Words(std::string text) {
    for (const char* mark : {"\\h", "\\*", "\\i", "\\I", "\\n", "\\N"})
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, 2, " ");
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

TEST_F(TipsTest, TheShippedTipFilesReadCleanlyAndLoseNoWordInTheirLayout) {
    const char* source = std::getenv("TAMO_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    Tamo::Font* font = host.GetFont(HovTexts::kTextFont);
    ASSERT_NE(font, nullptr);
    for (int n = 0; n <= 10; ++n) {
        SCOPED_TRACE(n);
        const std::string path =
            std::string(source) + "/data/tips/tips" + std::to_string(n) + ".txt";
        Tamo::ArchiveFileHandle* file = Tamo::gPakInterface->Open(path, "r");
        ASSERT_NE(file, nullptr);
        std::vector<std::unique_ptr<TipRecord>> records;
        EXPECT_TRUE(HovTutorial::ReadTips(file, path, host, records));
        Tamo::gPakInterface->Close(file);
        EXPECT_FALSE(records.empty());
        // A kind mark in the middle of a line drops the text before it: every word
        // must reach a line, within the box's width.
        for (const auto& record : records) {
            std::string texts[16];
            int kinds[16];
            int widths[16];
            const int maxWidth = record->BoxRect.width - 50;
            const int last =
                HovTutorial::LayOutLines(*font, record->Text, maxWidth, texts, kinds, widths);
            std::string laidOut;
            for (int k = 0; k <= last; ++k) {
                laidOut += texts[k] + " ";
                EXPECT_LE(widths[k], maxWidth) << texts[k];
            }
            EXPECT_EQ(Words(laidOut), Words(record->Text)) << record->Text;
        }
    }
    EXPECT_TRUE(host.boxes.empty()) << host.boxes.front();
}

TEST_F(TipsTest, ATipShowsOnItsTriggerOnceAndHoldsThePauseUntilItsButton) {
    HovTutorial& tips = Open(kTwoTips);
    EXPECT_EQ(tips.CurrentTip, nullptr);
    EXPECT_FALSE(tips.visible);
    ShowTip(9, &tips);
    ASSERT_EQ(tips.CurrentTip, tips.Records[0].get());
    EXPECT_EQ(PauseCounter, 1);
    EXPECT_TRUE(tips.visible);
    EXPECT_FALSE(tips.buttons[1]->visible);
    // The second firing does nothing.
    ShowTip(9, &tips);
    EXPECT_EQ(PauseCounter, 1);

    // The button: the next tip on the same trigger at once, with its page buttons.
    tips.ButtonClick(1);
    ASSERT_EQ(tips.CurrentTip, tips.Records[1].get());
    EXPECT_EQ(PauseCounter, 1);
    EXPECT_TRUE(tips.buttons[1]->visible);
    EXPECT_TRUE(tips.buttons[1]->disabled);  // no PrevTrigger
    EXPECT_FALSE(tips.buttons[2]->disabled);
    // Button 1 of a paging tip does not page.
    tips.ButtonClick(1);
    EXPECT_EQ(tips.CurrentTip, nullptr);
    EXPECT_EQ(TipShownFlags[11], 0);
    EXPECT_EQ(PauseCounter, 0);
    EXPECT_FALSE(tips.visible);
    EXPECT_EQ(host.sounds, (std::vector<int>{1, 1}));
}

TEST_F(TipsTest, PagingAndShutdownKeepThePauseBalanced) {
    HovTutorial& tips = Open(
        "Tip=\nTrigger=1\nNextTrigger=2\nPageButtons=1\nText=a\nBox=0,0,300,0\nEnd=\n"
        "Tip=\nTrigger=2\nPrevTrigger=1\nPageButtons=1\nText=b\nBox=0,0,300,0\nEnd=\n");
    ShowTip(1, &tips);
    ASSERT_EQ(tips.CurrentTip, tips.Records[0].get());
    tips.ButtonClick(3);
    ASSERT_EQ(tips.CurrentTip, tips.Records[1].get());
    EXPECT_EQ(PauseCounter, 1);
    // Back: trigger 1 fired already and its tip is seen, so nothing comes.
    tips.ButtonClick(2);
    EXPECT_EQ(tips.CurrentTip, nullptr);
    EXPECT_EQ(PauseCounter, 0);

    // A tip up when the overlay shuts down gives its pause back.
    tips.Records[0]->Seen = false;
    HovTutorial::ResetTipShownFlags();
    ShowTip(1, &tips);
    EXPECT_EQ(PauseCounter, 1);
    tips.Shutdown();
    EXPECT_EQ(PauseCounter, 0);
    EXPECT_EQ(tips.CurrentTip, nullptr);
}

TEST_F(TipsTest, SkippedTipsAreMarkedSeenWithoutShowing) {
    HovProfile player(&host, 2);
    player.SetProgress(2);
    gCurrentProfile = &player;
    HovTutorial& tips = Open(
        // A chain on trigger 5: only the last shows.
        "Tip=\nTrigger=5\nChained=1\nText=a\nBox=0,0,300,0\nEnd=\n"
        "Tip=\nTrigger=5\nChained=1\nText=b\nBox=0,0,300,0\nEnd=\n"
        "Tip=\nTrigger=5\nText=c\nBox=0,0,300,0\nEnd=\n"
        // Progress 3 needed, 2 reached: seen, yet still open.
        "Tip=\nId=8\nTrigger=6\nMinProgress=3\nText=d\nBox=0,0,300,0\nEnd=\n");
    ShowTip(5, &tips);
    EXPECT_EQ(tips.CurrentTip, tips.Records[2].get());
    EXPECT_TRUE(tips.Records[0]->Seen);
    EXPECT_TRUE(tips.Records[1]->Seen);
    tips.ButtonClick(1);
    ShowTip(6, &tips);
    EXPECT_EQ(tips.CurrentTip, nullptr);
    EXPECT_TRUE(tips.Records[3]->Seen);
    EXPECT_EQ(tips.CountOpenTips(8), 1);
    EXPECT_EQ(PauseCounter, 0);
}

TEST_F(TipsTest, ACandidateIsSkippedByGamesPlayedProgressOrAnEarlierTip) {
    struct Case {
        const char* what;
        std::string fields;  // the record's extra lines
        int level;           // -1 the menus' overlay
        bool profile;
        int gamesPlayed;  // of level 0, in the profile
        bool tip5Seen;
        float speed;
        int levelProgress;
        int profileProgress;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"games played as asked", "GamesPlayed=2\n", 0, true, 2, false, 1.5f, 0, 0, true},
        {"games played otherwise", "GamesPlayed=2\n", 0, true, 1, false, 1.5f, 0, 0, false},
        {"games played on the menus' overlay", "GamesPlayed=2\n", -1, true, 1, false, 1.5f, 0, 0,
         true},
        {"games played without a profile", "GamesPlayed=2\n", 0, false, 1, false, 1.5f, 0, 0, true},
        {"after a seen tip", "HiddenAfter=5\n", 0, true, 0, true, 1.5f, 0, 0, false},
        {"after an unseen tip", "HiddenAfter=5\n", 0, true, 0, false, 1.5f, 0, 0, true},
        {"after a tip, without a profile", "HiddenAfter=5\n", 0, false, 0, true, 1.5f, 0, 0, true},
        // Tip 6 tells of the speed: at exactly the normal speed it has nothing to say.
        {"after tip 6 at speed 1", "HiddenAfter=6\n", 0, true, 0, false, 1.0f, 0, 0, false},
        {"after tip 6 at another speed", "HiddenAfter=6\n", 0, true, 0, false, 1.5f, 0, 0, true},
        {"after tip 5 at speed 1", "HiddenAfter=5\n", 0, true, 0, false, 1.0f, 0, 0, true},
        // In a game the level's progress counts, on the menus the profile's.
        {"in a game, the level far enough", "MinProgress=2\n", 0, true, 0, false, 1.5f, 2, 0, true},
        {"in a game, the level short", "MinProgress=2\n", 0, true, 0, false, 1.5f, 1, 9, false},
        {"on the menus, the profile far enough", "MinProgress=2\n", -1, true, 0, false, 1.5f, 0, 2,
         true},
        {"on the menus, the profile short", "MinProgress=2\n", -1, true, 0, false, 1.5f, 9, 1,
         false},
    };
    const float speed = gGameSpeed;
    HovLevel level(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HovProfile player(&host, 4);
        player.SetGamesPlayed(0, c.gamesPlayed);
        player.SetTipSeen(5, c.tip5Seen);
        player.SetProgress(c.profileProgress);
        gCurrentProfile = c.profile ? &player : nullptr;
        level.SetProgress(c.levelProgress);
        gActiveLevel = &level;
        gGameSpeed = c.speed;
        HovTutorial& tips =
            Open("Tip=\nTrigger=1\n" + c.fields + "Text=a\nBox=0,0,300,0\nEnd=\n", c.level);
        HovTutorial::ResetTipShownFlags();
        ShowTip(1, &tips);
        EXPECT_EQ(tips.CurrentTip != nullptr, c.shown);
        EXPECT_EQ(PauseCounter, c.shown ? 1 : 0);
        // Shown or skipped, the record is done with for this run.
        EXPECT_TRUE(tips.Records[0]->Seen);
        tutorial.reset();
        EXPECT_EQ(PauseCounter, 0);
        gCurrentProfile = nullptr;
    }
    gActiveLevel = nullptr;
    gGameSpeed = speed;

    // Suspended: nothing is picked, and nothing is marked.
    HovTutorial& tips = Open("Tip=\nTrigger=1\nText=a\nBox=0,0,300,0\nEnd=\n");
    tips.SetSuspended(true);
    ShowTip(1, &tips);
    EXPECT_EQ(tips.CurrentTip, nullptr);
    EXPECT_FALSE(tips.Records[0]->Seen);
    tips.SetSuspended(false);
    tips.Update();
    EXPECT_NE(tips.CurrentTip, nullptr);
    EXPECT_EQ(PauseCounter, 1);
}

TEST_F(TipsTest, TheCheckBoxMarksATipSeenOrStartsAllTipsOver) {
    HovProfile player(&host, 3);
    gCurrentProfile = &player;
    const std::string file =
        "Tip=\nId=3\nTrigger=4\nCheckboxLabel=Do not show again\nCheckboxAction=1\n"
        "Text=a\nBox=0,0,300,0\nEnd=\n"
        "Tip=\nId=9\nTrigger=8\nCheckboxLabel=All tips again\nCheckboxAction=2\n"
        "Text=b\nBox=0,0,300,0\nEnd=\n";
    {
        // Action 1 on the menus' overlay: seen for good, saved.
        HovTutorial& tips = Open(file);
        ShowTip(4, &tips);
        ASSERT_TRUE(tips.checkbox->visible);
        tips.checkbox->SetChecked(true, false);
        tips.ButtonClick(1);
        EXPECT_TRUE(player.IsTipSeen(3));
        EXPECT_FALSE(tips.checkbox->IsChecked());
        EXPECT_EQ(host.writes.size(), 1u);
    }
    // Action 2 in a game: every tip unseen, the level's games played 0, saved.
    host.writes.clear();
    player.SetTipSeen(3, true);
    player.SetGamesPlayed(0, 5);
    HovTutorial::ResetTipShownFlags();
    HovTutorial& game = Open(file, 0);
    game.LoadSeenTips(&player);
    ShowTip(8, &game);
    ASSERT_EQ(game.CurrentTip, game.Records[1].get());
    game.checkbox->SetChecked(true, false);
    game.ButtonClick(1);
    EXPECT_FALSE(player.IsTipSeen(3));
    EXPECT_EQ(player.GetGamesPlayed(0), 0);
    // The tip itself counts as seen and its trigger as fired.
    EXPECT_TRUE(player.IsTipSeen(9));
    EXPECT_EQ(TipShownFlags[8], 1);
    EXPECT_FALSE(game.Records[0]->Seen);
    EXPECT_FALSE(host.writes.empty());
    EXPECT_EQ(PauseCounter, 0);
}

TEST_F(TipsTest, AnAlwaysShownTipIsReArmedAfterItsButton) {
    HovTutorial& tips = Open("Tip=\nTrigger=7\nAlwaysShown=1\nText=a\nBox=0,0,300,0\nEnd=\n");
    ShowTip(7, &tips);
    ASSERT_NE(tips.CurrentTip, nullptr);
    tips.ButtonClick(1);
    EXPECT_EQ(TipShownFlags[7], 0);
    EXPECT_FALSE(tips.Records[0]->Seen);
    ShowTip(7, &tips);
    EXPECT_NE(tips.CurrentTip, nullptr);
}

TEST_F(TipsTest, TheButtonReArmsRepeatableTipsAndStoresTheSeenOnesOnce) {
    const std::string end = "Text=a\nBox=0,0,300,0\nEnd=\n";
    struct Case {
        const char* what;
        std::string file;  // the first record is the one shown, on trigger 7
        bool withProfile;
        bool triggerFired;  // flag 7 after the button
        bool firstSeen;     // the first record after the button
        bool profileSeen;   // the profile's flag 12
        std::size_t saves;  // profile files written
        int nextShown;      // the record up after the button, -1 none
    };
    const std::vector<Case> cases = {
        {"repeatable without an id", "Tip=\nTrigger=7\nAlwaysShown=1\n" + end, true, false, false,
         false, 0, -1},
        // With an id it is re-armed by the id, and the profile notes it once.
        {"repeatable with an id", "Tip=\nId=12\nTrigger=7\nAlwaysShown=1\n" + end, true, false,
         false, true, 1, -1},
        {"an id", "Tip=\nId=12\nTrigger=7\n" + end, true, true, true, true, 1, -1},
        {"an id without a profile", "Tip=\nId=12\nTrigger=7\n" + end, false, true, true, false, 0,
         -1},
        // Another record with the same id is still open: not yet seen for good.
        {"an id still open elsewhere",
         "Tip=\nId=12\nTrigger=7\n" + end + "Tip=\nId=12\nTrigger=8\n" + end, true, true, true,
         false, 0, -1},
        // Another unseen record on the trigger: it comes next, nothing is re-armed.
        {"repeatable, another tip on the trigger",
         "Tip=\nTrigger=7\nAlwaysShown=1\n" + end + "Tip=\nTrigger=7\n" + end, true, true, true,
         false, 0, 1},
        {"repeatable with games played", "Tip=\nTrigger=7\nAlwaysShown=1\nGamesPlayed=0\n" + end,
         true, true, true, false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.writes.clear();
        HovProfile player(&host, 3);
        gCurrentProfile = c.withProfile ? &player : nullptr;
        HovTutorial& tips = Open(c.file);
        HovTutorial::ResetTipShownFlags();
        ShowTip(7, &tips);
        ASSERT_EQ(tips.CurrentTip, tips.Records[0].get());
        tips.ButtonClick(1);
        EXPECT_EQ(TipShownFlags[7] != 0, c.triggerFired);
        EXPECT_EQ(tips.Records[0]->Seen, c.firstSeen);
        EXPECT_EQ(player.IsTipSeen(12), c.profileSeen);
        EXPECT_EQ(host.writes.size(), c.saves);
        EXPECT_EQ(tips.CurrentTip, c.nextShown < 0
                                       ? nullptr
                                       : tips.Records[static_cast<std::size_t>(c.nextShown)].get());
        EXPECT_EQ(PauseCounter, c.nextShown < 0 ? 0 : 1);
        tutorial.reset();
        gCurrentProfile = nullptr;
    }
}

TEST_F(TipsTest, MarkupMakesTypedLinesOfAtMostTheWidth) {
    TamoTest::FixedFont font(10);
    std::string texts[16];
    int kinds[16];
    int widths[16];
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
        std::vector<int> kinds;
    };
    const std::vector<Case> cases = {
        {"kinds",
         "\\hHead\\n\\*dot\\n\\iin\\n\\Itwo\\Npara",
         {"Head", "dot", "in", "two", "para"},
         {1, 2, 3, 4, 5}},
        {"a bullet goes on indented", "\\*aaaa bbbb cccc", {"aaaa bbbb", "cccc"}, {2, 3}},
        // The word goes whole to line 1; the next one does not fit beside it.
        {"a first word too wide", "abcdefghijkl ab", {"", "abcdefghijkl", "ab"}, {0, 0, 0}},
        // A long word later on gets a line of its own, however wide.
        {"a long word inside", "ab abcdefghijkl cd", {"ab", "abcdefghijkl", "cd"}, {0, 0, 0}},
        {"a heading wraps as a heading", "\\haaaa bbbb cccc", {"aaaa bbbb", "cccc"}, {1, 1}},
        {"a paragraph wraps as a paragraph",
         "x\\Naaaa bbbb cccc",
         {"x", "aaaa bbbb", "cccc"},
         {0, 5, 5}},
        {"another backslash is text", "a\\qb c", {"a\\qb c"}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int last = HovTutorial::LayOutLines(font, c.text, 100, texts, kinds, widths);
        ASSERT_EQ(last + 1, static_cast<int>(c.lines.size()));
        for (int k = 0; k <= last; ++k) {
            EXPECT_EQ(texts[k], c.lines[k]) << k;
            EXPECT_EQ(kinds[k], c.kinds[k]) << k;
            EXPECT_EQ(widths[k], 10 * static_cast<int>(c.lines[k].size())) << k;
        }
        for (int k = last + 1; k < 16; ++k)
            EXPECT_TRUE(texts[k].empty());
    }
    // 17 lines: the last two share line 16, and a line break there is text.
    std::string many;
    for (int i = 0; i < 17; ++i)
        many += (i ? "\\n" : "") + std::string(1, static_cast<char>('a' + i));
    EXPECT_EQ(HovTutorial::LayOutLines(font, many, 100, texts, kinds, widths), 15);
    EXPECT_EQ(texts[15], "p\\nq");
}

// A line break where the text wraps: onto the 16th line it is text, as every line
// break there is; onto the 15th it still breaks. Each case starts on line `first`
// after lines of "a", with "x" and a word that only fits on a line of its own.
TEST_F(TipsTest, ALineBreakOnTheWrapIntoTheLastLineIsText) {
    TamoTest::FixedFont font(10);
    std::string texts[16];
    int kinds[16];
    int widths[16];
    struct Case {
        int first;
        std::string rest;
        std::vector<std::string> lines;  // from line `first` on
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {14, "x bbbbbbbbbb\\nc", {"x", "bbbbbbbbbb\\nc"}, {0, 0}},
        {14, "x bbbbbbbbbb\\Nc", {"x", "bbbbbbbbbb\\Nc"}, {0, 0}},
        {14, "\\*x bbbbbbbbbb\\nc", {"x", "bbbbbbbbbb\\nc"}, {2, 3}},
        {13, "x bbbbbbbbbb\\nc", {"x", "bbbbbbbbbb", "c"}, {0, 0, 0}},
        {13, "x bbbbbbbbbb\\Nc", {"x", "bbbbbbbbbb", "c"}, {0, 0, 5}},
    };
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < c.first; ++i)
            text += "a\\n";
        text += c.rest;
        SCOPED_TRACE(text);
        ASSERT_EQ(HovTutorial::LayOutLines(font, text, 100, texts, kinds, widths), 15);
        for (int k = 0; k < c.first; ++k)
            EXPECT_EQ(texts[k], "a") << k;
        for (size_t k = 0; k < c.lines.size(); ++k) {
            EXPECT_EQ(texts[c.first + k], c.lines[k]) << k;
            EXPECT_EQ(kinds[c.first + k], c.kinds[k]) << k;
            EXPECT_EQ(widths[c.first + k], 10 * static_cast<int>(c.lines[k].size())) << k;
        }
    }
}

TEST_F(TipsTest, TheBoxGrowsToItsLinesCheckBoxAndButtons) {
    HovTutorial& tips = Open(
        "Tip=\nTrigger=1\nCheckboxLabel=x\nText=\\hHead\\nline\\n\\*dot\\n\\Npara\nBox=200,80,400,"
        "10\n"
        "End=\n");
    TamoTest::FixedFont font(6, 12, 16);
    ShowTip(1, &tips);
    ASSERT_NE(tips.CurrentTip, nullptr);
    tips.textFont = &font;
    tips.ParseMarkup();
    const int bh = tips.buttons[0]->height;
    // Heading 16 + 5, line 16, bullet 16 + 4, empty half 8, paragraph 16 (after an
    // empty line: + 4), check box 2 x 16 - 12.
    const int expected = bh + 46 + 21 + 16 + 20 + 8 + 20 + 20;
    EXPECT_EQ(tips.TipBox, Tamo::Rect(200, 80, 400, expected));
    EXPECT_EQ(tips.checkbox->GetBounds().x, 245);
    EXPECT_EQ(tips.checkbox->GetBounds().y, 80 - bh + (expected - 20) - 22);
}

TEST_F(TipsTest, TheDarkeningCoversWhatLiesOutsideTheHighlightOncePerRepaint) {
    host.drawingArea = Tamo::Point(40, 30);
    HovTutorial& tips = Open(
        "Tip=\nTrigger=1\nHighlight=390,10,20,10\nText=a\nBox=380,0,30,0\n"
        "End=\n");
    ShowTip(1, &tips);
    ASSERT_NE(tips.CurrentTip, nullptr);
    tips.textFont = nullptr;  // the darkening and the frame only
    Tamo::MemoryImage image;
    image.SetSize(40, 30);
    uint32_t* pixels = image.PixelData();
    std::fill(pixels, pixels + 40 * 30, 0xFFFFFFFFu);
    {
        Tamo::Graphics g(&image);
        tips.Draw(g);
    }
    // H: x 390 on the 800-pixel area is 10 here (the area is 40 wide), 10 .. 30 by 10 .. 20.
    auto at = [&](int x, int y) { return image.PixelData()[y * 40 + x] & 0xFFFFFFu; };
    EXPECT_EQ(at(0, 0), 0x7F7F7Fu);
    EXPECT_EQ(at(9, 15), 0x7F7F7Fu);
    EXPECT_EQ(at(31, 15), 0x7F7F7Fu);
    EXPECT_EQ(at(20, 21), 0x7F7F7Fu);
    EXPECT_EQ(at(20, 15), 0xFFFFFFu);    // inside
    EXPECT_EQ(at(13, 15), 0xFFFFFFu);    // inside the frame
    EXPECT_EQ(at(10, 15) & 0xFF, 255u);  // the frame's blue on the left edge
    // Drawn again before anything beneath repainted: no second darkening.
    {
        Tamo::Graphics g(&image);
        tips.Draw(g);
    }
    EXPECT_EQ(at(0, 0), 0x7F7F7Fu);
    EXPECT_TRUE(tips.DimApplied);
}

TEST_F(TipsTest, AnAutomaticPointerRunsBetweenTheFacingSides) {
    HovTutorial& tips = Open(
        "Tip=\nTrigger=1\nDimScreen=0\nPointer=-100,0,0,0\nHighlight=100,100,50,40\nText=a\n"
        "Box=400,300,200,100\nEnd=\n");
    ShowTip(1, &tips);
    ASSERT_NE(tips.CurrentTip, nullptr);
    tips.textFont = nullptr;
    tips.TipBox = Tamo::Rect(400, 300, 200, 100);
    TamoTest::RecordingImage frame(800, 600);
    Tamo::Graphics g(&frame);
    tips.Draw(g);
    auto lines = frame.Named("DrawLine");
    ASSERT_EQ(lines.size(), 3u);
    // The box's left side a quarter down, the highlight's right side a quarter up.
    // (The drawing context hands each line over with its upper end first.)
    EXPECT_EQ(lines[0].rect, Tamo::Rect(150, 129, 402, 324));
    EXPECT_EQ(lines[1].rect, Tamo::Rect(150, 130, 402, 325));
    EXPECT_EQ(lines[2].rect, Tamo::Rect(150, 131, 402, 326));
    EXPECT_EQ(lines[0].color, Tamo::Color(10, 184, 255));
}

}  // namespace

namespace {

// A screen beneath the tips that counts its repaints and answers one tool tip.
class Beneath : public HovToolTipScreen {
public:
    explicit Beneath(HovToolTipHost* host) : HovToolTipScreen(host) {}
    void Invalidate() override {
        ++invalidations;
        HovToolTipScreen::Invalidate();
    }
    bool GetToolTip(int x, int y, std::string& text, int& heading, bool&) override {
        asked.push_back(Tamo::Point(x, y));
        text = "beneath";
        heading = 3;
        return true;
    }
    int invalidations = 0;
    std::vector<Tamo::Point> asked;
};

TEST_F(TipsTest, AnOverlayRepaintsOnlyItsOwnScreensBeneathAndLiftsTheDarkening) {
    Beneath screen(&host);
    host.beneath = &screen;
    host.beneathInGame = false;
    HovTutorial& menus = Open("Tip=\nTrigger=1\nText=a\nBox=0,0,300,0\nEnd=\n");
    int before = screen.invalidations;
    menus.DimApplied = true;
    menus.Invalidate();
    EXPECT_EQ(screen.invalidations, before + 1);
    EXPECT_FALSE(menus.DimApplied);
    // The game's overlay leaves the menus' screens alone.
    auto game = std::make_unique<HovTutorial>(&host, 0);
    before = screen.invalidations;
    game->DimApplied = true;
    game->Invalidate();
    EXPECT_EQ(screen.invalidations, before);
    EXPECT_TRUE(game->DimApplied);
    // A screen whose repaint does not lift it.
    host.beneathClearsDim = false;
    menus.DimApplied = true;
    menus.Invalidate();
    EXPECT_EQ(screen.invalidations, before + 1);
    EXPECT_TRUE(menus.DimApplied);
}

TEST_F(TipsTest, InsideTheHighlightTheScreenBeneathAnswersToolTips) {
    Beneath screen(&host);
    host.toolTipBeneath = &screen;
    HovTutorial& tips =
        Open("Tip=\nTrigger=1\nHighlight=100,100,50,40\nText=a\nBox=0,0,300,0\nEnd=\n");
    std::string text;
    int heading = 0;
    bool below = true;
    // No tip: nothing beneath is asked, and nothing shows through.
    EXPECT_TRUE(tips.GetToolTip(120, 120, text, heading, below));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(heading, -1);
    ShowTip(1, &tips);
    ASSERT_NE(tips.CurrentTip, nullptr);
    EXPECT_TRUE(tips.GetToolTip(120, 120, text, heading, below));
    EXPECT_EQ(text, "beneath");
    EXPECT_EQ(heading, 3);
    // Right and bottom edges lie outside.
    for (const Tamo::Point& p :
         {Tamo::Point(150, 120), Tamo::Point(120, 140), Tamo::Point(99, 120)}) {
        EXPECT_TRUE(tips.GetToolTip(p.x, p.y, text, heading, below));
        EXPECT_TRUE(text.empty()) << p.x << "," << p.y;
    }
    EXPECT_EQ(screen.asked.size(), 1u);
    // Suspended: no answer at all.
    tips.SetSuspended(true);
    EXPECT_FALSE(tips.GetToolTip(120, 120, text, heading, below));
}

TEST_F(TipsTest, TheDarkeningLeavesOutTheHighlightOrCoversTheWholeAreaOncePerRepaint) {
    Beneath screen(&host);
    host.beneath = &screen;
    host.beneathInGame = false;
    using Rects = std::vector<Tamo::Rect>;
    struct Case {
        const char* what;
        int areaWidth;
        std::string fields;  // the record's highlight and dimming lines
        Rects dims;
        std::size_t frameLines;
    };
    const std::vector<Case> cases = {
        {"a highlight",
         800,
         "Highlight=100,50,200,100\n",
         {{0, 0, 800, 51}, {0, 51, 101, 99}, {300, 51, 500, 99}, {0, 150, 800, 450}},
         8},
        // A wider area: the highlight moves with the centred 800 pixels.
        {"a highlight on a wider area",
         1000,
         "Highlight=100,50,200,100\n",
         {{0, 0, 1000, 51}, {0, 51, 201, 99}, {400, 51, 600, 99}, {0, 150, 1000, 450}},
         8},
        {"no highlight", 800, "", {{0, 0, 800, 600}}, 0},
        {"no darkening", 800, "DimScreen=0\nHighlight=100,50,200,100\n", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.drawingArea = Tamo::Point(c.areaWidth, 600);
        HovTutorial& tips = Open("Tip=\nTrigger=1\n" + c.fields + "Text=a\nBox=380,0,30,0\nEnd=\n");
        HovTutorial::ResetTipShownFlags();
        ShowTip(1, &tips);
        ASSERT_NE(tips.CurrentTip, nullptr);
        tips.textFont = nullptr;
        // What one draw darkened, and the highlight frame's lines and rectangles.
        struct Drawn {
            Rects dims;
            std::size_t blueLines = 0;
            std::size_t rects = 0;
        };
        auto draw = [&tips] {
            TamoTest::RecordingImage frame(1000, 600);
            Tamo::Graphics g(&frame);
            tips.Draw(g);
            Drawn drawn;
            for (const auto& call : frame.Named("DimRect"))
                drawn.dims.push_back(call.rect);
            for (const auto& line : frame.Named("DrawLine"))
                drawn.blueLines += line.color == Tamo::Color(10, 184, 255) ? 1 : 0;
            drawn.rects = frame.Named("DrawRect").size();
            return drawn;
        };
        const Drawn first = draw();
        EXPECT_EQ(first.dims, c.dims);
        // The highlight's frame: four lines, four points and two rectangles.
        EXPECT_EQ(first.blueLines, c.frameLines);
        EXPECT_EQ(first.rects, c.frameLines != 0 ? 2u : 0u);
        // Drawn again over the same picture: no second darkening.
        EXPECT_TRUE(draw().dims.empty());
        // The screen beneath repainted: darkened once more, and once only.
        tips.Invalidate();
        EXPECT_EQ(draw().dims, c.dims);
        EXPECT_TRUE(draw().dims.empty());
    }
}

TEST_F(TipsTest, PointerLinesStepApartAlongTheSidesTheyLeave) {
    struct Case {
        const char* what;
        std::string pointer;
        Tamo::Rect box;
        Tamo::Rect highlight;
        std::vector<Tamo::Rect> lines;  // as handed over: upper end first
    };
    const std::vector<Case> cases = {
        // Automatic: the box up and to the left of the highlight; a quarter from the
        // edges nearer each other.
        {"automatic, box up left",
         "-100,0,0,0",
         {100, 100, 200, 100},
         {500, 400, 80, 40},
         {{298, 174, 500, 409}, {298, 175, 500, 410}, {298, 176, 500, 411}}},
        {"automatic, box down left",
         "-100,0,0,0",
         {50, 400, 200, 100},
         {500, 100, 100, 60},
         {{500, 144, 248, 424}, {500, 145, 248, 425}, {500, 146, 248, 426}}},
        // Overlapping across: from the middle of the box's bottom to the top of the
        // highlight, three pixels wide.
        {"automatic, box above",
         "-100,0,0,0",
         {300, 50, 200, 100},
         {350, 400, 100, 50},
         {{399, 148, 399, 400}, {400, 148, 400, 400}, {401, 148, 401, 400}}},
        {"automatic, box to the left",
         "-100,0,0,0",
         {50, 200, 200, 100},
         {500, 220, 100, 60},
         {{248, 249, 500, 249}, {248, 250, 500, 250}, {248, 251, 500, 251}}},
        // Given ends: from a side edge to the middle of the highlight's bottom, the
        // second end steps the other way so that the lines never cross.
        {"side edge to a bottom",
         "-1,-5,-5,-9",
         {400, 300, 200, 100},
         {100, 100, 100, 50},
         {{151, 150, 402, 349}, {150, 150, 402, 350}, {149, 150, 402, 351}}},
        {"top edge to a side",
         "-5,-1,-9,-5",
         {400, 300, 200, 100},
         {100, 100, 100, 50},
         {{200, 126, 499, 302}, {200, 125, 500, 302}, {200, 124, 501, 302}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Tamo::Rect& h = c.highlight;
        HovTutorial& tips = Open("Tip=\nTrigger=1\nDimScreen=0\nPointer=" + c.pointer +
                                 "\nHighlight=" + std::to_string(h.x) + "," + std::to_string(h.y) +
                                 "," + std::to_string(h.width) + "," + std::to_string(h.height) +
                                 "\nText=a\nBox=0,0,300,0\nEnd=\n");
        HovTutorial::ResetTipShownFlags();
        ShowTip(1, &tips);
        ASSERT_NE(tips.CurrentTip, nullptr);
        tips.textFont = nullptr;
        tips.TipBox = c.box;
        TamoTest::RecordingImage frame(800, 600);
        Tamo::Graphics g(&frame);
        tips.Draw(g);
        std::vector<Tamo::Rect> lines;
        for (const auto& line : frame.Named("DrawLine")) {
            EXPECT_EQ(line.color, Tamo::Color(10, 184, 255));
            lines.push_back(line.rect);
        }
        EXPECT_EQ(lines, c.lines);
    }
}

}  // namespace
