// The screen walk: the real game on the walk runner (HovWalkRunner.h), driven one
// update at a time through the menu screens as a player would click them. A PNG of
// every screen goes to the review folder (TAMO_REVIEW_DIR/walk). Each walk runs in a
// process of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/util/Buffer.h"
#include "framework/util/RandomGenerator.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/HovGameApp.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovLookups.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovAwardsScreen.h"
#include "game/screens/HovCreditsScreen.h"
#include "game/screens/HovDeleteScreen.h"
#include "game/screens/HovLevelsScreen.h"
#include "game/screens/HovMenuScreen.h"
#include "game/screens/HovNewAwardScreen.h"
#include "game/screens/HovOptionsScreen.h"
#include "game/screens/HovPagedScreen.h"
#include "game/screens/HovPlayerScreen.h"
#include "game/screens/HovProfilesScreen.h"
#include "game/screens/HovQuitScreen.h"
#include "game/screens/HovResultsScreen.h"
#include "game/screens/HovSplashScreen.h"
#include "game/screens/HovTitleScreen.h"
#include "game/screens/HovTutorial.h"
#include "game/widgets/HovAwardPictures.h"
#include "platform/audio/AudioTesting.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/Module.h"
#include "platform/window/Headless.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "tests/game/app/RecordingMusic.h"
#include "tests/game/logic/ScriptedHuman.h"
#include "tests/integration/HovWalkRunner.h"
#include "tests/support/TempHome.h"

namespace {

// The tips level 1's table raises (data/tips/tips1.txt), seen: a game on it then runs
// without a tip's pause.
void MarkTableTipsSeen(HovProfile& profile) {
    for (int id : {101, 11, 13, 31, 15, 16, 4, 26, 27})
        profile.SetTipSeen(id, true);
}

namespace fs = std::filesystem;
namespace Headless = Platform::Window::Headless;

using TamoTest::Step;
using TamoTest::WalkApp;

class ScreenWalk : public TamoTest::WalkRunner {
protected:
    // The texts of the boxes the window layer showed from box `from` on.
    static std::vector<std::string> ShownBoxTexts(size_t from = 0) {
        std::vector<std::string> texts;
        std::vector<Headless::BoxRecord> shown = Headless::ShownBoxes();
        for (size_t i = from; i < shown.size(); ++i)
            texts.push_back(shown[i].text);
        return texts;
    }

    // Opaque pixels of `picture` that an unscaled frame does not show with the
    // picture's top left at drawing-area point (x, y); `opaque` gets their count.
    // Every pixel counts as missed when the picture is null or leaves the frame.
    static int PictureMisses(const Headless::Frame& frame, Tamo::MemoryImage* picture, int x, int y,
                             int* opaque = nullptr) {
        if (opaque != nullptr)
            *opaque = 0;
        if (picture == nullptr || x < 0 || y < 0 || x + picture->Width() > frame.width ||
            y + picture->Height() > frame.height)
            return std::numeric_limits<int>::max();
        // Read as it is kept (palette or words), without converting it.
        if (!picture->HasPalette() && !picture->HasBits())
            return std::numeric_limits<int>::max();
        int misses = 0, count = 0;
        for (int py = 0; py < picture->Height(); ++py)
            for (int px = 0; px < picture->Width(); ++px) {
                const uint32_t want =
                    picture->SourceWord(static_cast<size_t>(py) * picture->Width() + px);
                if ((want >> 24) != 0xFF)
                    continue;
                ++count;
                const uint32_t got =
                    frame.pixels[static_cast<size_t>(y + py) * frame.width + x + px];
                for (int shift : {0, 8, 16})
                    if (std::abs(static_cast<int>((want >> shift) & 0xFF) -
                                 static_cast<int>((got >> shift) & 0xFF)) > 3) {
                        ++misses;
                        break;
                    }
            }
        if (opaque != nullptr)
            *opaque = count;
        return misses;
    }
    // The picture shows there: at most one opaque pixel in fifty differs.
    static bool PictureShows(const Headless::Frame& frame, Tamo::MemoryImage* picture, int x,
                             int y) {
        int opaque = 0;
        const int misses = PictureMisses(frame, picture, x, y, &opaque);
        return opaque > 0 && misses <= opaque / 50;
    }
    // Every place in `area` (drawing-area pixels) where the picture shows.
    static std::vector<Tamo::Point> PlacesOf(const Headless::Frame& frame,
                                             Tamo::MemoryImage* picture, Tamo::Rect area) {
        std::vector<Tamo::Point> places;
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x)
                if (PictureShows(frame, picture, x, y))
                    places.push_back(Tamo::Point(x, y));
        return places;
    }
    // The last frame, unscaled: the walk is windowed here.
    Headless::Frame UnscaledFrame() const {
        Headless::Frame frame = Headless::LastFrame();
        EXPECT_EQ(frame.width, app->width);
        EXPECT_EQ(frame.height, app->height);
        return frame;
    }

    // both until its button; then the levels close.
    void BackOnTheTitleWithTheLevels() {
        DismissTip();
        Check([this] {
            EXPECT_EQ(app->GetBoard(), nullptr);
            EXPECT_NE(app->GetTitleScreen(), nullptr);
            EXPECT_NE(app->GetLevelsScreen(), nullptr);
            EXPECT_EQ(PauseCounter, 0);
            app->ShowLevelsScreen(false);
        });
    }
    // A new player through the player screen, then back on the title. Tip 0 lies over
    // the screen first and holds the pause until its button; the name field then
    // takes the keyboard back with a click. With `choose`, the other series and group
    // first and two steps of the arrows.
    void CreatePlayer(const std::string& utf8, bool choose = false) {
        Until([this] { return app->GetPlayerScreen() != nullptr; });
        Frame("player-" + std::to_string(players) + "-tip");
        DismissTip();
        Check([] { EXPECT_EQ(PauseCounter, 0); });
        Click([this]() -> Tamo::Widget* {
            return app->GetPlayerScreen() ? app->GetPlayerScreen()->GetNameField() : nullptr;
        });
        Frame("player-" + std::to_string(players));
        Type(utf8);
        Check([this] { EXPECT_FALSE(app->GetPlayerScreen()->GetOkButton()->disabled); });
        auto player = [this] { return app->GetPlayerScreen(); };
        if (choose) {
            for (int id : {4, 7})
                Click([player, id]() -> Tamo::Widget* { return player()->GetBox(id); });
            for (int id : {3, 3, 2})
                Click([player, id]() -> Tamo::Widget* { return player()->GetArrow(id); });
            Check([player] {
                // Series A from portrait 1: 3, 5, back to 3; opponent group 0.
                EXPECT_EQ(player()->GetPortrait(), 3);
                EXPECT_TRUE(player()->GetBox(4)->checked);
                EXPECT_FALSE(player()->GetBox(5)->checked);
                EXPECT_TRUE(player()->GetBox(7)->checked);
                EXPECT_FALSE(player()->GetBox(6)->checked);
            });
            Frame("player-chosen");
        }
        Click([this]() -> Tamo::Widget* {
            return app->GetPlayerScreen() ? app->GetPlayerScreen()->GetOkButton() : nullptr;
        });
        Until([this] { return app->GetPlayerScreen() == nullptr; });
        ++players;
    }
    // The frame's rectangle of a drawing-area rectangle (the frame is the area scaled
    // into its letterbox in full screen).
    Tamo::Rect FrameRect(const Headless::Frame& frame, Tamo::Rect area) const {
        const int w = app->width, h = app->height;
        double scale =
            std::min(static_cast<double>(frame.width) / w, static_cast<double>(frame.height) / h);
        int left = static_cast<int>((frame.width - w * scale) / 2);
        int top = static_cast<int>((frame.height - h * scale) / 2);
        return Tamo::Rect(left + static_cast<int>(area.x * scale),
                          top + static_cast<int>(area.y * scale),
                          static_cast<int>(std::ceil(area.width * scale)),
                          static_cast<int>(std::ceil(area.height * scale)));
    }
    // The menus' shown tip frames what it tells of: its highlight holds each of the
    // screen's parts (drawing-area rectangles) and its box covers none of them.
    void TipFrames(std::function<std::vector<Tamo::Rect>()> parts, const std::string& frame) {
        Frame(frame);
        Check([this, parts, frame] {
            HovTutorial* tips = app->GetTipOverlay();
            ASSERT_NE(tips->CurrentTip, nullptr) << frame;
            const Tamo::Rect h = tips->CurrentHighlight();
            const Tamo::Rect box = tips->TipBox;
            for (const Tamo::Rect& r : parts()) {
                EXPECT_TRUE(r.x >= h.x && r.y >= h.y && r.x + r.width <= h.x + h.width &&
                            r.y + r.height <= h.y + h.height)
                    << frame << ": " << r.x << "," << r.y << " " << r.width << "x" << r.height
                    << " outside the highlight " << h.x << "," << h.y << " " << h.width << "x"
                    << h.height;
                EXPECT_FALSE(r.x < box.x + box.width && box.x < r.x + r.width &&
                             r.y < box.y + box.height && box.y < r.y + r.height)
                    << frame << ": the box covers " << r.x << "," << r.y;
            }
        });
    }
    static Tamo::Rect OnScreen(const Tamo::Widget* widget) {
        const Tamo::Point at = widget->GetScreenPosition();
        return Tamo::Rect(at.x, at.y, widget->width, widget->height);
    }
    // Pixels of `now` outside the pop-up's picture (and off the letterbox) that are
    // not `beneath` at half brightness, give or take the scaling's rounding.
    // The mouse cursor is drawn into the frames where the mouse was: its box is left
    // out of both.
    int VeilMisses(const Headless::Frame& beneath, const Headless::Frame& now, Tamo::Rect picture,
                   std::vector<Tamo::Point> cursors, Tamo::Rect changed) {
        if (beneath.width != now.width || beneath.height != now.height || now.pixels.empty())
            return -1;
        Tamo::Rect inside = FrameRect(now, picture);
        Tamo::Rect area = FrameRect(now, Tamo::Rect(0, 0, app->width, app->height));
        // Left out: the cursors and what changed beneath.
        std::vector<Tamo::Rect> cursorBoxes;
        for (Tamo::Point at : cursors)
            cursorBoxes.push_back(FrameRect(now, Tamo::Rect(at.x - 4, at.y - 4, 44, 44)));
        if (changed.width > 0)
            cursorBoxes.push_back(FrameRect(now, changed));
        auto underCursor = [&](int x, int y) {
            for (const Tamo::Rect& r : cursorBoxes)
                if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height)
                    return true;
            return false;
        };
        int misses = 0;
        for (int y = area.y + 2; y < area.y + area.height - 2; ++y)
            for (int x = area.x + 2; x < area.x + area.width - 2; ++x) {
                if (x >= inside.x - 3 && x < inside.x + inside.width + 3 && y >= inside.y - 3 &&
                    y < inside.y + inside.height + 3)
                    continue;
                if (underCursor(x, y))
                    continue;
                uint32_t b = beneath.pixels[static_cast<size_t>(y) * now.width + x];
                uint32_t n = now.pixels[static_cast<size_t>(y) * now.width + x];
                for (int shift : {0, 8, 16}) {
                    int want = static_cast<int>((b >> shift) & 0xFF) / 2;
                    int got = static_cast<int>((n >> shift) & 0xFF);
                    if (std::abs(want - got) > 2) {
                        ++misses;
                        break;
                    }
                }
            }
        return misses;
    }
    // Checks the veil of the pop-up whose picture lies at `picture` against the frame
    // kept in `beneath`.
    struct Kept {
        Headless::Frame frame;
        Tamo::Point mouse;
    };
    Tamo::Point Mouse() const {
        return Tamo::Point(app->Manager()->mouseX, app->Manager()->mouseY);
    }
    // `changed`: a part of what lies beneath that has changed since it was kept.
    void VeilHolds(std::shared_ptr<Kept> beneath, std::function<Tamo::Rect()> picture,
                   const std::string& when, Tamo::Rect changed = Tamo::Rect()) {
        Wait(12);
        Check([this, beneath, picture, when, changed] {
            const int misses = VeilMisses(beneath->frame, Headless::LastFrame(), picture(),
                                          {beneath->mouse, Mouse()}, changed);
            EXPECT_EQ(misses, 0) << when;
            if (misses != 0)
                Headless::WriteLastFrame(review + "/veil-missed.png");
        });
    }
    void Keep(std::shared_ptr<Kept> kept) {
        Wait(12);
        Check([this, kept] {
            kept->frame = Headless::LastFrame();
            kept->mouse = Mouse();
        });
    }
    // No white pixel on a disabled button's label, some on an enabled one.
    void LabelIsGrey(std::function<Tamo::Widget*()> button, bool grey) {
        Wait(12);
        Check([this, button, grey] {
            Tamo::Widget* widget = button();
            ASSERT_NE(widget, nullptr);
            Headless::Frame frame = Headless::LastFrame();
            Tamo::Point at = widget->GetScreenPosition();
            Tamo::Rect r = FrameRect(frame, Tamo::Rect(at.x, at.y, widget->width, widget->height));
            int white = 0;
            for (int y = r.y; y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x) {
                    uint32_t p = frame.pixels[static_cast<size_t>(y) * frame.width + x];
                    white +=
                        ((p >> 16) & 0xFF) >= 235 && ((p >> 8) & 0xFF) >= 235 && (p & 0xFF) >= 235;
                }
            if (grey)
                EXPECT_EQ(white, 0);
            else
                EXPECT_GT(white, 10);
        });
    }
    // The levels or awards screen, opened by its title button; its page button and
    // its close button.
    using PagedScreen = std::function<HovPagedScreen*()>;
    // Each takes down the tip it raises (the screen's own, the second page's).
    void OpenPaged(int titleButton, PagedScreen screen) {
        Click([this, titleButton] { return TitleButton(titleButton); });
        Until([screen] { return screen() != nullptr; });
        DismissTip();
    }
    void TurnPage(PagedScreen screen) {
        Click(
            [screen]() -> Tamo::Widget* { return screen() ? screen()->GetPageButton() : nullptr; });
        DismissTip();
    }
    void ClosePaged(PagedScreen screen) {
        Click([screen]() -> Tamo::Widget* {
            return screen() ? screen()->GetCloseButton() : nullptr;
        });
        Until([screen] { return screen() == nullptr; });
    }
    // A new player who has read every tip (so none holds the table still) but those
    // in `unseen`, then level 1 (or the level of index `level`) started and played out by the seats
    // until `until` holds. The game's generator is seeded right before the start and the human
    // draws from his own: every walk plays the same game, however long the loading
    // took. The human is handed back for PlayOn.
    std::shared_ptr<TamoTest::ScriptedHuman> PlayLevelOne(std::function<bool()> until,
                                                          std::vector<int> unseen = {},
                                                          int level = 0) {
        Until([this] {
            return app->GetTitleScreen() != nullptr && app->GetPlayerScreen() != nullptr;
        });
        CreatePlayer("Fern");
        Then([unseen] {
            for (int tip = 0; tip < HovProfile::kTipCount; ++tip)
                gCurrentProfile->SetTipSeen(
                    tip, std::find(unseen.begin(), unseen.end(), tip) == unseen.end());
            return true;
        });
        Then([this, level] {
            Tamo::SeedRandom(kWalkSeed);
            return app->StartGame(HovLevel::GetLevel(level));
        });
        Until([this] { return app->GetBoard() != nullptr; });
        DismissTip();
        // The human's turns are played by a scripted player against the computer
        // seats, at the fastest speed so the whole game stays short.
        auto human = std::make_shared<TamoTest::ScriptedHuman>(5);
        Then([] {
            SetGameSpeed(1.0f);
            return true;
        });
        PlayOn(human, std::move(until));
        return human;
    }
    // The human plays on, one chance to press per update, until `until` holds. No
    // frame is looked at meanwhile: the stretch draws one update in kPlayDrawEvery,
    // and each from the update where `until` holds on, so the frame a step after it
    // takes is the one a draw of every update would have left.
    void PlayOn(std::shared_ptr<TamoTest::ScriptedHuman> human, std::function<bool()> until) {
        Until([this, human, until] {
            app->drawEvery = kPlayDrawEvery;
            if (HovBoard* board = app->GetBoard())
                human->Step(*board);
            if (!until())
                return false;
            app->drawEvery = 1;
            return true;
        });
    }
    static constexpr int kPlayDrawEvery = 50;
    static constexpr uint32_t kWalkSeed = 27;
    // With `frames`, a PNG of each announcement once its button is on
    // (frames-1.png, ...).
    using WalkRunner::EveryAnnouncement;
    void EveryAnnouncement(std::shared_ptr<int> pending, const std::string& frames) {
        EveryAnnouncement(pending, [this, frames](int i) {
            Wait(12);
            Then([this, frames, i] {
                if (app->GetNewAwardScreen() != nullptr) {
                    EXPECT_TRUE(Headless::WriteLastFrame(review + "/" + frames + "-" +
                                                         std::to_string(i + 1) + ".png"));
                }
                return true;
            });
        });
    }
    int ProfileSlotOf(const std::string& name) {
        for (int i = 0; i < kProfileSlotCount; ++i)
            if (gProfileSlots[i] && gProfileSlots[i]->IsValid() &&
                gProfileSlots[i]->GetName() == name)
                return i;
        return -1;
    }
    int RegistryProfile() {
        int id = -2;
        app->ReadRegistryInt(GetString(HovTexts::kProfileValueName), id);
        return id;
    }

    int players = 0;
};

TEST_F(ScreenWalk, ThroughTheMenusAsAPlayerClicksThem) {
    const std::string zoe = "Zo\xEB";  // what "Zoë" types: Windows-1252
    // ---- The splash: its four pictures for their update counts, then the title ----
    struct SplashRun {
        std::string picture;
        int updates = 0;
    };
    auto runs = std::make_shared<std::vector<SplashRun>>();
    auto bar = std::make_shared<int>(-1);
    Until([this, runs, bar] {
        HovSplashScreen* splash = app->GetSplashScreen();
        if (splash == nullptr)
            return !runs->empty();
        const Tamo::Image* current = splash->CurrentPicture;
        std::string name = current == HovSplashScreen::SplashFirstPicture     ? "first"
                           : current == HovSplashScreen::SplashSecondPicture  ? "second"
                           : current == HovSplashScreen::SplashLoadingPicture ? "loading"
                                                                              : "closing";
        if (runs->empty() || runs->back().picture != name)
            runs->push_back({name, 0});
        // Each picture's frame once it has been up a while.
        if (++runs->back().updates == 100) {
            EXPECT_TRUE(Headless::WriteLastFrame(review + "/splash-" + name + ".png")) << name;
        }
        if (name == "loading")
            *bar = static_cast<int>(497 * splash->LastProgress);
        return false;
    });
    Check([this, runs, bar] {
        ASSERT_EQ(runs->size(), 4u);
        EXPECT_EQ((*runs)[0].picture, "first");
        // A windowed start; the walk looks after each update, so the first picture's
        // first update is not seen.
        EXPECT_EQ((*runs)[0].updates, 150 - 1);
        EXPECT_EQ((*runs)[1].picture, "second");
        EXPECT_EQ((*runs)[1].updates, 150);
        EXPECT_EQ((*runs)[2].picture, "loading");
        EXPECT_GE((*runs)[2].updates, 150);
        EXPECT_EQ((*runs)[3].picture, "closing");
        EXPECT_EQ((*runs)[3].updates, 150);
        // The bar was full when the loading picture went.
        EXPECT_EQ(*bar, 497);
        EXPECT_NE(app->GetTitleScreen(), nullptr);
    });
    // ---- After the splash, the player screen for slot 0 lies over the title ----
    Until([this] { return app->GetTitleScreen() != nullptr && app->GetPlayerScreen() != nullptr; });
    Check([this] {
        EXPECT_EQ(app->GetPlayerScreen()->GetSlot(), 0);
        EXPECT_TRUE(app->GetPlayerScreen()->GetOkButton()->disabled);
        EXPECT_FALSE(app->FullScreen());
    });
    LabelIsGrey([this]() -> Tamo::Widget* { return app->GetPlayerScreen()->GetOkButton(); }, true);
    CreatePlayer("Zoë", true);
    Check([this, zoe] {
        ASSERT_NE(gCurrentProfile, nullptr);
        EXPECT_EQ(gCurrentProfile->GetName(), zoe);
        EXPECT_EQ(gCurrentProfile->GetPortrait(), 3);
        EXPECT_EQ(gCurrentProfile->GetOpponentGroup(), 0);
        EXPECT_EQ(gCurrentProfile->GetId(), 0);
        HovProfile reloaded(app.get(), 0);
        ASSERT_TRUE(::LoadProfile(*app, reloaded));
        EXPECT_EQ(EncodeProfile(reloaded), EncodeProfile(*gCurrentProfile));
        EXPECT_EQ(RegistryProfile(), 0);
        // A new profile is not windowed.
        EXPECT_TRUE(app->FullScreen());
    });
    Frame("title");

    // ---- Profiles: a second player from the new entry, selection, deletion ----
    auto title = std::make_shared<Kept>();
    Keep(title);
    auto profilesPicture = [this] {
        HovProfilesScreen* screen = app->GetProfilesScreen();
        return Tamo::Rect(screen->BackgroundLeft(), screen->BackgroundTop(), 500, 560);
    };
    Click([this] { return TitleButton(0); });
    Until([this] { return app->GetProfilesScreen() != nullptr; });
    VeilHolds(title, profilesPicture, "the profiles list opened");
    Wait(100);
    VeilHolds(title, profilesPicture, "ten repaints later");
    Frame("profiles");
    Click([] { return GetProfileSlot(1); }, 2);
    CreatePlayer("Ash");
    Check([this] {
        EXPECT_EQ(gCurrentProfile->GetName(), "Ash");
        EXPECT_EQ(ProfileSlotOf("Ash"), 0);
        EXPECT_EQ(RegistryProfile(), gCurrentProfile->GetId());
    });
    Click([this] { return TitleButton(0); });
    Until([this] { return app->GetProfilesScreen() != nullptr; });
    Click([this, zoe] { return GetProfileSlot(ProfileSlotOf(zoe)); });
    Click([this]() -> Tamo::Widget* {
        return app->GetProfilesScreen() ? app->GetProfilesScreen()->GetSelectButton() : nullptr;
    });
    Until([this] { return app->GetProfilesScreen() == nullptr; });
    Check([this, zoe] {
        EXPECT_EQ(gCurrentProfile->GetName(), zoe);
        EXPECT_EQ(RegistryProfile(), 0);
    });
    Click([this] { return TitleButton(0); });
    Until([this] { return app->GetProfilesScreen() != nullptr; });
    Click([this, zoe] { return GetProfileSlot(ProfileSlotOf(zoe)); });
    auto deleteButton = [this]() -> Tamo::Widget* {
        return app->GetProfilesScreen() ? app->GetProfilesScreen()->GetDeleteButton() : nullptr;
    };
    // What lies beneath the question: the list over the title.
    auto list = std::make_shared<Kept>();
    Keep(list);
    auto questionPicture = [] { return Tamo::Rect((800 - 360) / 2, 75, 360, 230); };
    Click(deleteButton);
    Until([this] { return app->GetDeleteScreen() != nullptr; });
    VeilHolds(list, questionPicture, "the delete question opened");
    // A hover over the question's button repaints it; both veils stay.
    MoveTo([this] {
        Tamo::Widget* keep = app->GetDeleteScreen()->GetButton(1);
        Tamo::Point at = keep->GetScreenPosition();
        return Tamo::Point(at.x + keep->width / 2, at.y + keep->height / 2);
    });
    VeilHolds(list, questionPicture, "a button of the question hovered");
    Frame("delete");
    Click([this]() -> Tamo::Widget* {
        return app->GetDeleteScreen() ? app->GetDeleteScreen()->GetButton(1) : nullptr;
    });
    Until([this] { return app->GetDeleteScreen() == nullptr; });
    Check([this, zoe] { EXPECT_NE(ProfileSlotOf(zoe), -1); });
    Click(deleteButton);
    Until([this] { return app->GetDeleteScreen() != nullptr; });
    Click([this]() -> Tamo::Widget* {
        return app->GetDeleteScreen() ? app->GetDeleteScreen()->GetButton(0) : nullptr;
    });
    Until([this] { return app->GetDeleteScreen() == nullptr; });
    Check([this, zoe] {
        EXPECT_EQ(ProfileSlotOf(zoe), -1);
        EXPECT_FALSE(fs::exists(ProfileFileName(*app, 0)));
        ASSERT_NE(gCurrentProfile, nullptr);
        EXPECT_EQ(gCurrentProfile->GetName(), "Ash");
        EXPECT_EQ(RegistryProfile(), gCurrentProfile->GetId());
        // Ash plays full screen, as Zoë did: nothing to switch.
        EXPECT_TRUE(app->FullScreen());
    });
    // The title beneath greets the player now current: its block changed.
    VeilHolds(title, profilesPicture, "a profile deleted", Tamo::Rect(90, 130, 280, 140));
    Click([] { return GetProfileSlot(1); });
    Check([this] { EXPECT_TRUE(app->GetProfilesScreen()->GetDeleteButton()->disabled); });
    LabelIsGrey(deleteButton, true);
    Frame("profiles-after-delete");
    Click([] { return GetProfileSlot(0); });
    Click([this]() -> Tamo::Widget* {
        return app->GetProfilesScreen() ? app->GetProfilesScreen()->GetSelectButton() : nullptr;
    });
    Until([this] { return app->GetProfilesScreen() == nullptr; });

    // ---- Options: a live music change that Cancel takes back exactly ----
    auto kept = std::make_shared<double>(0.0);
    Click([this] { return TitleButton(3); });
    Until([this] { return app->GetOptionsScreen() != nullptr; });
    // The options' tip first, its pause on top of the screen's; it frames the speed,
    // the volumes and the screen mode it tells of.
    Check([] { EXPECT_EQ(PauseCounter, 2); });
    TipFrames(
        [this] {
            HovOptionsScreen* screen = app->GetOptionsScreen();
            return std::vector<Tamo::Rect>{
                OnScreen(screen->GetSlider(HovOptionsScreen::kSpeedSlider)),
                OnScreen(screen->GetSlider(HovOptionsScreen::kMusicSlider)),
                OnScreen(screen->GetSlider(HovOptionsScreen::kSoundSlider)),
                OnScreen(screen->GetBox(HovOptionsScreen::kWindowedBox)),
                OnScreen(screen->GetBox(HovOptionsScreen::kFullScreenBox))};
        },
        "options-tip-first");
    DismissTip();
    Check([this, kept] {
        *kept = app->musicVolume;
        EXPECT_EQ(PauseCounter, 1);
    });
    Frame("options");
    auto options = [this] { return app->GetOptionsScreen(); };
    Click(
        [options]() -> Tamo::Widget* {
            return options() ? options()->GetSlider(HovOptionsScreen::kMusicSlider) : nullptr;
        },
        1, 330, 5);
    Check([this, kept] { EXPECT_NE(app->musicVolume, *kept); });
    Click([options]() -> Tamo::Widget* { return options() ? options()->GetButton(1) : nullptr; });
    Until([this] { return app->GetOptionsScreen() == nullptr; });
    Check([this, kept] {
        EXPECT_EQ(app->musicVolume, *kept);
        EXPECT_EQ(PauseCounter, 0);
    });

    // ---- Options: Alt+Enter twice with both boxes following, then the window ----
    Click([this] { return TitleButton(3); });
    Until([this] { return app->GetOptionsScreen() != nullptr; });
    // The speed row's tip: shown from the 21st update of rest for its 200 updates
    // (two lines), then not again while the mouse rests.
    MoveTo([] { return Tamo::Point(300, 190); });
    {
        auto moved = std::make_shared<int64_t>(0);
        auto seen = std::make_shared<int>(0);
        Then([this, moved] {
            *moved = app->Manager()->lastMouseMoveStep;
            return true;
        });
        Then([this, moved, seen, options] {
            const int64_t rest = int64_t{app->Manager()->updateCount} - *moved;
            HovOptionsScreen* screen = options();
            const int64_t end = 21 + 200 + screen->GetExtraTime();
            EXPECT_EQ(screen->HasToolTip(), rest > 20 && rest < end) << "after " << rest;
            if (screen->HasToolTip() && ++*seen == 30)
                Headless::WriteLastFrame(review + "/options-tip.png");
            return rest > end + 100;
        });
        Check([this, seen] {
            EXPECT_GE(*seen, 200);
            EXPECT_EQ(app->GetOptionsScreen()->GetToolTipText(), FormatText(HovTexts::kSpeedTip));
        });
    }
    Key(Platform::Window::VK_RETURN, true);
    Check([this, options] {
        EXPECT_FALSE(app->FullScreen());
        EXPECT_TRUE(options()->GetBox(HovOptionsScreen::kWindowedBox)->checked);
        EXPECT_FALSE(options()->GetBox(HovOptionsScreen::kFullScreenBox)->checked);
    });
    Key(Platform::Window::VK_RETURN, true);
    Check([this, options] {
        EXPECT_TRUE(app->FullScreen());
        EXPECT_FALSE(options()->GetBox(HovOptionsScreen::kWindowedBox)->checked);
    });
    // The speed thumb dragged past the right end and released there.
    auto speed = [options] { return options()->GetSlider(HovOptionsScreen::kSpeedSlider); };
    DragThumbPastTheEnd(speed);
    Check([] { Platform::Audio::Testing::ClearVoiceStarts(); });
    Button(false);
    // Released at the right end: the fastest speed, and one voice of its sample
    // shifted +5 semitones (every other voice plays at its data's rate).
    Check([options] {
        EXPECT_EQ(options()->GetSlider(HovOptionsScreen::kSpeedSlider)->value, 1.0);
        int shifted = 0;
        for (const auto& start : Platform::Audio::Testing::VoiceStarts()) {
            if (start.frequency == start.dataFrequency)
                continue;
            ++shifted;
            EXPECT_EQ(start.frequency,
                      static_cast<uint32_t>(std::pow(2.0, 5.0 / 12.0) * start.dataFrequency));
            EXPECT_FALSE(start.looping);
        }
        EXPECT_EQ(shifted, 1);
    });
    Click([options]() -> Tamo::Widget* {
        return options() ? options()->GetBox(HovOptionsScreen::kWindowedBox) : nullptr;
    });
    Click([options]() -> Tamo::Widget* { return options() ? options()->GetButton(0) : nullptr; });
    Until([this] { return app->GetOptionsScreen() == nullptr; });
    Check([this] {
        EXPECT_FALSE(app->FullScreen());
        HovProfile reloaded(app.get(), gCurrentProfile->GetId());
        ASSERT_TRUE(::LoadProfile(*app, reloaded));
        EXPECT_TRUE(reloaded.IsWindowed());
        EXPECT_EQ(reloaded.GetSpeed(), 1.0f);
        EXPECT_TRUE(reloaded.IsTipSeen(4));
    });

    // ---- Credits, both pages ----
    Click([this] { return TitleButton(4); });
    Until([this] { return app->GetCreditsScreen() != nullptr; });
    Frame("credits-1");
    Click([this]() -> Tamo::Widget* {
        return app->GetCreditsScreen() ? app->GetCreditsScreen()->GetPageButton() : nullptr;
    });
    Frame("credits-2");
    Click([this]() -> Tamo::Widget* {
        return app->GetCreditsScreen() ? app->GetCreditsScreen()->GetCloseButton() : nullptr;
    });
    Until([this] { return app->GetCreditsScreen() == nullptr; });
    Check([] { EXPECT_EQ(PauseCounter, 0); });

    // ---- Awards and levels, both pages each ----
    auto awards = [this] { return app->GetAwardsScreen(); };
    // The awards' tip frames the first level's row: its scores and its awards.
    Click([this] { return TitleButton(2); });
    Until([awards] { return awards() != nullptr; });
    TipFrames(
        [awards] {
            const Tamo::Point at = awards()->GetScreenPosition();
            return std::vector<Tamo::Rect>{Tamo::Rect(at.x + 102, at.y + 124, 593, 71)};
        },
        "awards-tip-first");
    DismissTip();
    Check([awards] { EXPECT_EQ(awards()->GetPage(), 0); });
    Frame("awards-1");
    TurnPage(awards);
    Check([awards] { EXPECT_EQ(awards()->GetPage(), 1); });
    Frame("awards-2");
    ClosePaged(awards);
    auto levels = [this] { return app->GetLevelsScreen(); };
    OpenPaged(1, levels);
    Check([levels] {
        EXPECT_EQ(levels()->GetPage(), 0);
        // A new player: level 1 open, level 2 locked.
        EXPECT_EQ(HovLevel::GetLevel(0)->GetTabIndex(), 0);
        EXPECT_EQ(HovLevel::GetLevel(1)->GetTabIndex(), -1);
    });
    Frame("levels-1");
    // The second page raises its tip (trigger 10) over the page, once a run: turned to
    // again, it raises nothing more.
    auto pageButton = [levels]() -> Tamo::Widget* {
        return levels() ? levels()->GetPageButton() : nullptr;
    };
    Click(pageButton);
    Wait(3);
    Check([this, levels] {
        EXPECT_EQ(levels()->GetPage(), 1);
        EXPECT_EQ(TipShownFlags[10], 1);
        const TipRecord* tip = app->GetTipOverlay()->CurrentTip;
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->Trigger, 10);
        EXPECT_EQ(tip->TipId, 7);
        EXPECT_EQ(PauseCounter, 1);
    });
    Frame("levels-2-tip");
    DismissTip();
    Check([this] {
        EXPECT_EQ(app->GetTipOverlay()->CurrentTip, nullptr);
        EXPECT_EQ(PauseCounter, 0);
        HovProfile reloaded(app.get(), gCurrentProfile->GetId());
        ASSERT_TRUE(::LoadProfile(*app, reloaded));
        EXPECT_TRUE(reloaded.IsTipSeen(7));
    });
    Frame("levels-2");
    TurnPage(levels);
    Check([levels] { EXPECT_EQ(levels()->GetPage(), 0); });
    Click(pageButton);
    Wait(3);
    Check([this, levels] {
        EXPECT_EQ(levels()->GetPage(), 1);
        EXPECT_EQ(app->GetTipOverlay()->CurrentTip, nullptr);
        EXPECT_EQ(PauseCounter, 0);
    });
    TurnPage(levels);
    Check([levels] { EXPECT_EQ(levels()->GetPage(), 0); });

    // ---- A game: level 1's open tab starts it; the in-game menu and the quit
    // question over the card table. The table's own tips would pause it at times of
    // the game's choosing: the walk's player has seen them. ----
    // All but the welcome: the set-up raises triggers 20 and 19, and level 1 has a tip
    // for 20 only.
    Then([] {
        MarkTableTipsSeen(*gCurrentProfile);
        gCurrentProfile->SetTipSeen(101, false);
        return true;
    });
    Click([levels]() -> Tamo::Widget* {
        return levels() != nullptr ? HovLevel::GetLevel(0) : nullptr;
    });
    Until([this] { return app->GetBoard() != nullptr; });
    Wait(3);
    Check([this] {
        EXPECT_EQ(TipShownFlags[20], 1);
        EXPECT_EQ(TipShownFlags[19], 1);
        const TipRecord* tip = app->GetGameTutorial()->CurrentTip;
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->Trigger, 20);
        EXPECT_EQ(tip->TipId, 101);
        EXPECT_EQ(PauseCounter, 1);
    });
    Frame("table-welcome-tip");
    // The welcome takes its pause with it.
    DismissTip();
    Check([this] {
        EXPECT_EQ(app->GetGameTutorial()->CurrentTip, nullptr);
        EXPECT_TRUE(gCurrentProfile->IsTipSeen(101));
    });
    Check([this] { EXPECT_EQ(gActiveLevel, HovLevel::GetLevel(0)); });
    Check([this] {
        EXPECT_EQ(app->GetTitleScreen(), nullptr);
        EXPECT_EQ(PauseCounter, 0);
    });
    // The status line as the deal leaves it, for the review.
    Wait(400);
    Frame("table-status");
    // The card table's menu button opens it.
    auto openMenu = [this] {
        Click([this]() -> Tamo::Widget* {
            return app->GetBoard() != nullptr ? app->GetBoard()->GetMenuButton() : nullptr;
        });
        Until([this] { return app->GetMenuScreen() != nullptr; });
    };
    auto menuButton = [this](int id) {
        return [this, id]() -> Tamo::Widget* {
            return app->GetMenuScreen() ? app->GetMenuScreen()->GetButton(id) : nullptr;
        };
    };
    auto quitButton = [this](int id) {
        return [this, id]() -> Tamo::Widget* {
            return app->GetQuitScreen() ? app->GetQuitScreen()->GetButton(id) : nullptr;
        };
    };
    Check([this] {
        app->pauses.clear();
        app->tracePauses = true;
    });
    openMenu();
    Check([] { EXPECT_EQ(PauseCounter, 1); });
    Frame("menu");
    // Options from the menu: the options raise the pause before the menu lowers it,
    // so it never drops between the two.
    Click(menuButton(2));
    Until([this] { return app->GetOptionsScreen() != nullptr; });
    Check([this] {
        EXPECT_EQ(app->GetMenuScreen(), nullptr);
        EXPECT_EQ(PauseCounter, 1);
    });
    Click([options]() -> Tamo::Widget* { return options() ? options()->GetButton(1) : nullptr; });
    Until([this] { return app->GetOptionsScreen() == nullptr; });
    Check([this] {
        EXPECT_EQ(PauseCounter, 0);
        EXPECT_EQ(app->pauses, (std::vector<int>{1, 2, 1, 0}));
        app->tracePauses = false;
    });
    // Help twice: the tip each time, the profile saved only the first time.
    auto saves = std::make_shared<fs::file_time_type>();
    for (int time = 0; time < 2; ++time) {
        openMenu();
        Check([this, saves, time] {
            if (time == 1)
                *saves = fs::last_write_time(ProfileFileName(*app, gCurrentProfile->GetId()));
        });
        Click(menuButton(1));
        Until([this] { return app->GetMenuScreen() == nullptr; });
        // The help tip each time: it is always shown, its button re-arms its trigger.
        Wait(3);
        Check([this] {
            ASSERT_NE(app->GetGameTutorial()->CurrentTip, nullptr);
            EXPECT_EQ(app->GetGameTutorial()->CurrentTip->Trigger, 50);
            EXPECT_EQ(PauseCounter, 1);
        });
        if (time == 0)
            Frame("help-tip");
        DismissTip();
        Check([this, saves, time] {
            EXPECT_EQ(TipShownFlags[50], 0);
            EXPECT_TRUE(gCurrentProfile->IsTipSeen(5));
            if (time == 1) {
                EXPECT_EQ(fs::last_write_time(ProfileFileName(*app, gCurrentProfile->GetId())),
                          *saves);
            }
            EXPECT_EQ(PauseCounter, 0);
        });
    }
    // Leave, then back to the game from the quit question.
    openMenu();
    Click(menuButton(3));
    Until([this] { return app->GetQuitScreen() != nullptr; });
    Check([this] {
        EXPECT_EQ(app->GetMenuScreen(), nullptr);
        EXPECT_EQ(PauseCounter, 1);
    });
    Frame("quit");
    Click(quitButton(0));
    Until([this] { return app->GetQuitScreen() == nullptr; });
    Check([this] {
        EXPECT_NE(app->GetBoard(), nullptr);
        EXPECT_EQ(PauseCounter, 0);
    });
    // Leave and end the game: the title with the levels screen above it.
    openMenu();
    Click(menuButton(3));
    Until([this] { return app->GetQuitScreen() != nullptr; });
    Click(quitButton(1));
    Until([this] { return app->GetQuitScreen() == nullptr; });
    Frame("levels-tip");
    BackOnTheTitleWithTheLevels();

    // ---- The title's quit ends the program in order ----
    QuitAndRun();
    EXPECT_EQ(Tamo::TamoAppBase::RequestedExitCode() <= 0, true);
    // The settings were saved on the way out, with the current player.
    int id = -2;
    ASSERT_TRUE(app->ReadRegistryInt(GetString(HovTexts::kProfileValueName), id));
    EXPECT_EQ(id, gCurrentProfile != nullptr ? gCurrentProfile->GetId() : -1);
}

// The fixture players: Fern, as the game saves a player of its own making, the fair
// complete (both trophies) against the keen exhibitors, records on levels 1-6, tip 1
// seen, the current player when the program starts.
struct FixtureLevel {
    int flags, bestScore, bestMargin, winStreak, gamesPlayed;
};
struct FixturePlayer {
    int id;
    int portrait;  // -1: a new profile's
    bool windowed;
    int progress;
    std::function<FixtureLevel(int level)> level;  // levels 1-6 (index 0-5)
};
void SaveFixturePlayer(HovGameApp& app, const FixturePlayer& player) {
    ASSERT_TRUE(app.SetUpDataFolder());
    HovProfile fern(&app, player.id);
    fern.SetName("Fern");
    if (player.portrait >= 0)
        fern.SetPortrait(player.portrait);
    fern.SetOpponentGroup(1);
    fern.SetCompletion(2);
    fern.SetWindowed(player.windowed);
    fern.SetProgress(player.progress);
    for (int level = 0; level < 6; ++level) {
        const FixtureLevel records = player.level(level);
        fern.SetLevelFlags(level, records.flags);
        fern.SetBestScore(level, records.bestScore);
        fern.SetBestMargin(level, records.bestMargin);
        fern.SetWinStreak(level, records.winStreak);
        fern.SetGamesPlayed(level, records.gamesPlayed);
    }
    fern.SetTipSeen(1, true);
    ASSERT_TRUE(app.SaveProfile(&fern));
    ASSERT_TRUE(app.WriteRegistryInt(GetString(HovTexts::kProfileValueName), player.id));
}

// A player the game saved itself: two trophies, records on levels 1-6 with win
// streaks of 0, 1 and 2, the levels tip seen. The levels open on the second page
// with its last three tabs locked, the awards show the missing three-wins icons by
// streak.
TEST_F(ScreenWalk, AFixturePlayerSeesTheirLevelsAndAwards) {
    // Levels 1-6 full (16 stars), one on level 7.
    SaveFixturePlayer(*app, {0, -1, false, 17, [](int level) {
                                 return FixtureLevel{1 | 2 | 4 | 8 | (level == 0 ? 0x40 : 0),
                                                     30 + level, 5 + level, level % 3, 0};
                             }});
    if (HasFatalFailure())
        return;
    Until([this] { return app->GetTitleScreen() != nullptr; });
    Check([this] {
        ASSERT_NE(gCurrentProfile, nullptr);
        EXPECT_EQ(gCurrentProfile->GetName(), "Fern");
        EXPECT_EQ(app->GetPlayerScreen(), nullptr);
    });

    auto levels = [this] { return app->GetLevelsScreen(); };
    OpenPaged(1, levels);
    Check([levels] {
        EXPECT_EQ(levels()->GetPage(), 1);
        std::vector<int> tabs;
        for (int i = 0; i < HovLevel::kLevelCount; ++i)
            tabs.push_back(HovLevel::GetLevel(i)->GetTabIndex());
        EXPECT_EQ(tabs, (std::vector<int>{-1, -1, -1, -1, -1, 5, 6, -1, -1, -1}));
        EXPECT_EQ(HovLevel::GetLevel(6)->GetProgress(), 1);
        EXPECT_TRUE(HovLevel::GetLevel(7)->IsLocked());
    });
    Frame("fixture-streaks-levels");
    // Level 2's set-up fires triggers 20 and 19: its welcome shows first, the
    // collections tip once the welcome is read. The table's other tips are read, so
    // nothing else comes up before the menu's quit.
    TurnPage(levels);
    Check([levels] { EXPECT_EQ(levels()->GetPage(), 0); });
    Then([] {
        for (int tip = 0; tip < HovProfile::kTipCount; ++tip)
            if (tip != 102 && tip != 35)
                gCurrentProfile->SetTipSeen(tip, true);
        return true;
    });
    Click([levels]() -> Tamo::Widget* {
        return levels() != nullptr ? HovLevel::GetLevel(1) : nullptr;
    });
    Until([this] { return app->GetBoard() != nullptr; });
    for (const auto& [trigger, id] : {std::pair{20, 102}, std::pair{19, 35}}) {
        Wait(3);
        Check([this, trigger, id] {
            EXPECT_EQ(TipShownFlags[trigger], 1);
            const TipRecord* tip = app->GetGameTutorial()->CurrentTip;
            ASSERT_NE(tip, nullptr) << trigger;
            EXPECT_EQ(tip->Trigger, trigger);
            EXPECT_EQ(tip->TipId, id);
            EXPECT_EQ(PauseCounter, 1);
        });
        Frame("fixture-level-2-tip-" + std::to_string(trigger));
        DismissTip();
    }
    Check([this] {
        EXPECT_EQ(app->GetGameTutorial()->CurrentTip, nullptr);
        EXPECT_EQ(PauseCounter, 0);
        EXPECT_TRUE(gCurrentProfile->IsTipSeen(102));
        EXPECT_TRUE(gCurrentProfile->IsTipSeen(35));
    });
    Click([this]() -> Tamo::Widget* {
        return app->GetBoard() != nullptr ? app->GetBoard()->GetMenuButton() : nullptr;
    });
    Until([this] { return app->GetMenuScreen() != nullptr; });
    Click([this]() -> Tamo::Widget* {
        return app->GetMenuScreen() ? app->GetMenuScreen()->GetButton(3) : nullptr;
    });
    Until([this] { return app->GetQuitScreen() != nullptr; });
    Click([this]() -> Tamo::Widget* {
        return app->GetQuitScreen() ? app->GetQuitScreen()->GetButton(1) : nullptr;
    });
    Until([this] { return app->GetQuitScreen() == nullptr; });
    BackOnTheTitleWithTheLevels();

    auto awards = [this] { return app->GetAwardsScreen(); };
    OpenPaged(2, awards);
    // The page of level 7, where the progress stands.
    Check([awards] { EXPECT_EQ(awards()->GetPage(), 1); });
    TurnPage(awards);
    Check([awards] {
        ASSERT_EQ(awards()->GetPage(), 0);
        // Level 3's three-wins award, two wins into the streak; level 1's is won.
        std::string text;
        int heading = -1;
        bool below = true;
        ASSERT_TRUE(awards()->GetToolTip(660, 300, text, heading, below));
        EXPECT_EQ(text, "Level 3 award: two wins in a row so far, one more to go.");
        ASSERT_TRUE(awards()->GetToolTip(660, 160, text, heading, below));
        EXPECT_EQ(text, "Level 1 award won: three wins in a row.");
    });
    Frame("fixture-streaks-awards");
    ClosePaged(awards);
    QuitAndRun();
}

}  // namespace

namespace {
TEST_F(ScreenWalk, AFixturePlayersRecordsShowOnEveryScreen) {
    // The fair complete with every award, windowed. Levels 1-5 hold 13 units: level 6
    // is open with one, 7-10 locked.
    SaveFixturePlayer(*app, {3, 4, true, 14, [](int level) {
                                 return FixtureLevel{1 | 2 | (level % 2 == 0 ? 8 | 16 | 32 : 8),
                                                     100 + 40 * level, 10 + level, level % 3,
                                                     3 + level};
                             }});
    if (HasFatalFailure())
        return;

    Until([this] { return app->GetTitleScreen() != nullptr; });
    Check([this] {
        ASSERT_NE(gCurrentProfile, nullptr);
        EXPECT_EQ(gCurrentProfile->GetName(), "Fern");
        EXPECT_EQ(app->GetPlayerScreen(), nullptr);
        EXPECT_EQ(app->GetProfilesScreen(), nullptr);
    });
    DismissTip();
    // Both trophy tips of the title, each after a rest over its trophy.
    const int kTips[][3] = {{150, 557, 278 + 1}, {300, 558, 280 + 1}};
    for (const auto& tip : kTips) {
        MoveTo([tip] { return Tamo::Point(tip[0], 220); });
        Wait(30);
        Check([this, tip] {
            HovTitleScreen* title = app->GetTitleScreen();
            EXPECT_TRUE(title->HasToolTip()) << tip[1];
            EXPECT_EQ(title->GetToolTipText(),
                      FormatText(tip[1], GetString(tip[2]), GetString(HovTexts::kYouCapital),
                                 GetString(HovTexts::kKeenGroupText)));
        });
        Frame("fixture-title-tip-" + std::to_string(tip[1]));
    }
    // The levels open on the page of the last open level, its later tabs locked.
    Click([this] { return TitleButton(1); });
    Until([this] { return app->GetLevelsScreen() != nullptr; });
    DismissTip();
    Check([this] {
        EXPECT_EQ(app->GetLevelsScreen()->GetPage(), 1);
        EXPECT_FALSE(HovLevel::GetLevel(5)->IsLocked());
        for (int level = 6; level < HovLevel::kLevelCount; ++level)
            EXPECT_TRUE(HovLevel::GetLevel(level)->IsLocked()) << level;
    });
    Frame("fixture-levels");
    Click([this]() -> Tamo::Widget* {
        return app->GetLevelsScreen() ? app->GetLevelsScreen()->GetCloseButton() : nullptr;
    });
    Until([this] { return app->GetLevelsScreen() == nullptr; });
    // The awards' icons and the trophies of the options and the profile list.
    Click([this] { return TitleButton(2); });
    Until([this] { return app->GetAwardsScreen() != nullptr; });
    DismissTip();
    // Out of the way of the icons and the trophies: the cursor is in the frames.
    MoveTo([] { return Tamo::Point(790, 10); });
    // Each row's four icons in their columns: an earned award's icon, else its
    // missing icon 2 pixels up and left, the three-wins one by the current streak.
    auto iconsShow = [this](int page) {
        Check([this, page] {
            HovAwardsScreen* screen = app->GetAwardsScreen();
            ASSERT_EQ(screen->GetPage(), page);
            const Headless::Frame frame = UnscaledFrame();
            const Tamo::Point at = screen->GetScreenPosition();
            constexpr int kIconX[] = {478, 530, 582, 634};
            constexpr int kAwardBits[] = {8, 16, 32, 64};
            using P = HovAwardPictures;
            for (int row = 0; row < HovAwardsScreen::kRowsPerPage; ++row) {
                const int level = HovAwardsScreen::kRowsPerPage * page + row;
                const int y = at.y + 134 + 70 * row;
                const int flags = gCurrentProfile->GetLevelFlags(level);
                const int streak = gCurrentProfile->GetWinStreak(level);
                for (int award = 0; award < 4; ++award) {
                    const int x = at.x + kIconX[award];
                    if ((flags & kAwardBits[award]) != 0) {
                        EXPECT_TRUE(PictureShows(frame, P::AwardIcons[award], x, y))
                            << "level " << level + 1 << " award " << award + 1;
                        continue;
                    }
                    const int missing = award == 3 ? 3 + streak : award;
                    const int misses = PictureMisses(frame, P::MissingIcons[missing], x - 2, y - 2);
                    EXPECT_TRUE(PictureShows(frame, P::MissingIcons[missing], x - 2, y - 2))
                        << "level " << level + 1 << " missing icon " << missing + 1;
                    // The streak's own icon fits better than the other two.
                    if (award == 3) {
                        for (int other = 3; other < P::kMissingIconCount; ++other) {
                            if (other != missing) {
                                EXPECT_LT(misses, PictureMisses(frame, P::MissingIcons[other],
                                                                x - 2, y - 2))
                                    << "level " << level + 1 << " streak " << streak;
                            }
                        }
                    }
                }
            }
        });
    };
    Wait(12);
    iconsShow(1);
    Frame("fixture-awards");
    TurnPage([this] { return app->GetAwardsScreen(); });
    MoveTo([] { return Tamo::Point(790, 10); });
    Wait(12);
    iconsShow(0);
    Frame("fixture-awards-1");
    Click([this]() -> Tamo::Widget* {
        return app->GetAwardsScreen() ? app->GetAwardsScreen()->GetCloseButton() : nullptr;
    });
    Until([this] { return app->GetAwardsScreen() == nullptr; });
    // Fern has both trophies against the keen exhibitors (group 1): the first and
    // the second of that group, once each, in the options' profile line (small) and
    // beside her portrait in the list.
    // The list stands them beside the portrait only: none while the card table's
    // portraits are not loaded.
    auto trophiesShow = [this](Tamo::MemoryImage* const* table, std::function<Tamo::Rect()> area,
                               const std::string& where, bool shown) {
        Check([this, table, area, where, shown] {
            const Headless::Frame frame = UnscaledFrame();
            const Tamo::Rect r = area();
            for (int index : {1, 3})
                EXPECT_EQ(PlacesOf(frame, table[index], r).size(), shown ? 1u : 0u)
                    << where << ": trophy " << index;
            for (int index : {0, 2})
                EXPECT_TRUE(PlacesOf(frame, table[index], r).empty())
                    << where << ": trophy " << index;
        });
    };
    Click([this] { return TitleButton(3); });
    Until([this] { return app->GetOptionsScreen() != nullptr; });
    DismissTip();
    MoveTo([] { return Tamo::Point(790, 10); });
    Wait(12);
    trophiesShow(
        HovAwardPictures::SmallTrophies,
        [this] {
            const Tamo::Point at = app->GetOptionsScreen()->GetScreenPosition();
            return Tamo::Rect(at.x + 90, at.y + 60, 200, 70);
        },
        "options", true);
    Frame("fixture-options");
    Click([this]() -> Tamo::Widget* {
        return app->GetOptionsScreen() ? app->GetOptionsScreen()->GetButton(1) : nullptr;
    });
    Until([this] { return app->GetOptionsScreen() == nullptr; });
    Click([this] { return TitleButton(0); });
    Until([this] { return app->GetProfilesScreen() != nullptr; });
    DismissTip();
    MoveTo([] { return Tamo::Point(790, 10); });
    Wait(12);
    trophiesShow(
        HovAwardPictures::Trophies,
        [this] {
            HovProfile* entry = GetProfileSlot(ProfileSlotOf("Fern"));
            const Tamo::Point at = entry->GetScreenPosition();
            return Tamo::Rect(at.x, at.y, entry->width, entry->height);
        },
        "profile list", HovLookups::Portrait(4) != nullptr);
    Frame("fixture-profiles");
    Click([this]() -> Tamo::Widget* {
        return app->GetProfilesScreen() ? app->GetProfilesScreen()->GetSelectButton() : nullptr;
    });
    Until([this] { return app->GetProfilesScreen() == nullptr; });
    QuitAndRun();
}

}  // namespace

namespace {

TEST_F(ScreenWalk, NoFreeProfileIdRefusesTheNewPlayerAndWritesNothing) {
    // Nine players, and where the tenth one's file would go a folder that no one
    // can read as a profile: every id has a file or a player.
    ASSERT_TRUE(app->SetUpDataFolder());
    for (int id = 0; id < kProfileSlotCount; ++id) {
        if (id == 3)
            continue;
        HovProfile player(app.get(), id);
        player.SetName(std::string(1, static_cast<char>('a' + id)));
        player.SetWindowed(true);
        ASSERT_TRUE(app->SaveProfile(&player));
    }
    const std::string blocked = ProfileFileName(*app, 3);
    fs::create_directories(blocked);
    app->expectBoxes = true;

    // No current player: the title opens the list, whose last entry is the new one.
    Until([this] { return app->GetProfilesScreen() != nullptr; });
    Check([] {
        EXPECT_TRUE(GetProfileSlot(9)->IsNewEntry());
        EXPECT_EQ(gCurrentProfile, nullptr);
    });
    Click([] { return GetProfileSlot(9); }, 2);
    Until([this] { return app->GetPlayerScreen() != nullptr; });
    Type("Zed");
    auto files = std::make_shared<std::vector<fs::path>>();
    auto mark = std::make_shared<size_t>(0);
    Check([this, files, blocked, mark] {
        for (const auto& entry : fs::directory_iterator(fs::path(blocked).parent_path()))
            files->push_back(entry.path());
        *mark = Headless::ShownBoxes().size();
    });
    Click([this]() -> Tamo::Widget* {
        return app->GetPlayerScreen() ? app->GetPlayerScreen()->GetOkButton() : nullptr;
    });
    Check([this, files, blocked, mark] {
        EXPECT_EQ(ShownBoxTexts(*mark),
                  std::vector<std::string>{FormatText(HovTexts::kFileLoadFailed, blocked)});
        EXPECT_EQ(app->boxes,
                  std::vector<std::string>{FormatText(HovTexts::kFileLoadFailed, blocked)});
        // The screen stays, nothing is written, no one is current.
        EXPECT_NE(app->GetPlayerScreen(), nullptr);
        EXPECT_EQ(gCurrentProfile, nullptr);
        EXPECT_FALSE(GetProfileSlot(9)->IsValid());
        std::vector<fs::path> now;
        for (const auto& entry : fs::directory_iterator(fs::path(blocked).parent_path()))
            now.push_back(entry.path());
        EXPECT_EQ(now.size(), files->size());
        EXPECT_TRUE(fs::is_directory(blocked));
        app->ShowPlayerScreen(false, 0, false);
        app->Shutdown();
    });

    app->Initialize();
    ASSERT_FALSE(app->shutdownRequested);
    app->Run();
    EXPECT_TRUE(app->steps.empty()) << app->steps.size() << " steps left";
}

}  // namespace

namespace {

TEST_F(ScreenWalk, APausingScreenWhosePictureIsMissingShowsTheBoxAndLeavesThePause) {
    UseProgramFolderWithout(
        {"menus\\backdrop.png", "credits\\credits1.png", "menus\\menu.png", "menus\\quit.png"});
    app->expectBoxes = true;
    ASSERT_TRUE(app->SetUpDataFolder());
    {
        HovProfile player(app.get(), 0);
        player.SetName("Fern");
        player.SetWindowed(true);
        ASSERT_TRUE(app->SaveProfile(&player));
    }
    ASSERT_TRUE(app->WriteRegistryInt(GetString(HovTexts::kProfileValueName), 0));
    Until([this] { return app->GetTitleScreen() != nullptr; });
    // Each opening shows text 4 with the missing picture, and leaves no screen and
    // the pause count as it was.
    struct Case {
        std::string picture;
        std::function<void()> open;
        std::function<bool()> shown;
    };
    auto cases = std::make_shared<std::vector<Case>>(std::vector<Case>{
        {FormatText(HovTexts::kBackdropFormat, GetString(HovTexts::kMenusFolder)),
         [this] { app->ShowOptionsScreen(true); },
         [this] { return app->GetOptionsScreen() != nullptr; }},
        {FormatText(HovTexts::kCreditsPageFormat, GetString(HovTexts::kCreditsFolder), 1),
         [this] { app->ShowCreditsScreen(true); },
         [this] { return app->GetCreditsScreen() != nullptr; }},
        {FormatText(HovTexts::kPathFormat, GetString(HovTexts::kMenuFolder),
                    GetString(HovTexts::kMenuPicture)),
         [this] { app->ShowMenuScreen(true); }, [this] { return app->GetMenuScreen() != nullptr; }},
        {FormatText(HovTexts::kPathFormat, GetString(HovTexts::kQuitFolder),
                    GetString(HovTexts::kQuitPicture)),
         [this] { app->ShowQuitScreen(true); }, [this] { return app->GetQuitScreen() != nullptr; }},
    });
    Then([this] { return app->StartGame(HovLevel::GetLevel(0)); });
    DismissTip();
    for (size_t i = 0; i < cases->size(); ++i)
        Check([this, cases, i] {
            const Case& c = (*cases)[i];
            app->boxes.clear();
            const size_t mark = Headless::ShownBoxes().size();
            c.open();
            EXPECT_EQ(ShownBoxTexts(mark),
                      std::vector<std::string>{FormatText(HovTexts::kFileLoadFailed, c.picture)});
            EXPECT_EQ(app->boxes,
                      std::vector<std::string>{FormatText(HovTexts::kFileLoadFailed, c.picture)});
            EXPECT_FALSE(c.shown());
            EXPECT_EQ(PauseCounter, 0) << c.picture;
        });
    Check([this] { app->Shutdown(); });

    app->Initialize();
    ASSERT_FALSE(app->shutdownRequested);
    app->Run();
    EXPECT_TRUE(app->steps.empty()) << app->steps.size() << " steps left";
}

TEST_F(ScreenWalk, WithoutTheTitleBackgroundTheProgramShutsDownInOrder) {
    UseProgramFolderWithout({"menus\\title.png"});
    app->expectBoxes = true;
    app->Initialize();
    ASSERT_FALSE(app->shutdownRequested);
    app->Run();
    const std::vector<std::string> expected{
        FormatText(HovTexts::kFileLoadFailed,
                   FormatText(HovTexts::kPathFormat, GetString(HovTexts::kTitleFolder),
                              GetString(HovTexts::kTitlePicture)))};
    EXPECT_EQ(ShownBoxTexts(), expected);
    EXPECT_EQ(app->boxes, expected);
    EXPECT_EQ(app->GetTitleScreen(), nullptr);
    EXPECT_TRUE(app->shuttingDown);
}

// What the results showed, update by update from the walk's first look at them;
// updates count only while the window has the focus.
struct Ending {
    int updates = 0;
    // Each new headline with the update it first showed at.
    std::vector<std::pair<int, std::string>> headlines;
    // The update each place was revealed at, -1 while it is not.
    int revealed[4] = {-1, -1, -1, -1};
    int enabled = -1;
    int humanScore = -1;
    size_t burst = 0;
    // Updates without the focus, and the sparkles as they stood when it went.
    int unfocused = 0;
    std::vector<Particle> frozen;
    // Updates without the focus after which the sparkles had moved or the button was on.
    int moved = 0;
    int buttonOn = 0;
};

bool SameParticles(const std::vector<Particle>& a, const std::vector<Particle>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].vx != b[i].vx || a[i].vy != b[i].vy ||
            a[i].tick != b[i].tick || a[i].frame != b[i].frame || a[i].row != b[i].row)
            return false;
    return true;
}

// Pixels around a text that change by more than the edges of its letters can when
// the text is drawn again over the frame, twice and in white as the awards' rows
// draw theirs: none where the frame shows that very text, many where it shows
// another.
int TextMisses(const Headless::Frame& frame, Tamo::Font* font, const std::string& text, int x,
               int baseline) {
    const int width = font->StringWidth(text) + 8, height = font->Height() + 8;
    const int left = x - 4, top = baseline - font->Ascent() - 4;
    if (left < 0 || top < 0 || left + width > frame.width || top + height > frame.height)
        return std::numeric_limits<int>::max();
    std::vector<uint32_t> words(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int px = 0; px < width; ++px)
            words[static_cast<size_t>(y) * width + px] =
                frame.pixels[static_cast<size_t>(top + y) * frame.width + left + px] | 0xFF000000u;
    Tamo::MemoryImage image;
    image.CopyPixelsIn(words.data(), width, height, true);
    {
        Tamo::Graphics g(&image);
        g.SetFont(font);
        g.SetColor(Tamo::Color(255, 255, 255));
        g.DrawString(text, x - left, baseline - top);
        g.DrawString(text, x - left, baseline - top);
    }
    const uint32_t* drawn = image.PixelData();
    int misses = 0;
    for (size_t i = 0; i < words.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((words[i] >> shift) & 0xFF) -
                         static_cast<int>((drawn[i] >> shift) & 0xFF)) > 64) {
                ++misses;
                break;
            }
    return misses;
}

// The countdown headline with n extenders: text 312 given n times to text 246.
std::string CountdownHeadline(int n) {
    std::string text = GetString(HovTexts::kResultsCounting);
    for (int i = 0; i < n; ++i)
        text = FormatText(HovTexts::kFullStop, text);
    return text;
}

// The end of a game as the table hands it over: level 1 played out by the seats
// (every tip read, so none holds the table still), the places revealed under the
// results, the burst, then one announcement per pending award and the title with the
// levels; the awards screen then holds the game's score as the level's best.
TEST_F(ScreenWalk, TheEndOfAGameShowsResultsThenEachAnnouncement) {
    PlayLevelOne([this] { return app->GetResultsScreen() != nullptr; });
    Frame("results-counting");
    auto end = std::make_shared<Ending>();
    // Looks at the results after each update of this stretch: the headline, the
    // reveals, the button; a frame of each reveal and of the burst.
    auto look = [this, end] {
        HovResultsScreen* results = app->GetResultsScreen();
        HovBoard* board = app->GetBoard();
        ASSERT_NE(results, nullptr);
        ASSERT_NE(board, nullptr);
        if (!app->IsAppActive()) {
            ++end->unfocused;
            return;
        }
        const int now = ++end->updates;
        const std::string headline = results->HeadlineText();
        if (end->headlines.empty() || end->headlines.back().second != headline)
            end->headlines.emplace_back(now, headline);
        for (int place = 0; place < 4; ++place) {
            if (end->revealed[place] < 0 && board->GetPlayerAtPlace(place) != nullptr)
                end->revealed[place] = now;
            if (end->revealed[place] >= 0 && now == end->revealed[place] + 12) {
                EXPECT_TRUE(Headless::WriteLastFrame(review + "/results-reveal-" +
                                                     std::to_string(place) + ".png"));
            }
        }
        if (end->revealed[0] == now) {
            end->burst = results->Effects.size();
            end->humanScore = board->GetPlayer(0)->GetScore();
        }
        if (end->revealed[0] >= 0 && now == end->revealed[0] + 60) {
            EXPECT_TRUE(Headless::WriteLastFrame(review + "/results-burst.png"));
        }
        if (end->enabled < 0 && !results->button->disabled)
            end->enabled = now;
        // The button waits for the winner and for the last sparkle.
        if (!results->button->disabled) {
            EXPECT_GE(end->revealed[0], 0);
            EXPECT_TRUE(results->Effects.empty());
        }
    };
    auto watch = [this, look](std::function<bool()> done) {
        Then([look, done] {
            look();
            return done();
        });
    };
    watch([end] { return end->revealed[0] >= 0; });
    watch([this, end] {
        // Every place that shares the first score sends up two sparkles from each of
        // its frame's 24 points.
        HovBoard* board = app->GetBoard();
        size_t winners = 0;
        while (winners < 4 && board->GetScoreAtPlace(winners) == board->GetScoreAtPlace(0))
            ++winners;
        EXPECT_EQ(end->burst, 48 * winners);
        return true;
    });
    // A hundred updates into the burst the window loses the focus: for 300 updates
    // nothing moves and the button stays off; with the focus back the burst runs out.
    watch([end] { return end->updates >= end->revealed[0] + 100; });
    watch([] {
        Headless::InjectFocus(false);
        return true;
    });
    watch([this, end] {
        if (app->IsAppActive())
            return false;
        end->frozen = app->GetResultsScreen()->Effects;
        return true;
    });
    watch([this, end] {
        HovResultsScreen* results = app->GetResultsScreen();
        end->moved += !SameParticles(results->Effects, end->frozen);
        end->buttonOn += !results->button->disabled;
        if (end->unfocused == 150) {
            EXPECT_TRUE(Headless::WriteLastFrame(review + "/results-burst-unfocused.png"));
        }
        return end->unfocused >= 300;
    });
    watch([] {
        Headless::InjectFocus(true);
        return true;
    });
    watch([end] { return end->enabled >= 0; });
    Check([this, end] {
        EXPECT_FALSE(end->frozen.empty());
        EXPECT_GE(end->unfocused, 300);
        EXPECT_EQ(end->moved, 0);
        EXPECT_EQ(end->buttonOn, 0);
        // The last sparkle lives 271 updates with the focus: the button comes no
        // earlier.
        EXPECT_GE(end->enabled - end->revealed[0], 271);
        EXPECT_LE(end->enabled - end->revealed[0], 273);
        // Last place first, 75 updates apart; a tied place comes with the best place
        // of its score, and place 0 comes 225 updates after place 3's turn.
        HovBoard* board = app->GetBoard();
        for (int place = 0; place < 4; ++place) {
            int best = place;
            while (best > 0 && board->GetScoreAtPlace(best - 1) == board->GetScoreAtPlace(place))
                --best;
            EXPECT_EQ(end->revealed[place], end->revealed[0] - 75 * best) << "place " << place;
        }
        // The countdown from the results' opening (360 updates before the end, seven
        // extenders) until place 0's reveal: one extender more each 60 updates.
        std::vector<std::pair<int, std::string>> countdown;
        for (const auto& headline : end->headlines)
            if (headline.first < end->revealed[0])
                countdown.push_back(headline);
        ASSERT_EQ(countdown.size(), 5u);
        for (size_t i = 0; i < countdown.size(); ++i) {
            EXPECT_EQ(countdown[i].second, CountdownHeadline(7 + static_cast<int>(i))) << i;
            // The first is where the walk began to look.
            if (i > 1) {
                EXPECT_EQ(countdown[i].first - countdown[i - 1].first, 60) << i;
            }
        }
        ASSERT_FALSE(end->headlines.empty());
        EXPECT_EQ(end->headlines.back().first, end->revealed[0]);
        EXPECT_NE(end->headlines.back().second, countdown.back().second);
        EXPECT_EQ(end->headlines.size(), countdown.size() + 1);
    });
    Frame("results");
    Check([this] {
        HovBoard* board = app->GetBoard();
        ASSERT_NE(board, nullptr);
        for (int place = 0; place < 4; ++place)
            EXPECT_NE(board->GetPlayerAtPlace(place), nullptr) << place;
    });
    auto pending = std::make_shared<int>(0);
    Check([this, pending] {
        *pending = app->GetBoard()->GetPendingAwardCount();
        EXPECT_GT(*pending, 0);
    });
    Click([this]() -> Tamo::Widget* {
        return app->GetResultsScreen() ? app->GetResultsScreen()->button : nullptr;
    });
    EveryAnnouncement(pending, "award");
    BackOnTheTitleWithTheLevels();
    // The awards' first row: level 1's best score is the game's. Windowed, so that
    // the frame is the drawing area as it is.
    Key(Platform::Window::VK_RETURN, true);
    Check([this] { EXPECT_FALSE(app->FullScreen()); });
    auto awards = [this] { return app->GetAwardsScreen(); };
    OpenPaged(2, awards);
    MoveTo([] { return Tamo::Point(790, 10); });
    Wait(12);
    Check([this, awards, end] {
        ASSERT_EQ(awards()->GetPage(), 0);
        ASSERT_NE(gCurrentProfile, nullptr);
        EXPECT_EQ(gCurrentProfile->GetBestScore(0), end->humanScore);
        const int flags = gCurrentProfile->GetLevelFlags(0);
        auto best = [flags](int score) { return FormatText((flags & 4) != 0 ? 286 : 287, score); };
        const Tamo::Point at = awards()->GetScreenPosition();
        Tamo::ImageFont* font = app->GetFont(HovTexts::kTextFont);
        ASSERT_NE(font, nullptr);
        const Headless::Frame frame = UnscaledFrame();
        const int x = at.x + 127, baseline = at.y + 134 + 16 + font->Ascent();
        const int shown = TextMisses(frame, font, best(end->humanScore), x, baseline);
        EXPECT_LE(shown, 2);
        for (const std::string& other :
             std::vector<std::string>{best(end->humanScore + 1), best(end->humanScore - 1),
                                      GetString(HovTexts::kNotPlayedYet)})
            EXPECT_LT(shown, TextMisses(frame, font, other, x, baseline)) << other;
    });
    Frame("awards-after-game");
    ClosePaged(awards);
    QuitAndRun();
}

// Nothing of the card table shows through what lies over it. The table's counts
// and worth labels are overlays its piles queue while the table draws; each screen
// over the table must cover them as it covers the piles. Two frames of the same
// screen are compared: as drawn, and drawn again with those overlays silenced (the
// piles' count font taken away for one repaint). Where the screen lies, and where the
// tip's box lies, the two are the same; the menu's and the tip's darkening hold over
// everything of the table, bonus cards and counts included.
class TableBeneath : public ScreenWalk {
protected:
    // The frame as drawn now, and again with the table's counts and labels silenced.
    struct Twins {
        Headless::Frame drawn, silenced;
    };
    // Both are drawn with the whole tree repainting, the table beneath included.
    void TakeTwins(std::shared_ptr<Twins> twins, const std::string& name) {
        Check([this] { RepaintAll(); });
        Frame(name);
        Check([twins] { twins->drawn = Headless::LastFrame(); });
        auto font = std::make_shared<Tamo::Font*>(nullptr);
        Check([this, font] {
            *font = HovCardList::PileCountFont;
            HovCardList::PileCountFont = nullptr;
            RepaintAll();
        });
        Wait(12);
        Check([this, twins, font] {
            twins->silenced = Headless::LastFrame();
            HovCardList::PileCountFont = *font;
            RepaintAll();
        });
        Wait(12);
    }
    void RepaintAll() {
        for (Tamo::Widget* top : app->Manager()->Children())
            top->InvalidateTree();
    }
    // Pixels of the two frames that differ where `inside` holds (drawing-area points).
    static int Differences(const Twins& twins, std::function<bool(int, int)> inside) {
        if (twins.drawn.pixels.size() != twins.silenced.pixels.size() || twins.drawn.pixels.empty())
            return -1;
        int count = 0;
        for (int y = 0; y < twins.drawn.height; ++y)
            for (int x = 0; x < twins.drawn.width; ++x) {
                const size_t i = static_cast<size_t>(y) * twins.drawn.width + x;
                if (inside(x, y) && twins.drawn.pixels[i] != twins.silenced.pixels[i])
                    ++count;
            }
        return count;
    }
    // Pixels of the last frame outside `clear` (and the mouse cursor's box) with a
    // channel above what the darkening leaves (it halves each one).
    // `where` names the first few, for the failure's message.
    int BrightPixels(Tamo::Rect clear, std::string* where = nullptr) const {
        const Headless::Frame frame = Headless::LastFrame();
        const Tamo::Point mouse = Mouse();
        const auto inClear = Within(clear);
        const auto underCursor = Within(Tamo::Rect(mouse.x - 4, mouse.y - 4, 44, 44));
        int count = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                if (inClear(x, y) || underCursor(x, y))
                    continue;
                const uint32_t p = frame.pixels[static_cast<size_t>(y) * frame.width + x];
                if (((p >> 16) & 0xFF) > 128 || ((p >> 8) & 0xFF) > 128 || (p & 0xFF) > 128) {
                    if (where != nullptr && ++count % 40 == 1)
                        *where += " " + std::to_string(x) + "," + std::to_string(y);
                    else if (where == nullptr)
                        ++count;
                }
            }
        return count;
    }
    static std::function<bool(int, int)> Within(Tamo::Rect r) {
        return [r](int x, int y) {
            return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
        };
    }
    // Somewhere on the table a count or a worth label stands: the silenced frame
    // differs from the drawn one beneath the screens too, or the check would hold for
    // nothing.
    static int DifferencesAnywhere(const Twins& twins) {
        return Differences(twins, [](int, int) { return true; });
    }
    // Updates of play counted in `played`: true once the game has run a while (the
    // piles hold counts, bonus cards lie out) and is not over.
    bool MidGame(int& played) const {
        HovBoard* board = app->GetBoard();
        if (board == nullptr || board->GetPhase() == HovBoard::kPhaseGameOver)
            return false;
        return ++played >= 1200;
    }
};

TEST_F(TableBeneath, NeitherTheScreensNorTheTipsLetTheTableThrough) {
    // Level 2, where bonus cards are in play from the start, well into the game.
    auto played = std::make_shared<int>(0);
    auto human = PlayLevelOne([this, played] { return MidGame(*played); }, {}, 1);
    // Windowed: the frames are the drawing area as it is.
    Key(Platform::Window::VK_RETURN, true);
    Check([this] { EXPECT_FALSE(app->FullScreen()); });
    Wait(30);
    auto menuButton = [this](int id) {
        return [this, id]() -> Tamo::Widget* {
            return app->GetMenuScreen() ? app->GetMenuScreen()->GetButton(id) : nullptr;
        };
    };
    auto openMenu = [this] {
        Click([this]() -> Tamo::Widget* {
            return app->GetBoard() != nullptr ? app->GetBoard()->GetMenuButton() : nullptr;
        });
        Until([this] { return app->GetMenuScreen() != nullptr; });
    };
    // ---- The status line: the longest fixed prompts change nothing of the frame but
    // the status band of the table's left panel (the table held still meanwhile) ----
    for (int text : {413, 421}) {
        auto status = std::make_shared<Twins>();
        Check([this] {
            ++PauseCounter;
            app->GetBoard()->SetStatusText("");
            RepaintAll();
        });
        Wait(12);
        Check([status] { status->silenced = Headless::LastFrame(); });
        Check([this, text] {
            app->GetBoard()->SetStatusText(GetString(text));
            RepaintAll();
        });
        Frame("table-status-" + std::to_string(text));
        Check([this, status, text] {
            status->drawn = Headless::LastFrame();
            const Tamo::Point at = app->GetBoard()->GetScreenPosition();
            const auto band = Within(Tamo::Rect(at.x + 6, at.y + 248, 480, 24));
            EXPECT_EQ(Differences(*status, [band](int x, int y) { return !band(x, y); }), 0)
                << GetString(text);
            EXPECT_GT(DifferencesAnywhere(*status), 0) << GetString(text);
            --PauseCounter;
        });
    }
    // ---- The menu's darkening: everything outside its picture at half brightness ----
    openMenu();
    Frame("table-menu");
    Check([this] {
        std::string where;
        EXPECT_EQ(BrightPixels(app->GetMenuScreen()->PictureRect(), &where), 0)
            << "the menu's darkening:" << where;
    });
    // ---- The options from the menu: nothing of the table on them ----
    Click(menuButton(2));
    Until([this] { return app->GetOptionsScreen() != nullptr; });
    DismissTip();
    auto options = std::make_shared<Twins>();
    TakeTwins(options, "table-options");
    Check([this, options] {
        HovOptionsScreen* screen = app->GetOptionsScreen();
        ASSERT_NE(screen, nullptr);
        const Tamo::Point at = screen->GetScreenPosition();
        EXPECT_EQ(
            Differences(*options, Within(Tamo::Rect(at.x, at.y, screen->width, screen->height))),
            0);
    });
    Click([this]() -> Tamo::Widget* {
        return app->GetOptionsScreen() ? app->GetOptionsScreen()->GetButton(1) : nullptr;
    });
    Until([this] { return app->GetOptionsScreen() == nullptr; });
    // ---- The help tip over the table: its darkening over everything, and its box
    // shows nothing of what lies beneath ----
    openMenu();
    Click(menuButton(1));
    Until([this] {
        HovTutorial* tips = app->GetGameTutorial();
        return tips != nullptr && tips->CurrentTip != nullptr;
    });
    Frame("table-help-tip");
    Check([this] {
        std::string where;
        // The frame's right and bottom edges lie one pixel past the box.
        const Tamo::Rect box = app->GetGameTutorial()->TipBox;
        EXPECT_EQ(BrightPixels(Tamo::Rect(box.x, box.y, box.width + 2, box.height + 2), &where), 0)
            << "the tip's darkening:" << where;
    });
    auto tip = std::make_shared<Twins>();
    TakeTwins(tip, "table-help-tip-box");
    Check([this, tip] { EXPECT_EQ(Differences(*tip, Within(app->GetGameTutorial()->TipBox)), 0); });
    DismissTip();
    // ---- The notice over the empty seed packet at the game's end: each line inside
    // the pile's place, centred on it ----
    PlayOn(human, [this] {
        HovBoard* board = app->GetBoard();
        return board != nullptr && board->GetPhase() == HovBoard::kPhaseGameOver &&
               board->GetEndTimer() < 600 && board->GetDrawPileCount() == 0;
    });
    Frame("table-empty-packet");
    Check([this] {
        HovBoard* board = app->GetBoard();
        ASSERT_NE(HovBoard::StatusFont, nullptr);
        const Tamo::Rect pile = OnScreen(board->GetDrawPile());
        // In the status font while all three lines fit, else in the count font.
        Tamo::Font* font = HovBoard::StatusFont;
        for (int text : {449, 450, 451})
            if (font->StringWidth(GetString(text)) > HovCard::CardWidth - 4)
                font = HovCardList::PileCountFont;
        ASSERT_NE(font, nullptr);
        for (int text : {449, 450, 451}) {
            const int w = font->StringWidth(GetString(text));
            EXPECT_LE(w, HovCard::CardWidth - 4) << GetString(text);
            const int left = pile.x + HovCard::CardWidth / 2 - w / 2;
            EXPECT_GE(left, pile.x) << GetString(text);
            EXPECT_LE(left + w, pile.x + HovCard::CardWidth) << GetString(text);
        }
    });
    // ---- The results and each announcement after the game ----
    PlayOn(human, [this] {
        HovResultsScreen* results = app->GetResultsScreen();
        return results != nullptr && results->Effects.empty() && !results->button->disabled;
    });
    auto coveredByResults = [this] {
        HovResultsScreen* results = app->GetResultsScreen();
        Tamo::MemoryImage* picture = results->backgroundPicture.get();
        const Tamo::Point at = results->GetScreenPosition();
        return [picture, at](int x, int y) {
            const int px = x - at.x, py = y - at.y;
            if (picture == nullptr || px < 0 || py < 0 || px >= picture->Width() ||
                py >= picture->Height())
                return false;
            return (picture->SourceWord(static_cast<size_t>(py) * picture->Width() + px) >> 24) ==
                   0xFF;
        };
    };
    auto results = std::make_shared<Twins>();
    TakeTwins(results, "table-results");
    Check([results, coveredByResults] { EXPECT_EQ(Differences(*results, coveredByResults()), 0); });
    Click([this]() -> Tamo::Widget* {
        return app->GetResultsScreen() ? app->GetResultsScreen()->button : nullptr;
    });
    Until([this] {
        HovNewAwardScreen* screen = app->GetNewAwardScreen();
        return screen != nullptr && !screen->button->disabled;
    });
    auto award = std::make_shared<Twins>();
    TakeTwins(award, "table-award");
    Check([award, coveredByResults] { EXPECT_EQ(Differences(*award, coveredByResults()), 0); });
    Check([this] { app->Shutdown(); });
    app->Initialize();
    ASSERT_FALSE(app->shutdownRequested);
    app->Run();
    EXPECT_TRUE(app->steps.empty()) << app->steps.size() << " steps left";
}

// ---- Failure walks: the same program from a copy whose data archive lacks a picture
// or holds a damaged file ----

// A picture the loading thread loads ends the start when it does not load: the box
// names it and the program shuts down in order without showing the title. The
// splash's closing picture; the tips' frame, loaded with the menus' pictures.
struct LoadingPicture {
    const char* entry;
    int folder, file;
};
class WithoutALoadingPicture : public ScreenWalk,
                               public ::testing::WithParamInterface<LoadingPicture> {};

TEST_P(WithoutALoadingPicture, TheProgramShutsDownInOrder) {
    UseProgramFolderWithout({GetParam().entry});
    app->expectBoxes = true;
    app->Initialize();
    ASSERT_FALSE(app->shutdownRequested);
    app->Run();
    EXPECT_EQ(app->boxes, std::vector<std::string>{FormatText(
                              HovTexts::kFileLoadFailed,
                              FormatText(HovTexts::kPathFormat, GetString(GetParam().folder),
                                         GetString(GetParam().file)))});
    EXPECT_EQ(app->GetTitleScreen(), nullptr);
    EXPECT_EQ(app->GetSplashScreen(), nullptr);
    EXPECT_TRUE(app->shuttingDown);
}

INSTANTIATE_TEST_SUITE_P(
    ScreenWalk, WithoutALoadingPicture,
    ::testing::Values(
        LoadingPicture{"splash\\closing.png", HovTexts::kSplashFolder, HovTexts::kClosingPicture},
        LoadingPicture{"tips\\tipframe.png", HovTexts::kTipFolder, HovTexts::kTipFramePicture}),
    [](const ::testing::TestParamInfo<LoadingPicture>& info) {
        return info.index == 0 ? std::string("SplashClosing") : std::string("TipFrame");
    });

// The profile file of the walk's new player after one game of level 1 with `score`:
// one game played, the level played, the score its best.
void RecordsSaved(HovGameApp& app, int score) {
    ASSERT_NE(gCurrentProfile, nullptr);
    HovProfile reloaded(&app, gCurrentProfile->GetId());
    ASSERT_TRUE(::LoadProfile(app, reloaded));
    EXPECT_EQ(reloaded.GetGamesPlayed(0), 1);
    EXPECT_NE(reloaded.GetLevelFlags(0) & 1, 0);
    EXPECT_GE(score, 0);
    EXPECT_EQ(reloaded.GetBestScore(0), score);
}

// The human's score as the table last held it (the final one once the places are
// built): read after every update while the table is there.
std::function<bool()> KeepingHumanScore(std::shared_ptr<int> score, std::function<bool()> until,
                                        std::function<HovBoard*()> board) {
    return [score, until, board] {
        if (HovBoard* table = board())
            *score = table->GetPlayer(0)->GetScore();
        return until();
    };
}

// Without the results overlay the results cannot open: the box says so, and once its
// records are written the table takes the results button's way on itself: each
// announcement, then the title with the levels.
TEST_F(ScreenWalk, WithoutTheResultsOverlayTheAnnouncementsStillFollow) {
    UseProgramFolderWithout({"results\\overlay.png"});
    app->expectBoxes = true;
    PlayLevelOne([this] { return !app->boxes.empty(); });
    auto pending = std::make_shared<int>(0);
    Check([this, pending] {
        EXPECT_EQ(app->GetResultsScreen(), nullptr);
        EXPECT_EQ(app->boxes,
                  std::vector<std::string>{FormatText(
                      HovTexts::kFileLoadFailed,
                      FormatText(HovTexts::kPathFormat, GetString(HovTexts::kResultsFolder),
                                 GetString(HovTexts::kResultsOverlayPicture)))});
        app->boxes.clear();
        ASSERT_NE(app->GetBoard(), nullptr);
        // The table counts the awards with its records and goes on in the same update.
        *pending = -1;
    });
    // The table takes the results button's way on itself once its records are written.
    auto score = std::make_shared<int>(-1);
    Until(KeepingHumanScore(
        score, [this] { return app->GetNewAwardScreen() != nullptr || app->GetBoard() == nullptr; },
        [this] { return app->GetBoard(); }));
    // The records were saved with the game: one game played, its score the best.
    Check([this, score] { RecordsSaved(*app, *score); });
    EveryAnnouncement(pending);
    BackOnTheTitleWithTheLevels();
    QuitAndRun();
}

// Without the announcement's pop-up the results button says so once and goes on as
// if no award were pending: the title with the levels.
TEST_F(ScreenWalk, WithoutTheAwardPopUpTheResultsLeadBackToTheTitle) {
    UseProgramFolderWithout({"menus\\newaward.png"});
    app->expectBoxes = true;
    PlayLevelOne([this] {
        HovResultsScreen* results = app->GetResultsScreen();
        return results != nullptr && !results->button->disabled;
    });
    Check([this] {
        EXPECT_GT(app->GetBoard()->GetPendingAwardCount(), 0);
        // Saved before any announcement: losing the pop-up loses only the display.
        RecordsSaved(*app, app->GetBoard()->GetPlayer(0)->GetScore());
    });
    Click([this]() -> Tamo::Widget* {
        return app->GetResultsScreen() ? app->GetResultsScreen()->button : nullptr;
    });
    Check([this] {
        EXPECT_EQ(app->boxes,
                  std::vector<std::string>{FormatText(
                      HovTexts::kFileLoadFailed,
                      FormatText(HovTexts::kPathFormat, GetString(HovTexts::kNewAwardFolder),
                                 GetString(HovTexts::kNewAwardPicture)))});
        app->boxes.clear();
        EXPECT_EQ(app->GetNewAwardScreen(), nullptr);
        EXPECT_EQ(app->GetResultsScreen(), nullptr);
    });
    BackOnTheTitleWithTheLevels();
    QuitAndRun();
}

// Level 1's tip file with a tip number out of range and a last record never closed:
// a box for each line, the level refused, the menus left as they were.
TEST_F(ScreenWalk, ALevelWithBadTipLinesIsRefusedAndTheMenusStay) {
    UseProgramFolderWithout({}, {{"tips\\tips1.txt",
                                  "Tip=\nId=500\nTrigger=20\nBox=430,236,350,0\nText=One\nEnd=\n"
                                  "\nTip=\nTrigger=21\nBox=1,2,3,4\nText=Two\n"}});
    app->expectBoxes = true;
    Until([this] { return app->GetTitleScreen() != nullptr && app->GetPlayerScreen() != nullptr; });
    CreatePlayer("Fern");
    Check([this] {
        const std::string file =
            FormatText(HovTexts::kTipFileFormat, GetString(HovTexts::kTipFolder), 1);
        app->boxes.clear();
        EXPECT_FALSE(app->StartGame(HovLevel::GetLevel(0)));
        ASSERT_EQ(app->boxes.size(), 2u);
        EXPECT_EQ(app->boxes[0], FormatText(HovTexts::kBadLine, 2, file));
        EXPECT_EQ(app->boxes[1].substr(0, 5),
                  FormatText(HovTexts::kTipNotClosed, 11, file).substr(0, 5));
        EXPECT_NE(app->boxes[1].find(file), std::string::npos) << app->boxes[1];
        app->boxes.clear();
        EXPECT_EQ(app->GetBoard(), nullptr);
        EXPECT_EQ(app->GetGameTutorial(), nullptr);
        EXPECT_NE(app->GetTitleScreen(), nullptr);
        EXPECT_EQ(PauseCounter, 0);
    });
    QuitAndRun();
}

// The game in 3-D against 2-D, one half of the pair: scene_compare_walk.sh runs it
// without and with 3-D and compares the frames. Level 1 as PlayLevelOne plays it,
// with what only a game draws: the hand's tip over the dealt table, the table while
// a row's sparkles fly, the results while their burst flies and once it is over.
// Each frame is taken a set number of updates after what it shows began, and the
// updates the human had played by then are listed beside it (frames.txt): the two
// runs list the same counts, or they did not play the same game. SCENE_WALK_OUT
// names the frames' folder (else the review folder's scene-walk); SCENE_WALK_IS3D=0
// draws in 2-D, anything else in 3-D, with "Is3D" = 1 stored before the start.
TEST_F(ScreenWalk, LevelOneInThreeDShowsTheTipTheSparklesAndTheBurst) {
    const char* out = std::getenv("SCENE_WALK_OUT");
    const std::string folder =
        out != nullptr && *out ? std::string(out) : std::string(TAMO_REVIEW_DIR) + "/scene-walk";
    const char* is3D = std::getenv("SCENE_WALK_IS3D");
    const bool deep = is3D == nullptr || std::string(is3D) != "0";
    fs::create_directories(folder);
    if (deep) {
        ASSERT_TRUE(app->WriteRegistryInt("Is3D", 1));
    }
    // Updates the human has played; what a frame shows, held for `updates` of them.
    auto played = std::make_shared<int>(0);
    auto heldFor = [played](std::function<bool()> shows, int updates) {
        auto held = std::make_shared<int>(0);
        return [played, held, shows, updates] {
            ++*played;
            *held = shows() ? *held + 1 : 0;
            return *held >= updates;
        };
    };
    auto listed = std::make_shared<std::string>();
    // `sees` looks at the frame too: a comparison of frames that both lack what
    // they should show would hold.
    using Sees = std::function<void(const Headless::Frame&)>;
    auto take = [this, folder, deep, played, listed](
                    const std::string& name, std::function<bool()> shows, Sees sees = nullptr) {
        Check([this, folder, deep, played, listed, name, shows, sees] {
            EXPECT_TRUE(shows()) << name;
            EXPECT_EQ(app->display != nullptr && app->display->Is3D(), deep) << name;
            EXPECT_TRUE(Headless::WriteLastFrame(folder + "/" + name + ".png")) << name;
            if (sees)
                sees(Headless::LastFrame());
            *listed += name + " " + std::to_string(*played) + "\n";
        });
    };
    // The frame's boxes of the particles' cels on the widget at `at`, two pixels
    // wider each way for the update they moved since the frame was drawn.
    auto celBoxes = [this](const Headless::Frame& frame, const std::vector<Particle>& effects,
                           Tamo::Point at) {
        std::vector<Tamo::Rect> boxes;
        const Tamo::Image* cels = HovBoard::SparklePictures[1];
        for (const Particle& p : effects)
            boxes.push_back(FrameRect(
                frame,
                Tamo::Rect(at.x + static_cast<int>(p.x) - 2, at.y + static_cast<int>(p.y) - 2,
                           cels->CelWidth() + 4, cels->CelHeight() + 4)));
        return boxes;
    };
    // The pixels of the boxes (each once) for which `lit` holds.
    auto countLit = [](const Headless::Frame& frame, const std::vector<Tamo::Rect>& boxes,
                       std::function<bool(size_t)> lit) {
        std::vector<bool> seen(frame.pixels.size());
        int count = 0;
        for (const Tamo::Rect& r : boxes)
            for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, frame.height); ++y)
                for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, frame.width); ++x) {
                    const size_t i = static_cast<size_t>(y) * frame.width + x;
                    if (!seen[i] && lit(i)) {
                        seen[i] = true;
                        ++count;
                    }
                }
        return count;
    };
    auto channelSum = [](uint32_t pixel) {
        return static_cast<int>((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF));
    };
    auto tipUp = [this] {
        HovTutorial* tips = app->GetGameTutorial();
        return tips != nullptr && tips->CurrentTip != nullptr && tips->CurrentTip->TipId == 11;
    };
    auto sparkles = [this] { return app->GetBoard() && !app->GetBoard()->Effects.empty(); };
    auto burst = [this] {
        HovResultsScreen* results = app->GetResultsScreen();
        return results != nullptr && !results->Effects.empty();
    };
    auto over = [this] {
        HovResultsScreen* results = app->GetResultsScreen();
        return results != nullptr && results->Effects.empty() && !results->button->disabled;
    };

    // The hand's tip (11) is the one left unread: it comes up with the first deal.
    auto human = PlayLevelOne(heldFor(tipUp, 30), {11});
    take("a-table-tip", tipUp);
    DismissTip();
    // The sparkles' cels lie on the table's muted colours, where nothing but an
    // added sparkle is white.
    PlayOn(human, heldFor(sparkles, 20));
    take("b-table-sparkles", sparkles, [this, celBoxes, countLit](const Headless::Frame& frame) {
        HovBoard* board = app->GetBoard();
        const int white =
            countLit(frame, celBoxes(frame, board->Effects, board->GetScreenPosition()),
                     [&frame](size_t i) { return (frame.pixels[i] & 0xF0F0F0) == 0xF0F0F0; });
        EXPECT_GE(white, static_cast<int>(board->Effects.size()));
    });
    // The burst's cels are brighter than the same place once the burst is over.
    auto burstFrame = std::make_shared<Headless::Frame>();
    auto burstBoxes = std::make_shared<std::vector<Tamo::Rect>>();
    PlayOn(human, heldFor(burst, 40));
    take("c-results-burst", burst,
         [this, celBoxes, burstFrame, burstBoxes](const Headless::Frame& frame) {
             HovResultsScreen* results = app->GetResultsScreen();
             *burstFrame = frame;
             *burstBoxes = celBoxes(frame, results->Effects, results->GetScreenPosition());
         });
    PlayOn(human, heldFor(over, 12));
    take("d-results", over,
         [countLit, channelSum, burstFrame, burstBoxes](const Headless::Frame& frame) {
             ASSERT_EQ(frame.pixels.size(), burstFrame->pixels.size());
             const int brighter = countLit(frame, *burstBoxes, [&](size_t i) {
                 return channelSum(burstFrame->pixels[i]) >= channelSum(frame.pixels[i]) + 48;
             });
             EXPECT_GE(brighter, static_cast<int>(burstBoxes->size()));
         });
    Check([this] { app->Shutdown(); });

    app->Initialize();
    ASSERT_FALSE(app->shutdownRequested);
    app->Run();
    EXPECT_TRUE(app->steps.empty()) << app->steps.size() << " steps left";
    EXPECT_TRUE(app->boxes.empty());
    std::FILE* file = std::fopen((folder + "/frames.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(listed->c_str(), file);
    std::fclose(file);
}

}  // namespace
