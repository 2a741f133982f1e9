// The splash's picture sequence against fake loading progress, its progress bar and
// status line, and its loaders.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovSplashScreen.h"
#include "game/screens/HovTitleScreen.h"
#include "tests/game/screens/FakeScreenHost.h"
#include "tests/support/DrawingFakes.h"

namespace {

using TamoTest::FakeScreenHost;
using TamoTest::RecordingImage;

// These strings do double duty: they are the keys under which a picture is offered to the fake
// host, and the exact names expected back in its list of attempted loads and in its error boxes.
const char* const kFirst = "splash\\maker";
const char* const kSecond = "splash\\logo";
const char* const kLoading = "splash\\loading";
const char* const kBar = "splash\\bar";
const char* const kClosing = "splash\\closing";

// The pictures are static members of HovSplashScreen, so they outlive any one splash and would
// leak from one test into the next. The fixture therefore frees them before and after each test,
// always after destroying the splash that may still be showing them.
class SplashTest : public ::testing::Test {
protected:
    // Tests that loop over cases also call Reset themselves, so that each case starts with an
    // empty log, no offered pictures and nothing loaded.
    void SetUp() override { Reset(); }
    // A fresh host; the splash hidden frees its pictures as the application does.
    void Reset() {
        // A fresh start: the class pictures freed, each early one to be tried again.
        splash.reset();
        HovSplashScreen::FreeResources();
        // This assignment destroys the previous host, so it has to come after the splash built on
        // that host is gone. Pointers taken from the old host, such as a replaced font, end here
        // too.
        owned = std::make_unique<FakeScreenHost>();
        host = owned.get();
        host->windowed = true;
        host->onSplashHidden = [] { HovSplashScreen::FreeResources(); };
    }
    void TearDown() override {
        splash.reset();
        HovSplashScreen::FreeResources();
    }
    // A name that was never offered fails to load, which is how the tests stand in for a missing
    // file. The size given becomes the size of the loaded picture.
    void Offer(const char* name, int w = 800, int h = 600) { host->images[name] = {w, h}; }
    void OfferAll() {
        Offer(kFirst);
        Offer(kSecond);
        Offer(kLoading);
        Offer(kBar, 20, 18);
        Offer(kClosing);
    }
    // Both results go into locals before they are combined, so the late load runs even when the
    // early one fails.
    bool LoadBoth() {
        bool early = HovSplashScreen::LoadResources(host, true);
        bool late = HovSplashScreen::LoadResources(host, false);
        return early && late;
    }
    // The loaded pictures by name, taken before the splash deletes them.
    void Remember() {
        // Pictures that did not load all share the null key, which is erased so that no picture at
        // all maps to the empty name. The keys are only compared, never followed, so the map stays
        // usable once the splash has deleted the pictures. Everything to be named must be loaded
        // before this runs.
        names = {{HovSplashScreen::SplashFirstPicture, "first"},
                 {HovSplashScreen::SplashSecondPicture, "second"},
                 {HovSplashScreen::SplashLoadingPicture, "loading"},
                 {HovSplashScreen::SplashClosingPicture.load(), "closing"}};
        names.erase(nullptr);
    }
    std::string NameOf(const Tamo::Image* picture) const {
        auto found = names.find(picture);
        return found == names.end() ? "" : found->second;
    }
    // Runs update + draw until the splash ends (at most `limit` updates), with the
    // progress reaching 1 at update `completeAt`; returns the runs of pictures.
    std::vector<std::pair<std::string, int>> Run(int completeAt, int limit = 5000) {
        // Names are taken before the first update, since the splash frees its pictures as it goes.
        Remember();
        splash = std::make_unique<HovSplashScreen>(host);
        splash->Layout();
        std::vector<std::pair<std::string, int>> runs;
        for (int i = 0; i < limit && !ended(); ++i) {
            // Progress climbs towards one half and then jumps to 1. With completeAt 10, update 1
            // sees 0.05, update 9 sees 0.45 and update 10 sees 1.0, so nothing but that one update
            // can finish the load.
            host->progress = i + 1 >= completeAt ? 1.0 : 0.5 * (i + 1) / completeAt;
            // The picture is noted before the update, so an update that switches pictures still
            // counts for the one it started with. A first picture switched away by update 150 thus
            // gives a run of exactly 150.
            std::string shown = NameOf(splash->CurrentPicture);
            if (runs.empty() || runs.back().first != shown)
                runs.emplace_back(shown, 0);
            ++runs.back().second;
            // Update comes before Draw because drawing the full bar is what marks the load
            // complete; the wait that follows can only begin with the next update.
            splash->Update();
            RecordingImage frame(800, 600);
            Tamo::Graphics g(&frame);
            splash->Draw(g);
        }
        return runs;
    }
    // Looks at the last log entry only, so a log left over from an earlier run would end the loop
    // at once. A fresh host is needed for each run.
    bool ended() const { return !host->log.empty() && host->log.back() == "splash off"; }

    std::unique_ptr<FakeScreenHost> owned;
    FakeScreenHost* host = nullptr;
    std::unique_ptr<HovSplashScreen> splash;
    // Filled by Remember; holds addresses without owning the pictures.
    std::map<const Tamo::Image*, std::string> names;
};

using Runs = std::vector<std::pair<std::string, int>>;

TEST_F(SplashTest, PicturesFollowInOrderForTheirUpdateCounts) {
    struct Case {
        const char* what;
        bool first;  // the optional pictures offered
        bool second;
        bool windowed;
        int completeAt;
        Runs expected;
    };
    // A picture stays for 150 updates, or 265 if it comes first in full screen. The loading
    // picture also stays until 50 updates after the load completes, whichever is later. With only
    // the first picture in full screen and completion at 500, loading starts after 265 updates and
    // ends at 550, a run of 285. Completion at 400 with no optional pictures gives 400 + 50 = 450.
    const Case cases[] = {
        {"all, windowed, early load",
         true,
         true,
         true,
         10,
         {{"first", 150}, {"second", 150}, {"loading", 150}, {"closing", 150}}},
        {"all, full screen",
         true,
         true,
         false,
         10,
         {{"first", 265}, {"second", 150}, {"loading", 150}, {"closing", 150}}},
        // Complete at update 700: the loading picture came at 300, its draw after update
        // 700 finds the bar full, 50 more updates follow.
        {"all, late load",
         true,
         true,
         true,
         700,
         {{"first", 150}, {"second", 150}, {"loading", 450}, {"closing", 150}}},
        {"no optional pictures, early load",
         false,
         false,
         true,
         10,
         {{"loading", 150}, {"closing", 150}}},
        {"no optional pictures, full screen",
         false,
         false,
         false,
         10,
         {{"loading", 265}, {"closing", 150}}},
        {"no optional pictures, late load",
         false,
         false,
         true,
         400,
         {{"loading", 450}, {"closing", 150}}},
        // Completing on the loading picture's last update: its draw sets the flag, the
        // wait of 50 runs from the next update on.
        {"no optional pictures, complete at 150",
         false,
         false,
         true,
         150,
         {{"loading", 200}, {"closing", 150}}},
        // The full-screen time belongs to whichever picture comes first.
        {"second only, full screen",
         false,
         true,
         false,
         10,
         {{"second", 265}, {"loading", 150}, {"closing", 150}}},
        {"first only, full screen, late load",
         true,
         false,
         false,
         500,
         {{"first", 265}, {"loading", 285}, {"closing", 150}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Offer(kLoading);
        Offer(kBar, 20, 18);
        Offer(kClosing);
        if (c.first)
            Offer(kFirst);
        if (c.second)
            Offer(kSecond);
        host->windowed = c.windowed;
        ASSERT_TRUE(LoadBoth());
        EXPECT_EQ(Run(c.completeAt), c.expected);
        // The order matters: the title is opened before the splash goes, and each happens once.
        EXPECT_EQ(host->log, (std::vector<std::string>{"title on", "splash off"}));
        EXPECT_TRUE(host->boxes.empty());
        // Every picture went as soon as it had been shown.
        EXPECT_EQ(HovSplashScreen::SplashLoadingPicture, nullptr);
        EXPECT_EQ(HovSplashScreen::SplashClosingPicture.load(), nullptr);
        splash.reset();
    }
}

TEST_F(SplashTest, AnOpenTitleScreenIsLeftAloneAndOnlyTheSplashCloses) {
    OfferAll();
    ASSERT_TRUE(LoadBoth());
    HovTitleScreen title(host);
    // With a title already set on the host, the end of the splash must not log "title on".
    host->titleScreen = &title;
    // Progress is 1 from the first update, so the sequence takes its shortest course; the runs are
    // not looked at here.
    Run(1);
    EXPECT_EQ(host->log, (std::vector<std::string>{"splash off"}));
}

TEST_F(SplashTest, ProgressRedrawsOnlyWhenItChanges) {
    OfferAll();
    ASSERT_TRUE(LoadBoth());
    splash = std::make_unique<HovSplashScreen>(host);
    splash->Update();
    EXPECT_FLOAT_EQ(splash->LastProgress, 0.0f);
    host->progress = 0.25;
    splash->Update();
    EXPECT_FLOAT_EQ(splash->LastProgress, 0.25f);
    EXPECT_EQ(splash->UpdateCount, 2u);
    // The 50 updates of waiting have not started to run down, because the load is not complete at
    // 0.25.
    EXPECT_EQ(splash->PostLoadCount, 50u);
}

// The bar's pieces at a progress: the stretched draws with their targets, or the fill.
struct BarCase {
    double progress;
    bool picture;
    // Left cap, middle and right cap in drawing order; empty when the bar picture is missing.
    std::vector<Tamo::Rect> stretched;  // destination rectangles
    // Read only in the cases without a picture.
    Tamo::Rect fill;
};

// The pieces lie edge to edge from x 151. At full progress 8 + 484 + 7 = 499 pixels end at 650,
// the right edge of the outer frame. At zero the middle keeps 3 pixels, so 18 pixels still show.
// The plain fill is 497 wide when full, and half of it, 248.5, is expected as 248.
TEST_F(SplashTest, TheBarGrowsWithTheProgressInBothForms) {
    // x0 = (800 - 500) / 2 = 150.
    const BarCase cases[] = {
        {0.5, true, {{151, 476, 8, 18}, {159, 476, 243, 18}, {402, 476, 7, 18}}, {}},
        {1.0, true, {{151, 476, 8, 18}, {159, 476, 484, 18}, {643, 476, 7, 18}}, {}},
        {0.0, true, {{151, 476, 8, 18}, {159, 476, 3, 18}, {162, 476, 7, 18}}, {}},
        {0.5, false, {}, {152, 477, 248, 17}},
        {1.0, false, {}, {152, 477, 497, 17}},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.progress << (c.picture ? " picture" : " fill"));
        HovSplashScreen::FreeResources();
        Reset();
        Offer(kLoading);
        if (c.picture)
            Offer(kBar, 20, 18);
        // The bar picture is required, so loading without it returns false; that is accepted in
        // the fill cases. The loading picture is still loaded, which leaves the splash something
        // to draw the plain bar on.
        ASSERT_TRUE(HovSplashScreen::LoadResources(host, true) || !c.picture);
        splash = std::make_unique<HovSplashScreen>(host);
        host->progress = c.progress;
        splash->Update();
        RecordingImage frame(800, 600);
        Tamo::Graphics g(&frame);
        splash->Draw(g);

        auto frames = frame.Named("DrawRect");
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].rect, Tamo::Rect(150, 475, 500, 20));
        // The inner frame sits one pixel inside the outer one on each side: 500 - 2 by 20 - 2.
        EXPECT_EQ(frames[1].rect, Tamo::Rect(151, 476, 498, 18));
        auto pieces = frame.Named("DrawImageStretched");
        ASSERT_EQ(pieces.size(), c.stretched.size());
        for (std::size_t i = 0; i < pieces.size(); ++i)
            EXPECT_EQ(pieces[i].dest, c.stretched[i]) << i;
        if (c.picture) {
            // The caps are taken from the two ends of the 20-pixel picture, the right one being
            // its last 7 columns. The middle comes from the single column at 9, so it can be
            // stretched to any width without distortion.
            EXPECT_EQ(pieces[0].rect, Tamo::Rect(0, 0, 8, 18));
            EXPECT_EQ(pieces[1].rect, Tamo::Rect(9, 0, 1, 18));
            EXPECT_EQ(pieces[2].rect, Tamo::Rect(13, 0, 7, 18));
            EXPECT_TRUE(frame.Named("FillRect").empty());
        } else {
            auto fills = frame.Named("FillRect");
            ASSERT_EQ(fills.size(), 1u);
            EXPECT_EQ(fills[0].rect, c.fill);
            EXPECT_EQ(fills[0].color, Tamo::Color(210, 170, 31));
        }
        EXPECT_EQ(splash->LoadComplete, c.progress >= 1.0);
        splash.reset();
    }
}

TEST_F(SplashTest, AFailedLoadKeepsTheLoadingStatusUnderAFullBar) {
    OfferAll();
    ASSERT_TRUE(HovSplashScreen::LoadResources(host, true));
    // Only the loading picture, so the status line is drawn at once.
    HovSplashScreen::FreeResources();
    host->images.erase(kFirst);
    host->images.erase(kSecond);
    ASSERT_TRUE(HovSplashScreen::LoadResources(host, true));
    host->progress = 1.0;
    // A requested shutdown is how the splash learns that loading failed although progress reached
    // 1.
    host->shutdownRequested = true;
    splash = std::make_unique<HovSplashScreen>(host);
    splash->Update();
    RecordingImage frame(800, 600);
    Tamo::Graphics g(&frame);
    splash->Draw(g);
    EXPECT_TRUE(splash->LoadComplete);
    // The wait still runs; the splash then goes on to close as usual.
    splash->Update();
    // One down from 50: the draw set the flag and this update is the first to count.
    EXPECT_EQ(splash->PostLoadCount, 49u);
}

TEST_F(SplashTest, TheStatusLineGlowsAndWelcomesOnlyALoadThatSucceeded) {
    struct Case {
        double progress;
        bool shutdown;
        int text;
    };
    // Only the third case earns the second text: 0.99 is not enough, and full progress with a
    // shutdown requested keeps the first.
    const Case cases[] = {
        {0.0, false, 241},
        {0.99, false, 241},
        {1.0, false, 242},
        {1.0, true, 241},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.progress << (c.shutdown ? " failed" : ""));
        HovSplashScreen::FreeResources();
        Reset();
        auto noting =
            std::make_unique<TamoTest::NotingFont>(*host->GetFont(HovTexts::kDefaultFont));
        // The host takes over the font below, so this plain pointer is kept to read what was
        // drawn. It holds until the next Reset.
        TamoTest::NotingFont* font = noting.get();
        host->ReplaceFont(26, std::move(noting));
        // Narrower than the 800-pixel frame, so text centred on the frame instead of the picture
        // would miss the expected x by 50.
        Offer(kLoading, 700, 600);
        Offer(kBar, 20, 18);
        ASSERT_TRUE(HovSplashScreen::LoadResources(host, true));
        splash = std::make_unique<HovSplashScreen>(host);
        host->progress = c.progress;
        host->shutdownRequested = c.shutdown;
        splash->Update();
        RecordingImage frame(800, 600);
        Tamo::Graphics g(&frame);
        splash->Draw(g);

        const std::string text = GetString(c.text);
        // An empty text would let the comparisons below pass without proving anything.
        ASSERT_FALSE(text.empty());
        // Centred on the loading picture: eight outline draws around (x, 462), then
        // the text itself twice.
        const int x = (700 - font->StringWidth(text)) / 2;
        // Order is checked as well as position: the outline has to be drawn before the text, or it
        // would cover it.
        const std::vector<std::pair<int, int>> at = {{1, 1},  {-1, 1}, {1, -1}, {-1, -1}, {1, 0},
                                                     {-1, 0}, {0, 1},  {0, -1}, {0, 0},   {0, 0}};
        ASSERT_EQ(font->drawn.size(), at.size());
        for (std::size_t i = 0; i < at.size(); ++i) {
            SCOPED_TRACE(i);
            const TamoTest::DrawnCall& d = font->drawn[i];
            EXPECT_EQ(d.text, text);
            EXPECT_EQ(d.x, x + at[i].first);
            EXPECT_EQ(d.y, 462 + at[i].second);
            EXPECT_EQ(d.color, i < 8 ? Tamo::Color(189, 153, 27, 144) : Tamo::Color(235, 240, 31));
        }
        EXPECT_EQ(splash->LoadComplete, c.progress >= 1.0);
        splash.reset();
    }
}

TEST_F(SplashTest, EarlyLoadingTriesTheBarOnlyAfterTheLoadingPicture) {
    // No loading picture: its error box, no bar tried, the optional pictures still
    // asked for and silent when missing.
    Offer(kBar, 20, 18);
    EXPECT_FALSE(HovSplashScreen::LoadResources(host, true));
    // The list records attempts, failed ones included, so the absence of the bar shows it was
    // never asked for.
    EXPECT_EQ(host->loadedImages, (std::vector<std::string>{kLoading, kFirst, kSecond}));
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0], FormatText(HovTexts::kFileLoadFailed, kLoading));
    EXPECT_EQ(HovSplashScreen::SplashBarPicture, nullptr);
    // Early pictures add no loading steps, even when tried.
    EXPECT_EQ(host->steps, 0);

    // A missing bar is required too.
    Reset();
    Offer(kLoading);
    EXPECT_FALSE(HovSplashScreen::LoadResources(host, true));
    EXPECT_EQ(host->boxes, (std::vector<std::string>{FormatText(HovTexts::kFileLoadFailed, kBar)}));
    // The failed bar does not undo the loading picture that came before it.
    EXPECT_NE(HovSplashScreen::SplashLoadingPicture, nullptr);
}

TEST_F(SplashTest, OnlyTheOpeningPictureComesBeforeTheFirstFrame) {
    // The opening load stops at the first picture the splash shows; the others come
    // with the first update after a draw, or, never drawn, with the update that
    // changes the picture; a required one missing then ends the start.
    struct Case {
        const char* what;
        bool first;  // the optional pictures offered
        bool second;
        bool loading;  // the loading picture offered (its bar always is)
        bool drawn;
        std::vector<std::string> opening;
        std::vector<std::string> rest;
    };
    // Loading goes on in the opening until one picture succeeds, so a missing first picture
    // appears there as an attempt. With neither optional picture the opening reaches the loading
    // picture and its bar, and nothing is left for later.
    const Case cases[] = {
        {"all, drawn", true, true, true, true, {kFirst}, {kLoading, kBar, kSecond}},
        {"all, never drawn", true, true, true, false, {kFirst}, {kLoading, kBar, kSecond}},
        {"logo only", false, true, true, true, {kFirst, kSecond}, {kLoading, kBar}},
        {"neither", false, false, true, true, {kFirst, kSecond, kLoading, kBar}, {}},
        {"no loading picture", true, true, false, true, {kFirst}, {kLoading, kSecond}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Offer(kBar, 20, 18);
        if (c.loading)
            Offer(kLoading);
        if (c.first)
            Offer(kFirst);
        if (c.second)
            Offer(kSecond);
        // Succeeds even in the case without a loading picture, since the first picture is found
        // and the missing one has not been tried yet.
        ASSERT_TRUE(HovSplashScreen::LoadOpeningResources(host));
        EXPECT_EQ(host->loadedImages, c.opening);
        splash = std::make_unique<HovSplashScreen>(host);
        splash->Layout();
        Tamo::MemoryImage* opening = HovSplashScreen::SplashFirstPicture != nullptr
                                         ? HovSplashScreen::SplashFirstPicture
                                         : HovSplashScreen::SplashSecondPicture;
        // Null when neither optional picture is offered; the loading picture then opens the
        // splash.
        if (opening != nullptr) {
            EXPECT_EQ(splash->CurrentPicture, opening);
        }
        // Updates before any draw load nothing until the picture is due to change.
        const unsigned before = c.drawn ? 3 : splash->SwitchAt - 1;
        for (unsigned i = 0; i < before; ++i)
            splash->Update();
        EXPECT_EQ(host->loadedImages, c.opening);
        if (c.drawn) {
            RecordingImage frame(800, 600);
            Tamo::Graphics g(&frame);
            splash->Draw(g);
        }
        splash->Update();
        // The full expected order: the opening attempts first, then the rest, with none repeated.
        std::vector<std::string> all = c.opening;
        all.insert(all.end(), c.rest.begin(), c.rest.end());
        EXPECT_EQ(host->loadedImages, all);
        if (c.loading) {
            EXPECT_TRUE(host->boxes.empty());
            EXPECT_FALSE(host->shutdownRequested);
            EXPECT_TRUE(host->log.empty());
        } else {
            EXPECT_EQ(host->boxes,
                      (std::vector<std::string>{FormatText(HovTexts::kFileLoadFailed, kLoading)}));
            EXPECT_TRUE(host->shutdownRequested);
            EXPECT_EQ(host->log, (std::vector<std::string>{"start failed"}));
        }
        // Never drawn, the update that loaded them went on to the logo.
        if (!c.drawn) {
            EXPECT_EQ(splash->CurrentPicture, HovSplashScreen::SplashSecondPicture);
        }
        // Each is tried once: later updates load nothing more.
        splash->Update();
        EXPECT_EQ(host->loadedImages, all);
        splash.reset();
    }
}

TEST_F(SplashTest, TheClosingPictureCountsItsStepEvenWhenItFails) {
    EXPECT_EQ(HovSplashScreen::CountResources(), 1);
    // The step is counted for the attempt, not for success, so progress can still reach its end
    // when the file is missing. The total announced by CountResources is that one step.
    EXPECT_FALSE(HovSplashScreen::LoadResources(host, false));
    EXPECT_EQ(host->steps, 1);
    EXPECT_EQ(host->boxes,
              (std::vector<std::string>{FormatText(HovTexts::kFileLoadFailed, kClosing)}));
    Offer(kClosing);
    // Unlike the early pictures, the closing one is tried again without freeing anything first,
    // and counts a second step.
    EXPECT_TRUE(HovSplashScreen::LoadResources(host, false));
    EXPECT_EQ(host->steps, 2);
    EXPECT_NE(HovSplashScreen::SplashClosingPicture.load(), nullptr);
    HovSplashScreen::FreeResources();
    EXPECT_EQ(HovSplashScreen::SplashClosingPicture.load(), nullptr);
}

TEST_F(SplashTest, LayoutCentresTheFirstPicture) {
    Offer(kLoading, 640, 480);
    Offer(kBar, 20, 18);
    ASSERT_TRUE(HovSplashScreen::LoadResources(host, true));
    splash = std::make_unique<HovSplashScreen>(host);
    splash->Layout();
    // Centred across only: (800 - 640) / 2 = 80, while y stays 0 although the picture is 120
    // pixels shorter than the screen.
    EXPECT_EQ(splash->GetBounds(), Tamo::Rect(80, 0, 640, 480));
    EXPECT_EQ(splash->depthOrder, 1);
}

}  // namespace
