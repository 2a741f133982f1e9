// The table's drawing: the tool-tip regions of the award strip and the trophies, the
// status box's flash, nothing in game over before the results, the snapshot, and the
// sparkle passes of the overlay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/HovBackdrop.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "tests/game/logic/CardFixture.h"
#include "tests/game/logic/FakeGameHost.h"
#include "tests/game/logic/RepositoryData.h"
#include "tests/game/logic/TestLevel.h"
#include "tests/support/Contrast.h"
#include "tests/support/DrawingFakes.h"
#include "tests/support/TempHome.h"

namespace {

// Sets up boards by hand, without running a game, and checks what they draw and which tool tip
// they give at a point. A test writes the board's fields, such as StartProgress, StatusText or
// EndTimer, makes one drawing or tip call, and compares the result with pixel values worked out
// from a font of fixed width. Drawing goes to a recording image, so the checks read the list of
// calls instead of pixels. The level, font and pictures reach the board through static or global
// pointers that outlive a test, so each pointer set to a test's own object is cleared again.
// Players, piles and backdrops lent to a board are likewise taken back before they go out of
// scope.
class BoardDrawTest : public TamoTest::CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        ASSERT_TRUE(TamoTest::LoadRepositoryTexts(host));
        host.boxes.clear();
        TamoTest::ReadTestLevel(host, home, TamoTest::kTestLevel + std::string("SetTarget=2\n"),
                                level);
        level.SetProgress(0);
        gActiveLevel = &level;
        host.profile = &profile;
        // The paused-table test ends with this counter at 1, so it is zeroed here to let the next
        // test in the class start with a running table.
        PauseCounter = 0;
        HovBoard::StatusFont = &font;
    }
    // Runs even when a test stops at a failed ASSERT, so the statics cleared here never point into
    // a destroyed fixture. TablePicture is not among them: a test that sets it clears it itself.
    // The base class comes last, as it was set up first.
    void TearDown() override {
        HovBoard::StatusFont = nullptr;
        HovBoard::SparklePictures[0] = HovBoard::SparklePictures[1] = nullptr;
        gActiveLevel = nullptr;
        CardTest::TearDown();
    }
    // The starting values are chosen to show up if the board leaves a field alone: -1 is no
    // heading that a test expects, and below starts true, so an expected false proves that the
    // board wrote it.
    struct Tip {
        bool found = false;
        std::string text;
        int heading = -1;
        bool below = true;
    };
    // Starts from a fresh Tip on each call, so nothing from an earlier hit can leak into a miss.
    // The board fills the text, heading and side through reference parameters and reports a hit by
    // its return value.
    Tip ToolTipAt(HovBoard& board, int x, int y) {
        Tip tip;
        tip.found = board.GetToolTip(x, y, tip.text, tip.heading, tip.below);
        return tip;
    }

    TamoTest::TempHome home;
    // Expected positions rest on the first two numbers: nine characters are 9 * 6 = 54 px wide,
    // and a text's y lies 12 below the top of its line.
    TamoTest::FixedFont font{6, 12, 16};
    HovLevel level{0};
    // The host belongs to the base class, so it is built before this profile and destroyed after
    // it, and the pointer stays valid for the profile's whole life.
    HovProfile profile{&host, 0};
};

TEST_F(BoardDrawTest, TheAwardStripAnswersEachMarkWithItsTip) {
    HovBoard board(&host);
    // Capacity 3 less progress 1 leaves two stars to win, which is why the star tips below expect
    // the word for two.
    board.LevelCapacity = 3;
    board.StartProgress = 1;
    board.WinStreak = 1;
    // Capacity 3: the marks run from x = 483 to 483 + 90 - 6 = 567.
    const std::string two = GetString(HovTexts::kStarCountNone + 2);
    // Each award is probed at both ends of its 36 px mark, first without its flag and then with
    // it. The second one runs from 648 to 684: flags 0 gives the offer, 16 the text for an award
    // already won. The edges count as hits, so 567 answers and 568 does not, and likewise 544 and
    // 543 down the strip.
    struct Case {
        int x, y, flags;
        std::string text;
    } cases[] = {
        {483, 544, 0, FormatText(HovTexts::kStarsToOpen, 1, two, 2)},
        {567, 596, 0, FormatText(HovTexts::kStarsToOpen, 1, two, 2)},
        {596, 560, 0,
         FormatText(HovTexts::kAllBedsAward, 1, GetString(HovTexts::kCountWordNone + 4))},
        {632, 560, 8,
         FormatText(HovTexts::kAllBedsAwardWon, 1, GetString(HovTexts::kCountWordNone + 4))},
        {648, 560, 0, FormatText(HovTexts::kScoreAward, 1, 40)},
        {684, 560, 16, FormatText(HovTexts::kScoreAwardWon, 1, 40)},
        {700, 560, 0,
         FormatText(HovTexts::kPrizeBedsAward, 1, GetString(HovTexts::kCountWordNone + 2))},
        {736, 560, 32,
         FormatText(HovTexts::kPrizeBedsAwardWon, 1, GetString(HovTexts::kCountWordNone + 2))},
        {752, 560, 0, FormatText(HovTexts::kStreakAward + 1, 1)},  // one win so far
        {788, 560, 64, FormatText(HovTexts::kStreakAwardWon, 1)},
    };
    for (const Case& c : cases) {
        board.RecordFlags = c.flags;
        const Tip tip = ToolTipAt(board, c.x, c.y);
        EXPECT_TRUE(tip.found) << c.x << "," << c.y;
        EXPECT_EQ(tip.text, c.text) << c.x << "," << c.y;
        EXPECT_EQ(tip.heading, 1);
        EXPECT_FALSE(tip.below);
    }
    // Between the marks, and above and below the strip, nothing.
    for (auto [x, y] :
         {std::pair{482, 560}, {568, 560}, {640, 560}, {789, 560}, {500, 543}, {500, 597}})
        EXPECT_FALSE(ToolTipAt(board, x, y).found) << x << "," << y;

    // One star short of the last level's end.
    HovLevel last{9};
    // Index 9 is shown as level 10, and being the last level it takes the texts about completing
    // instead of opening. The board still has capacity 3, so progress 2 leaves one star and the
    // singular text, while progress 0 leaves three and the plural.
    gActiveLevel = &last;
    board.StartProgress = 2;
    EXPECT_EQ(ToolTipAt(board, 483, 560).text,
              FormatText(HovTexts::kStarToComplete, 10, GetString(HovTexts::kStarCountNone + 1)));
    board.StartProgress = 0;
    EXPECT_EQ(ToolTipAt(board, 483, 560).text,
              FormatText(HovTexts::kStarsToComplete, 10, GetString(HovTexts::kStarCountNone + 3)));
}

TEST_F(BoardDrawTest, TrophyTipsAnswerWithAHeadingAndTheBoxBelow) {
    HovBoard board(&host);
    profile.SetOpponentGroup(1);
    EXPECT_FALSE(ToolTipAt(board, 10, 300).found);  // no trophy yet
    profile.SetCompletion(1);
    // The rosette's region reaches past the screen's left edge, so x = -1 still counts as a hit.
    Tip tip = ToolTipAt(board, -1, 293);
    ASSERT_TRUE(tip.found);
    EXPECT_EQ(tip.text,
              FormatText(HovTexts::kTrophyWonTip, GetString(HovTexts::kKeenRosette),
                         GetString(HovTexts::kYouCapital), GetString(HovTexts::kKeenGroupText)));
    EXPECT_EQ(tip.heading, 1);
    EXPECT_TRUE(tip.below);
    EXPECT_FALSE(ToolTipAt(board, 90, 300).found);  // the cup needs every award
    profile.SetCompletion(2);
    // The cup's region ends at y = 321, with that row included: the same x one row lower finds
    // nothing.
    tip = ToolTipAt(board, 105, 321);
    EXPECT_EQ(tip.text,
              FormatText(HovTexts::kEveryAwardTip, GetString(HovTexts::kKeenCup),
                         GetString(HovTexts::kYouCapital), GetString(HovTexts::kKeenGroupText)));
    EXPECT_TRUE(tip.below);
    EXPECT_FALSE(ToolTipAt(board, 105, 322).found);

    // With no profile there are no trophies to tell of, and the query must answer with a miss
    // instead of reading through the null pointer.
    host.profile = nullptr;
    EXPECT_FALSE(ToolTipAt(board, 10, 300).found);
}

TEST_F(BoardDrawTest, TheSeatsAnswerForTheirHandsAndPiles) {
    HovBoard board(&host);
    HovPlayer human;
    HovPlayer ann;
    human.SetupPlayer("Rosa", &board, 0, nullptr, nullptr, nullptr, nullptr, 2, false, false, false,
                      false, false);
    ann.SetupPlayer("Ann", &board, 1, nullptr, nullptr, nullptr, nullptr, 0, false, false, false,
                    false, false);
    // The seats' bounds are the origins for the points below, each written as seat corner plus
    // pile offset plus a few pixels to land inside the pile.
    human.SetBounds(2, 286, 480, 252);
    ann.SetBounds(492, 30, 304, 165);
    board.Seats[0] = &human;
    board.Seats[1] = &ann;
    ann.GetHand()->AddCard(new HovCard(IdOf(0, 0, 0), &host), true);
    ann.GetHand()->AddCard(new HovCard(IdOf(0, 1, 0), &host), true);
    ann.BonusPile->AddCard(new HovBonusCard(9, 0, &host), false);
    ann.GetPendingBonusPile()->AddCard(new HovBonusCard(10, 0, &host), false);
    HovBonusCardList* six = human.AddBonusPileForKind(6);
    six->AddCard(new HovBonusCard(6, 0, &host), false);
    HovBonusCardList* apples = human.AddCategoryBonusPile(0);
    apples->AddCard(new HovBonusCard(0, 0, &host), false);
    // The 3 set here is the worth that the pile's tip quotes beside "Apples".
    apples->SetValue(0, 3, false);
    const std::string his = GetString(HovTexts::kHis);
    struct Case {
        const char* what;
        int x, y;
        std::string text;
        bool below;
    } cases[] = {
        {"a computer's hand", 492 + 103 + 10, 30 + 65 + 10,
         FormatText(HovTexts::kHandTip, "Ann", 2, "s", his), true},
        {"a computer's bonus pile", 492 + 103 + 5, 30 + 5 + 5,
         FormatText(HovTexts::kBonusPileTip, "Ann", 1, "", his), true},
        {"a computer's pending pile", 492 + 11 + 5, 30 + 50 + 5,
         FormatText(HovTexts::kSeatMissesTurnTip, "Ann", his), true},
        {"the human's kind pile", 2 + 105 + 5, 286 + 115 + 5,
         GetString(HovTexts::kSeedCatalogueTip), true},
        {"the human's category pile", 2 + 105 + 5, 286 + 181 + 5,
         FormatText(HovTexts::kBonusCardWorthTip, "Apples", 3), false},
    };
    // Seat tips carry heading 0, where the award strip and trophies give 1. The side depends on
    // the pile: the kind pile, probed at y = 406, has its tip below, but the category pile at y =
    // 472 has it above.
    for (const Case& c : cases) {
        const Tip tip = ToolTipAt(board, c.x, c.y);
        EXPECT_TRUE(tip.found) << c.what;
        EXPECT_EQ(tip.text, c.text) << c.what;
        EXPECT_EQ(tip.heading, 0) << c.what;
        EXPECT_EQ(tip.below, c.below) << c.what;
    }
    // A seat's empty corner has no tip.
    EXPECT_FALSE(ToolTipAt(board, 492 + 300, 30 + 160).found);
    // The players are declared after the board and so are destroyed before it. Emptying the seats
    // keeps the board from holding pointers to them in its own destructor.
    for (HovPlayer*& seat : board.Seats)
        seat = nullptr;
}

TEST_F(BoardDrawTest, AStatusChangeFlashesTheBoxWhichFadesByFiveAnUpdate) {
    HovBoard board(&host);
    board.StatusText = "Your turn";
    TamoTest::RecordingImage canvas(800, 600);
    Tamo::Graphics g(&canvas);
    // Returns the first filled rectangle, which is the box's ground. A default call comes back
    // when nothing was filled, so a missing box fails the comparison instead of indexing an empty
    // vector.
    auto fill = [&]() {
        canvas.calls.clear();
        board.DrawStatusBox(g);
        const std::vector<TamoTest::DrawnCall> fills = canvas.Named("FillRect");
        return fills.empty() ? TamoTest::DrawnCall{} : fills[0];
    };
    // 9 characters of 6 px: w = 54, x = 230 - 27.
    TamoTest::DrawnCall box = fill();
    // The new text differs from the one last shown, so drawing it starts the flash at full
    // strength.
    EXPECT_EQ(board.StatusFlash, 255);
    EXPECT_EQ(box.rect, Tamo::Rect(205, 250, 74, 21));
    EXPECT_EQ(box.color, Tamo::Color(255, 255, 255));
    EXPECT_EQ(canvas.Named("DrawLine").size(), 4u);
    const std::vector<TamoTest::DrawnCall>& text = *font.drawn;
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back().x, 243 - 27);
    EXPECT_EQ(text.back().y, 12 + 252);

    // The same text does not flash again; the flash falls by 5 an update.
    board.StatusFlash = 250;
    // The ground is 187 plus a share of 68 that follows the flash: 250 * 68 / 255 is 66 in whole
    // numbers, so 253. A flash of 255 gives white and 0 gives plain 187.
    EXPECT_EQ(fill().color, Tamo::Color(187 + 66, 187 + 66, 187 + 66));
    // Drawing leaves the flash as it was. The fall belongs to Update, so repainting more often
    // does not make it fade faster.
    EXPECT_EQ(board.StatusFlash, 250);
    board.StatusFlash = 0;
    EXPECT_EQ(fill().color, Tamo::Color(187, 187, 187));
    // Once the winner is known the box turns to the winner's gold.
    board.PlaceSeats[0] = 2;
    EXPECT_EQ(fill().color, Tamo::Color(210, 170, 31));
    board.StatusText = "Done";
    // The changed text brings the flash back to 255. Red rises by only 40, to 250, since the full
    // 68 would take 210 to 278, beyond a channel's range.
    EXPECT_EQ(fill().color, Tamo::Color(68 * 40 / 68 + 210, 68 + 170, 68 + 31));
    board.PlaceSeats[0] = -1;

    // No text, no box.
    board.StatusText.clear();
    canvas.calls.clear();
    board.DrawStatusBox(g);
    EXPECT_TRUE(canvas.calls.empty());
}

// A status text wider than the table's left panel would push the box off the
// screen's left edge: it is cut to fit before an ellipsis and the box stays on the
// panel (x 6 to 486); a text that fits is shown whole.
TEST_F(BoardDrawTest, AStatusTooWideForThePanelIsCutToFitAndStaysOnIt) {
    HovBoard board(&host);
    TamoTest::RecordingImage canvas(800, 600);
    Tamo::Graphics g(&canvas);
    struct Case {
        size_t characters;
        std::string shown;  // empty: the text whole
    };
    // 6 px a character: 74 fit in 448 px; 75 do not and leave 71 and the ellipsis.
    for (const Case& c : {Case{74, ""}, Case{75, std::string(71, 'w') + "..."},
                          Case{127, std::string(71, 'w') + "..."}}) {
        // At 6 px each, 74 characters take 444 px and fit, but 75 take 450. The ellipsis then uses
        // 18 of the 448, and the 430 left hold 71 whole characters.
        board.StatusText = std::string(c.characters, 'w');
        canvas.calls.clear();
        font.drawn->clear();
        board.DrawStatusBox(g);
        const std::string shown = c.shown.empty() ? board.StatusText : c.shown;
        ASSERT_FALSE(font.drawn->empty());
        EXPECT_EQ(font.drawn->back().text, shown) << c.characters;
        const int w = static_cast<int>(shown.size()) * 6;
        EXPECT_EQ(font.drawn->back().x, 243 - w / 2) << c.characters;
        for (const TamoTest::DrawnCall& call : canvas.calls) {
            // A line's rect holds its two ends.
            const int right =
                call.op == "DrawLine" ? call.rect.width : call.rect.x + call.rect.width;
            EXPECT_GE(call.rect.x, 6) << c.characters << " " << call.op;
            EXPECT_LE(right, 486) << c.characters << " " << call.op;
        }
        // The whole text is still what the table holds and compares.
        EXPECT_EQ(board.ShownStatusText, board.StatusText);
    }
}

TEST_F(BoardDrawTest, APausedTableRepaintsTheTipsWithItself) {
    HovBoard board(&host);
    board.Invalidate();
    EXPECT_EQ(host.tutorialRepaints, 0);
    PauseCounter = 1;
    board.Invalidate();
    EXPECT_EQ(host.tutorialRepaints, 1);
    // The guard holds back the tips' repaint too, so the count stays at 1 although the table is
    // still paused.
    board.InvalidateGuard = true;
    board.Invalidate();
    EXPECT_EQ(host.tutorialRepaints, 1);
}

TEST_F(BoardDrawTest, TheStatusFlashFallsWithTheBoardsUpdates) {
    HovBoard board(&host);
    board.StatusFlash = 255;
    board.Update();
    EXPECT_EQ(board.StatusFlash, 250);
}

TEST_F(BoardDrawTest, TheEmptyPacketNoticeTakesTheFlashGreyOnAGroundThatKeepsItReadable) {
    HovBoard board(&host);
    // An empty seed packet at its place on the table.
    HovCardList packet(false, true, true);
    packet.MoveTo(91, 156);
    board.DrawPile = &packet;
    // Takes the local packet away from the board on every way out, including the early return of a
    // failed ASSERT. It is declared last of the three, so it runs while both board and packet
    // still exist.
    struct Restore {
        HovBoard& board;
        ~Restore() { board.DrawPile = nullptr; }
    } restore{board};
    board.Phase = HovBoard::kPhaseGameOver;
    TamoTest::RecordingImage canvas(800, 600);
    Tamo::Graphics g(&canvas);
    auto lum = [](const Tamo::Color& c) { return TamoTest::Luminance(c.red, c.green, c.blue); };
    // Through the countdown the status line flashes each time it changes: the notice's
    // text follows the flash's grey however late in the sequence, and the ground drawn
    // under the three lines keeps each grey of the sweep at 4.5:1.
    for (int endTimer :
         {HovBoard::kEndTimerStart, HovBoard::kEndTimerStart - 100, HovBoard::kClearAt + 1}) {
        // Steps by five as Update does, so the 52 greys tried for each timer are those a fading
        // flash passes through.
        for (int flash = 255; flash >= 0; flash -= 5) {
            SCOPED_TRACE(testing::Message() << "timer " << endTimer << ", flash " << flash);
            board.EndTimer = endTimer;
            board.StatusFlash = flash;
            font.drawn->clear();
            canvas.calls.clear();
            board.PaintEmptyPileNotice(g);
            ASSERT_EQ(font.drawn->size(), 3u);
            const std::vector<TamoTest::DrawnCall> fills = canvas.Named("FillRect");
            // Also guards the indexing below, which needs one ground to measure all three lines
            // against.
            ASSERT_EQ(fills.size(), 1u);
            const Tamo::Rect ground = fills[0].rect;
            for (const TamoTest::DrawnCall& line : *font.drawn) {
                EXPECT_EQ(line.color, Tamo::Color(flash, flash, flash)) << line.text;
                // The whole line, ascent and descent, lies on the ground.
                const int w = font.StringWidth(line.text);
                EXPECT_GE(line.x, ground.x) << line.text;
                EXPECT_LE(line.x + w, ground.x + ground.width) << line.text;
                // A line's y is its baseline, so the top of the text is found by taking off the
                // ascent.
                EXPECT_GE(line.y - font.Ascent(), ground.y) << line.text;
                EXPECT_LE(line.y - font.Ascent() + font.Height(), ground.y + ground.height)
                    << line.text;
                // No fixed ground could pass the whole sweep, because a grey close to its own
                // luminance would give a ratio near 1. The ground has to change with the flash.
                EXPECT_GE(TamoTest::ContrastRatio(lum(fills[0].color), lum(line.color)), 4.5)
                    << line.text;
            }
            // Inside the pile's place, as the table picture outlines it.
            EXPECT_GE(ground.x, packet.x);
            EXPECT_GE(ground.y, packet.y);
            EXPECT_LE(ground.x + ground.width, packet.x + HovCard::CardWidth);
            EXPECT_LE(ground.y + ground.height, packet.y + HovCard::CardHeight);
        }
    }
    // Gone once the table is cleared.
    board.EndTimer = HovBoard::kClearAt;
    font.drawn->clear();
    canvas.calls.clear();
    board.PaintEmptyPileNotice(g);
    EXPECT_TRUE(font.drawn->empty());
    EXPECT_TRUE(canvas.calls.empty());
}

TEST_F(BoardDrawTest, InGameOverTheTableDrawsNothingOnceTheResultsAreUp) {
    TamoTest::Picture table(800, 600);
    HovBoard::TablePicture = &table;
    HovBoard board(&host);
    board.Phase = HovBoard::kPhaseGameOver;
    TamoTest::RecordingImage canvas(800, 600);
    Tamo::Graphics g(&canvas);
    // The timer counts down, so 360 is the last value that still paints the table and 359 the
    // first that paints nothing.
    board.EndTimer = 359;
    board.Draw(g);
    EXPECT_TRUE(canvas.calls.empty());
    board.EndTimer = 360;
    board.Draw(g);
    ASSERT_FALSE(canvas.calls.empty());
    EXPECT_EQ(canvas.calls[0].image, &table);
    HovBoard::TablePicture = nullptr;
}

TEST_F(BoardDrawTest, TheSnapshotCopiesTheTableOnceAndThenStandsForIt) {
    Tamo::MemoryImage table;
    table.SetSize(800, 600);
    HovBoard::TablePicture = &table;
    HovBoard board(&host);
    board.RenderSnapshot();
    EXPECT_EQ(board.SnapshotState, 1);
    ASSERT_NE(board.Snapshot, nullptr);
    // The first call has the host duplicate the table picture; the second must reuse that copy, so
    // the count stays at 1.
    EXPECT_EQ(host.duplicates, 1);
    board.RenderSnapshot();
    EXPECT_EQ(host.duplicates, 1);  // drawn over the old one

    // With the snapshot, a frame draws one picture for the whole static table.
    TamoTest::RecordingImage canvas(800, 600);
    Tamo::Graphics g(&canvas);
    board.Draw(g);
    std::vector<TamoTest::DrawnCall> images = canvas.Named("DrawImage");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].image, board.Snapshot);
    // The test frees the copy itself, then clears both the pointer and the state so that the board
    // does not go on treating a deleted picture as its snapshot.
    delete board.Snapshot;
    board.Snapshot = nullptr;
    board.SnapshotState = 0;
    HovBoard::TablePicture = nullptr;
}

TEST_F(BoardDrawTest, ThePayoutBackdropLeavesOnlyTheAdditiveSparkles) {
    TamoTest::Picture first(19 * 4, 10 * 4);
    TamoTest::Picture second(19 * 4, 10 * 4);
    // These stand-alone pictures have no cel layout of their own. At 76 by 40 px, 19 columns and
    // 10 rows make cels of 4 by 4.
    for (TamoTest::Picture* p : {&first, &second}) {
        p->celRows = 10;
        p->celColumns = 19;
    }
    HovBoard::SparklePictures[0] = &first;
    HovBoard::SparklePictures[1] = &second;
    HovBoard board(&host);
    board.SetBounds(0, 0, 800, 600);
    HovBackdrop backdrop;
    board.PayoutBackdrop = &backdrop;
    // One default effect is enough to tell the passes apart: it costs one tinted draw from the
    // second picture, then one additive draw from the first.
    board.Effects.resize(1);
    TamoTest::RecordingImage canvas(800, 600);
    Tamo::Graphics g(&canvas);
    board.PaintOverlay(g);
    std::vector<TamoTest::DrawnCall> draws = canvas.Named("DrawImage");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].image, &second);  // tinted
    EXPECT_EQ(draws[0].color, Tamo::Color(255, 255, 255, 144));
    EXPECT_EQ(draws[1].image, &first);
    EXPECT_EQ(draws[1].mode, Tamo::DRAWMODE_ADDITIVE);

    // While the backdrop is shown the tinted pass is left out, so the two draws drop to the
    // additive one.
    backdrop.Show();
    canvas.calls.clear();
    board.PaintOverlay(g);
    draws = canvas.Named("DrawImage");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].image, &first);
    // The backdrop is declared after the board and is destroyed first, so the board must let go of
    // it here.
    board.PayoutBackdrop = nullptr;
}

}  // namespace
