// The results screen over a board whose places a test reveals: headline and labels,
// the winner's burst, the button's way to enabled, the adopted score cards and the
// way on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/util/RandomGenerator.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovResultsScreen.h"
#include "tests/game/screens/FakeScreenHost.h"
#include "tests/support/DrawingFakes.h"

namespace {

using TamoTest::FakeScreenHost;

// Four seats (seat 0 the human) and their score cards; places revealed on demand.
class ResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* names[] = {"You", "Ana", "Bo", "Cy"};
        for (int i = 0; i < 4; ++i) {
            seats[i] = std::make_unique<HovPlayer>(i, i == 0 ? HovPlayer::kHumanKind : 0, names[i]);
            cards[i] = std::make_unique<HovScoreCard>(&host, seats[i].get(), false);
            seats[i]->ScoreCard = cards[i].get();
            board.Seats[i] = seats[i].get();
        }
        board.EndTimer = 780;
        for (const char* file :
             {"results\\overlay", "menus\\backdrop", "results\\winner", "results\\place"})
            host.images[file] = {800, 600};
    }
    // Reveals place `place` as seat `seat` with `score`.
    void Reveal(int place, int seat, int score) {
        board.PlaceSeats[place] = seat;
        board.PlaceScores[place] = score;
        seats[seat]->Score = score;
    }
    std::unique_ptr<HovResultsScreen> Open() {
        auto screen = std::make_unique<HovResultsScreen>(&host, &board);
        EXPECT_TRUE(screen->Init());
        return screen;
    }
    // Pictures with pixels of their own, so a stale copy shows.
    static void PaintPictures(HovResultsScreen& screen) {
        auto paint = [](Tamo::MemoryImage& image, uint32_t seed, uint32_t alpha) {
            std::vector<uint32_t> words(static_cast<std::size_t>(image.Width()) * image.Height());
            for (std::size_t i = 0; i < words.size(); ++i)
                words[i] = (alpha << 24) | ((static_cast<uint32_t>(i) * seed) & 0xFFFFFF);
            image.CopyPixelsIn(words.data(), image.Width(), image.Height(), true);
        };
        paint(*screen.backgroundPicture, 2654435761u, 0xFF);
        paint(*screen.overlayPicture, 40503u, 0x60);
        paint(*screen.winnerFramePicture, 97u, 0xFF);
        paint(*screen.placeFramePicture, 13u, 0xC0);
    }
    // Opaque, as the screen the results are drawn onto.
    static void ClearToBlack(Tamo::MemoryImage& frame) {
        const std::vector<uint32_t> black(800 * 600, 0xFF000000u);
        frame.CopyPixelsIn(black.data(), 800, 600, true);
    }
    static std::vector<uint32_t> pixelsOf(Tamo::MemoryImage& frame) {
        const uint32_t* words = frame.PixelData();
        return std::vector<uint32_t>(words, words + 800 * 600);
    }

    FakeScreenHost host;
    HovBoard board{&host};
    std::unique_ptr<HovPlayer> seats[4];
    std::unique_ptr<HovScoreCard> cards[4];
};

TEST_F(ResultsTest, TheHeadlineCountsThenNamesTheWinners) {
    auto screen = std::make_unique<HovResultsScreen>(&host, &board);
    // Counting: one extender per 60 updates of the countdown.
    EXPECT_EQ(screen->HeadlineText(), "The judges are counting");
    board.EndTimer = 780 - 119;
    EXPECT_EQ(screen->HeadlineText(),
              FormatText(HovTexts::kFullStop, GetString(HovTexts::kResultsCounting)));
    board.EndTimer = 780 - 180;
    EXPECT_EQ(screen->HeadlineText(),
              FormatText(HovTexts::kFullStop,
                         FormatText(HovTexts::kFullStop,
                                    FormatText(HovTexts::kFullStop,
                                               GetString(HovTexts::kResultsCounting)))));

    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> places;  // seat, score from place 0
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"human alone", {{0, 50}, {1, 40}, {2, 30}, {3, 20}}, "First prize is yours!"},
        {"computer alone",
         {{2, 50}, {1, 40}, {0, 30}, {3, 20}},
         FormatText(HovTexts::kSeatWins, "Bo")},
        {"human shares with one",
         {{0, 50}, {3, 50}, {2, 30}, {1, 20}},
         FormatText(HovTexts::kYouShareWithOne, "Cy")},
        // Tied for first, the human placed second: both names.
        {"human tied at place 1",
         {{1, 50}, {0, 50}, {2, 30}, {3, 20}},
         "First prize shared: Ana and You"},
        {"three-way, human first",
         {{0, 50}, {1, 50}, {2, 50}, {3, 20}},
         FormatText(HovTexts::kYouShareWithTwo, "Ana", "Bo")},
        {"three-way without the human first",
         {{3, 50}, {1, 50}, {0, 50}, {2, 20}},
         FormatText(HovTexts::kThreeShare, "Cy", "Ana", "You")},
        {"four-way", {{0, 50}, {1, 50}, {2, 50}, {3, 50}}, GetString(HovTexts::kFourWayTie)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 4; ++i)
            Reveal(i, c.places[i].first, c.places[i].second);
        EXPECT_EQ(screen->HeadlineText(), c.expected);
    }
}

TEST_F(ResultsTest, TiesShareTheBetterPlace) {
    auto screen = std::make_unique<HovResultsScreen>(&host, &board);
    struct Case {
        std::vector<int> scores;
        std::vector<int> places;
    };
    const Case cases[] = {
        {{50, 40, 30, 20}, {0, 1, 2, 3}},
        {{50, 50, 30, 30}, {0, 0, 2, 2}},
        {{50, 40, 40, 40}, {0, 1, 1, 1}},
        {{50, 50, 50, 50}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i)
            Reveal(i, i, c.scores[i]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(screen->SharedPlace(i), c.places[i]) << i;
    }
}

TEST_F(ResultsTest, TheBurstCoversEveryPlaceSharingTheFirstScore) {
    struct Case {
        std::vector<int> scores;
        std::size_t particles;
        int sound;
    };
    // 24 points of a frame, two particles each.
    const Case cases[] = {
        {{50, 40, 30, 20}, 48, 18},
        {{50, 50, 50, 20}, 144, 18},
        {{50, 50, 50, 50}, 192, 18},
    };
    for (const Case& c : cases) {
        host.sounds.clear();
        for (int i = 3; i >= 0; --i)
            Reveal(i, i, c.scores[i]);
        auto screen = Open();
        screen->Update();
        EXPECT_EQ(screen->Effects.size(), c.particles);
        EXPECT_EQ(host.sounds, (std::vector<int>{c.sound}));
        EXPECT_TRUE(screen->EffectStarted);
    }
    // A computer winner sounds 16.
    host.sounds.clear();
    Reveal(0, 1, 60);
    Reveal(1, 0, 50);
    auto screen = Open();
    screen->Update();
    EXPECT_EQ(host.sounds, (std::vector<int>{16}));
}

TEST_F(ResultsTest, BurstVelocitiesFollowTheSeededGenerator) {
    auto screen = std::make_unique<HovResultsScreen>(&host, &board);
    Tamo::SeedRandom(1234);
    screen->AddBurst(1);
    ASSERT_EQ(screen->Effects.size(), 48u);
    // The same draws, in the same order: a then b, for each particle.
    Tamo::SeedRandom(1234);
    const int left = 74 + 166;
    std::size_t n = 0;
    for (int row = 0; row < 9; ++row) {
        const bool edgeRow = row == 0 || row == 8;
        for (int x = left; x <= left + 136; x += edgeRow ? 34 : 136) {
            const bool edgeColumn = x == left || x == left + 136;
            const float t = edgeRow && edgeColumn ? 0.7138f : 0.86f;
            const float base = (x - left) / 136.0f * 0.3f - 0.15f;
            for (int colourRow : {9, 1}) {
                float a = (Tamo::RandomBelow(301) - 150) / 1000.0f * (edgeRow ? 1.5f : 1.0f);
                float b = (Tamo::RandomBelow(301) - 150) / 1000.0f * (edgeColumn ? 1.5f : 1.0f);
                const Particle& p = screen->Effects[n++];
                EXPECT_EQ(p.row, colourRow);
                EXPECT_FLOAT_EQ(p.x, x);
                EXPECT_FLOAT_EQ(p.y, 104 + 45 * row);
                EXPECT_FLOAT_EQ(p.vx, t * (a + base));
                EXPECT_FLOAT_EQ(p.vy, t * (b - 0.6f));
                EXPECT_EQ(p.frame, 0);
                EXPECT_EQ(p.tick, 0);
            }
        }
    }
    // Corner t: the first particle sits at the top-left corner.
    EXPECT_LT(std::fabs(screen->Effects[0].vy), 0.7138f * 0.9f + 0.001f);
}

TEST_F(ResultsTest, TheButtonWaitsForTheWinnerAndTheBurstToEnd) {
    auto screen = Open();
    ASSERT_NE(screen->button, nullptr);
    EXPECT_TRUE(screen->button->disabled);
    EXPECT_EQ(screen->button->GetBounds(), Tamo::Rect(350, 492, 100, 40));
    EXPECT_EQ(screen->button->GetColorEntry(0), Tamo::Color(160, 160, 160));
    // No particles, but the winner is not known yet.
    for (int i = 0; i < 10; ++i)
        screen->Update();
    EXPECT_TRUE(screen->button->disabled);
    Reveal(3, 3, 10);
    Reveal(2, 2, 20);
    Reveal(1, 1, 30);
    screen->Update();
    EXPECT_TRUE(screen->button->disabled);

    Reveal(0, 0, 40);
    screen->Update();  // the burst starts
    int updates = 0;
    // Focus loss freezes everything and keeps the button off.
    host.active = false;
    for (int i = 0; i < 500; ++i)
        screen->Update();
    EXPECT_EQ(screen->Effects.size(), 48u);
    EXPECT_TRUE(screen->button->disabled);
    host.active = true;
    while (screen->button->disabled && updates < 1000) {
        screen->Update();
        ++updates;
    }
    // 271 updates of life; the update that removes the last one enables the button.
    EXPECT_EQ(updates, 271);
    EXPECT_TRUE(screen->Effects.empty());
    EXPECT_EQ(screen->button->GetColorEntry(0), Tamo::Color(255, 255, 255));
}

TEST_F(ResultsTest, RevealedScoreCardsLineUpAndGoBackOnShutdown) {
    auto screen = Open();
    Reveal(3, 2, 10);
    screen->Update();
    EXPECT_EQ(cards[2]->Parent(), screen.get());
    EXPECT_EQ(cards[2]->x, 102 + 166 * 3);
    EXPECT_EQ(cards[2]->y, 220);
    EXPECT_EQ(cards[1]->Parent(), nullptr);
    // Taken once: a card moved later stays where it was put.
    cards[2]->MoveTo(5, 5);
    screen->Update();
    EXPECT_EQ(cards[2]->x, 5);
    screen->Shutdown();
    EXPECT_EQ(cards[2]->Parent(), nullptr);
    EXPECT_EQ(screen->button, nullptr);
    EXPECT_EQ(host.deletions, 1);
}

TEST_F(ResultsTest, TheButtonPlaysItsSoundAndLeavesThroughTheHost) {
    auto screen = Open();
    screen->ButtonClick(2);
    EXPECT_TRUE(host.log.empty());
    screen->ButtonClick(1);
    EXPECT_EQ(host.sounds, (std::vector<int>{1}));
    EXPECT_EQ(host.log, (std::vector<std::string>{"leave results"}));
}

TEST_F(ResultsTest, AMissingPictureOrFontFailsInit) {
    host.images.erase("results\\winner");
    HovResultsScreen screen(&host, &board);
    EXPECT_FALSE(screen.Init());
    EXPECT_EQ(host.boxes,
              (std::vector<std::string>{FormatText(HovTexts::kFileLoadFailed, "results\\winner")}));

    host.missingFonts.insert(32);
    host.boxes.clear();
    HovResultsScreen fontless(&host, &board);
    EXPECT_FALSE(fontless.Init());
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ResultsTest, DrawShowsEachRevealedPlaceAndTheSparklesOverlay) {
    auto screen = Open();
    Reveal(1, 1, 30);
    Reveal(0, 0, 40);
    screen->Update();
    TamoTest::RecordingImage frame(800, 600);
    Tamo::Graphics g(&frame);
    screen->Draw(g);
    auto images = frame.Named("DrawImage");
    // Background, overlay, then a frame per revealed place: the winner's for place 0.
    ASSERT_GE(images.size(), 4u);
    EXPECT_EQ(images[0].image, screen->backgroundPicture.get());
    EXPECT_EQ(images[1].image, screen->overlayPicture.get());
    EXPECT_EQ(images[2].image, screen->winnerFramePicture.get());
    EXPECT_EQ(images[2].x, 76);
    EXPECT_EQ(images[3].image, screen->placeFramePicture.get());
    EXPECT_EQ(images[3].x, 76 + 166);

    TamoTest::Picture sparkles(19 * 8, 10 * 8);
    sparkles.celRows = 10;
    sparkles.celColumns = 19;
    HovBoard::SparklePictures[0] = HovBoard::SparklePictures[1] = &sparkles;
    TamoTest::RecordingImage overlay(800, 600);
    Tamo::Graphics og(&overlay);
    screen->PaintOverlay(og);
    HovBoard::SparklePictures[0] = HovBoard::SparklePictures[1] = nullptr;
    // Tinted pass, then additive with colour row 5 twice (none here: rows 9 and 1).
    auto cels = overlay.Named("DrawImage");
    ASSERT_EQ(cels.size(), 96u);
    EXPECT_EQ(cels[0].mode, Tamo::DRAWMODE_NORMAL);
    EXPECT_EQ(cels[0].color.alpha, 112);
    EXPECT_EQ(cels[48].mode, Tamo::DRAWMODE_ADDITIVE);
}

TEST_F(ResultsTest, TiedPlacesShareTheirLabelAndTheWinnersFrame) {
    // The headline's and the labels' fonts note what they draw.
    auto headline = std::make_unique<TamoTest::NotingFont>(*host.GetFont(HovTexts::kDefaultFont));
    auto label = std::make_unique<TamoTest::NotingFont>(*host.GetFont(HovTexts::kLabelFont));
    TamoTest::NotingFont* headlineFont = headline.get();
    TamoTest::NotingFont* labelFont = label.get();
    host.ReplaceFont(26, std::move(headline));
    host.ReplaceFont(32, std::move(label));
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> places;  // seat, score from place 0
        std::vector<int> labels;                  // label text of each place
        std::vector<bool> winnerFrames;
        std::string headline;
    };
    const std::vector<Case> cases = {
        {"four-way tie",
         {{0, 50}, {1, 50}, {2, 50}, {3, 50}},
         {308, 308, 308, 308},
         {true, true, true, true},
         GetString(HovTexts::kFourWayTie)},
        {"human tied at place 1",
         {{1, 50}, {0, 50}, {2, 30}, {3, 20}},
         {308, 308, 310, 311},
         {true, true, false, false},
         FormatText(HovTexts::kTwoShare, "Ana", "You")},
        {"three-way",
         {{0, 50}, {1, 50}, {2, 50}, {3, 20}},
         {308, 308, 308, 311},
         {true, true, true, false},
         FormatText(HovTexts::kYouShareWithTwo, "Ana", "Bo")},
        {"no tie",
         {{3, 50}, {1, 40}, {2, 30}, {0, 20}},
         {308, 309, 310, 311},
         {true, false, false, false},
         FormatText(HovTexts::kSeatWins, "Cy")},
        {"two pairs",
         {{2, 50}, {0, 50}, {3, 30}, {1, 30}},
         {308, 308, 310, 310},
         {true, true, false, false},
         FormatText(HovTexts::kTwoShare, "Bo", "You")},
        {"tied for second",
         {{0, 50}, {1, 40}, {2, 40}, {3, 40}},
         {308, 309, 309, 309},
         {true, false, false, false},
         GetString(HovTexts::kYouWin)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 4; ++i)
            Reveal(i, c.places[i].first, c.places[i].second);
        auto screen = Open();
        headlineFont->drawn.clear();
        labelFont->drawn.clear();
        TamoTest::RecordingImage frame(800, 600);
        Tamo::Graphics g(&frame);
        screen->Draw(g);

        // The headline once, in black on its plaque, centred on 400.
        ASSERT_FALSE(headlineFont->drawn.empty());
        const TamoTest::DrawnCall& top = headlineFont->drawn[0];
        EXPECT_EQ(top.text, c.headline);
        EXPECT_EQ(top.color, Tamo::Color(0, 0, 0));
        EXPECT_EQ(top.x, 400 - headlineFont->StringWidth(c.headline) / 2);
        EXPECT_EQ(top.y, headlineFont->Ascent() + 81);
        EXPECT_EQ(std::count_if(headlineFont->drawn.begin(), headlineFont->drawn.end(),
                                [&](const TamoTest::DrawnCall& d) { return d.text == c.headline; }),
                  1);

        // One label per place, centred on the frame, the first place's 2 pixels left.
        ASSERT_EQ(labelFont->drawn.size(), 4u);
        auto images = frame.Named("DrawImage");
        ASSERT_EQ(images.size(), 6u);  // background, overlay, four frames
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const int x = 83 + 166 * i;
            const std::string text = GetString(c.labels[i]);
            const TamoTest::DrawnCall& drawn = labelFont->drawn[i];
            EXPECT_EQ(drawn.text, text);
            EXPECT_EQ(drawn.x,
                      x + 109 - labelFont->StringWidth(text) / 2 - (c.labels[i] == 308 ? 2 : 0));
            EXPECT_EQ(drawn.y, 129 + labelFont->Ascent());
            EXPECT_EQ(drawn.color, Tamo::Color(0, 0, 0));
            EXPECT_EQ(images[2 + i].image, c.winnerFrames[i] ? screen->winnerFramePicture.get()
                                                             : screen->placeFramePicture.get());
            EXPECT_EQ(images[2 + i].x, x - 7);
            EXPECT_EQ(images[2 + i].y, 104);
        }
    }
}

TEST_F(ResultsTest, WhileCountingTheHeadlineIsGoldAndDrawnTwice) {
    auto headline = std::make_unique<TamoTest::NotingFont>(*host.GetFont(HovTexts::kDefaultFont));
    TamoTest::NotingFont* font = headline.get();
    host.ReplaceFont(26, std::move(headline));
    Reveal(3, 3, 10);
    board.EndTimer = 780 - 61;
    auto screen = Open();
    TamoTest::RecordingImage frame(800, 600);
    Tamo::Graphics g(&frame);
    screen->Draw(g);
    const std::string text = FormatText(HovTexts::kFullStop, GetString(HovTexts::kResultsCounting));
    ASSERT_GE(font->drawn.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(font->drawn[i].text, text) << i;
        EXPECT_EQ(font->drawn[i].color, Tamo::Color(235, 188, 26)) << i;
        EXPECT_EQ(font->drawn[i].x, 400 - font->StringWidth(text) / 2) << i;
    }
    // No plaque yet; the one revealed place has the ordinary frame.
    EXPECT_TRUE(frame.Named("FillRect").empty());
    auto images = frame.Named("DrawImage");
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[2].image, screen->placeFramePicture.get());
    EXPECT_EQ(images[2].x, 83 + 166 * 3 - 7);
}

// The screen repaints at every update, from a picture of its drawing while what it
// shows stands still: after each change (a countdown extender, a place revealed, a
// score that moves a label and a frame) a repaint shows what drawing it whole shows.
TEST_F(ResultsTest, ARepaintShowsWhatDrawingItWholeShows) {
    auto screen = Open();
    PaintPictures(*screen);
    auto draw = [&](bool whole) {
        Tamo::MemoryImage frame;
        ClearToBlack(frame);
        Tamo::Graphics g(&frame);
        if (whole)
            screen->DrawContent(g);
        else
            screen->Draw(g);
        return pixelsOf(frame);
    };

    struct Step {
        const char* what;
        std::function<void()> change;
        bool seenInPixels;  // the fake fonts draw no pixels: a text alone does not show
    };
    const std::vector<Step> steps = {
        {"counting", [] {}, true},
        {"an extender", [&] { board.EndTimer = 780 - 61; }, false},
        {"the last place revealed", [&] { Reveal(3, 3, 10); }, true},
        {"the next", [&] { Reveal(2, 2, 20); }, true},
        {"the next tied with it", [&] { Reveal(1, 1, 20); }, true},
        {"the winner", [&] { Reveal(0, 0, 40); }, true},
        {"a score that ties the winner", [&] { Reveal(1, 1, 40); }, true},
    };
    std::vector<uint32_t> before;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const std::vector<uint32_t> first = draw(false);
        const std::vector<uint32_t> repaint = draw(false);
        const std::vector<uint32_t> whole = draw(true);
        EXPECT_TRUE(first == whole);
        EXPECT_TRUE(repaint == whole);
        if (step.seenInPixels) {
            EXPECT_FALSE(whole == before);
        }
        before = whole;
    }
}

// The screen asks for a repaint at every update, in the widget manager as in the game.
// While what it shows stands still (the counting between extenders, the places once
// the sparkles are over) a pass draws nothing, and the frame stays the one a whole
// repaint gives; each change, the sparkles, the button turning white and a widget
// laid over it draw again.
TEST_F(ResultsTest, AtRestAPassDrawsNothingAndTheFrameIsTheOneAWholeRepaintGives) {
    // Score cards on show, as in a game: each asks for a repaint at every update too.
    Tamo::MemoryImage cardPicture;
    cardPicture.SetSize(130, 150);
    HovScoreCard::ScoreCardPicture = &cardPicture;
    for (int i = 0; i < 4; ++i) {
        cards[i] = std::make_unique<HovScoreCard>(&host, seats[i].get(), false);
        seats[i]->ScoreCard = cards[i].get();
    }
    HovScoreCard::ScoreCardPicture = nullptr;
    auto screen = Open();
    PaintPictures(*screen);
    // Over its background, opaque now, it paints the whole screen.
    screen->paintsWholeRect = true;
    Tamo::MemoryImage frame;
    ClearToBlack(frame);
    Tamo::WidgetManager widgets(nullptr);
    widgets.SetMouseMapping({0, 0, 800, 600}, {0, 0, 800, 600});
    widgets.SetDrawImage(&frame);
    widgets.AddChild(screen.get());

    auto step = [&] {
        widgets.UpdateWidgets();
        EXPECT_TRUE(screen->dirty);
        return widgets.DrawDirtyWidgets();
    };
    // The first step after a change draws; the screen then rests, showing what a
    // whole repaint shows.
    auto drawsThenRests = [&](int drawingSteps) {
        for (int i = 0; i < drawingSteps; ++i)
            EXPECT_TRUE(step()) << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(step()) << i;
        const std::vector<uint32_t> resting = pixelsOf(frame);
        widgets.InvalidateTree();
        EXPECT_TRUE(widgets.DrawDirtyWidgets());
        EXPECT_TRUE(pixelsOf(frame) == resting);
    };

    {
        SCOPED_TRACE("counting");
        drawsThenRests(1);
        board.EndTimer = 780 - 61;
        drawsThenRests(1);
    }
    {
        SCOPED_TRACE("places revealed");
        Reveal(3, 3, 10);
        drawsThenRests(1);
        ASSERT_EQ(cards[3]->Parent(), screen.get());
        Reveal(2, 2, 20);
        Reveal(1, 1, 30);
        drawsThenRests(1);
    }
    {
        SCOPED_TRACE("the winner and the sparkles");
        Reveal(0, 0, 40);
        int steps = 0;
        while (screen->button->disabled && steps < 1000) {
            EXPECT_TRUE(step());
            ++steps;
        }
        // The step that turns the button white draws the frame without the sparkles.
        EXPECT_EQ(steps, 272);
        drawsThenRests(0);
    }
    {
        SCOPED_TRACE("a darkening over it");
        struct Darkening : Tamo::Widget {
            void Draw(Tamo::Graphics& g) override { g.DimRect(0, 0, width, height); }
        } darkening;
        darkening.depthOrder = 6;
        darkening.SetBounds(0, 0, 800, 600);
        widgets.AddChild(&darkening);
        // Drawn over a fresh frame at every step, never over the one before.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(step());
        const std::vector<uint32_t> dimmed = pixelsOf(frame);
        widgets.InvalidateTree();
        widgets.DrawDirtyWidgets();
        EXPECT_TRUE(pixelsOf(frame) == dimmed);
        widgets.RemoveChild(&darkening);
        drawsThenRests(1);
        EXPECT_FALSE(pixelsOf(frame) == dimmed);
    }
    widgets.RemoveChild(screen.get());
}

}  // namespace
