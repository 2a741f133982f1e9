// The screen walk: the real game started as main starts it, on the headless window
// layer, the virtual clock and null audio in a temporary home, driven one update at
// a time through the menu screens as a player would click them. Every target is
// mapped to client coordinates through the manager's mouse mapping and confirmed
// with FindWidgetAt first; an error box fails the walk. A PNG of every screen goes to
// the review folder (TAMO_REVIEW_DIR/walk).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/util/Buffer.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/HovGameApp.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovCreditsScreen.h"
#include "game/screens/HovDeleteScreen.h"
#include "game/screens/HovMenuScreen.h"
#include "game/screens/HovNewAwardScreen.h"
#include "game/screens/HovOptionsScreen.h"
#include "game/screens/HovPlayerScreen.h"
#include "game/screens/HovProfilesScreen.h"
#include "game/screens/HovQuitScreen.h"
#include "game/screens/HovResultsScreen.h"
#include "game/screens/HovSplashScreen.h"
#include "game/screens/HovTitleScreen.h"
#include "game/screens/HovTutorial.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/Module.h"
#include "platform/window/Headless.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "tests/game/app/RecordingMusic.h"
#include "tests/support/TempHome.h"

namespace {

namespace fs = std::filesystem;
namespace Headless = Platform::Window::Headless;

// One step of the walk: true when it is done and the next may start.
using Step = std::function<bool()>;

class WalkApp : public HovGameApp {
public:
    void ShowErrorBox(const std::string& text) override {
        ADD_FAILURE() << "error box: " << text;
        boxes.push_back(text);
    }
    bool ChangeToWorkingFolder(const std::string&) override { return chdir(TAMO_GAME_DIR) == 0; }
    // Accepts every song and never ends a track: the playlist draws nothing mid-walk.
    std::unique_ptr<Tamo::MusicInterface> CreateMusicInterface(
        Platform::Window::WindowHandle) override {
        return std::make_unique<TamoTest::RecordingMusic>();
    }
    bool UpdateIfReady() override {
        const bool updated = HovGameApp::UpdateIfReady();
        if (updated && !finished)
            Walk();
        return updated;
    }

    Tamo::WidgetManager* Manager() const { return widgetManager.get(); }
    bool FullScreen() const { return Headless::GetWindowState(mainWindow).fullScreen; }

    std::deque<Step> steps;
    std::vector<std::string> boxes;
    bool finished = false;
    int stepUpdates = 0;

private:
    void Walk() {
        if (steps.empty()) {
            finished = true;
            return;
        }
        // A step that waits for ever fails the walk rather than the clock.
        if (++stepUpdates > 3000) {
            ADD_FAILURE() << "a step did not finish; " << steps.size() << " left";
            finished = true;
            Shutdown();
            return;
        }
        if (steps.front()()) {
            steps.pop_front();
            stepUpdates = 0;
        }
    }
};

class ScreenWalk : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TAMO_AUDIO", "null", 1);
        setenv("TAMO_WINDOW", "headless", 1);
        setenv("TAMO_CLOCK", "virtual", 1);
        Platform::Clock::SetVirtual(true);
        Platform::Clock::SetMainThread();
        Platform::SetDebugOutputSilenced(true);
        Platform::SetProgramFolderForTesting(TAMO_GAME_DIR);
        ASSERT_TRUE(Platform::Window::Initialize(Platform::Window::Backend::Headless));
        review = std::string(TAMO_REVIEW_DIR) + "/walk";
        fs::create_directories(review);
        app = std::make_unique<WalkApp>();
        // A run that last ended in a window: the walk starts windowed.
        ASSERT_TRUE(app->WriteRegistryInt("ScreenMode", 0));
    }
    void TearDown() override {
        app.reset();
        Platform::Window::Shutdown();
    }

    // ---- Steps ----
    void Then(Step step) { app->steps.push_back(std::move(step)); }
    void Wait(int updates) {
        auto left = std::make_shared<int>(updates);
        Then([left] { return --*left <= 0; });
    }
    void Until(std::function<bool()> condition) { Then(std::move(condition)); }
    void Check(std::function<void()> check) {
        Then([check] {
            check();
            return true;
        });
    }
    void Frame(const std::string& name) {
        // Ten updates for the draws to catch up, then the frame.
        Wait(12);
        Then([this, name] {
            EXPECT_TRUE(Headless::WriteLastFrame(review + "/" + name + ".png")) << name;
            return true;
        });
    }
    // Moves onto the widget's centre (or the point dx, dy inside it) and clicks.
    // Without settle the walk ends with the release (a click that ends the program).
    void Click(std::function<Tamo::Widget*()> target, int clicks = 1, int dx = -1, int dy = -1,
               bool settle = true) {
        Then([this, target, dx, dy] {
            Tamo::Widget* widget = target();
            if (widget == nullptr)
                return false;
            Tamo::Point at = widget->GetScreenPosition();
            int x = at.x + (dx >= 0 ? dx : widget->width / 2);
            int y = at.y + (dy >= 0 ? dy : widget->height / 2);
            int cx = x, cy = y;
            ToClient(cx, cy);
            // The client point must come back to the widget.
            int mx = cx, my = cy, lx = 0, ly = 0;
            app->Manager()->MapMousePosition(mx, my);
            Tamo::Widget* found = app->Manager()->FindWidgetAt(mx, my, lx, ly);
            EXPECT_EQ(found, widget) << "no way to click the target at " << x << "," << y;
            if (found != widget) {
                app->finished = true;
                app->Shutdown();
                return true;
            }
            Headless::InjectMouseMove(cx, cy);
            return true;
        });
        Wait(2);
        Then([] {
            Headless::InjectMouseButton(0, true, 1);
            return true;
        });
        Wait(2);
        Then([] {
            Headless::InjectMouseButton(0, false, 1);
            return true;
        });
        if (clicks == 2) {
            Wait(2);
            Then([] {
                Headless::InjectMouseButton(0, true, 2);
                return true;
            });
            Wait(2);
            Then([] {
                Headless::InjectMouseButton(0, false, 2);
                return true;
            });
        }
        if (settle)
            Wait(3);
    }
    // Drawing-area point to client point: the inverse of the manager's mapping.
    void ToClient(int& x, int& y) const {
        const Tamo::WidgetManager* m = app->Manager();
        if (m->destinationRect.width != 0 && m->sourceRect.width != 0)
            x = m->destinationRect.x +
                static_cast<int>(std::lround((x - m->sourceRect.x + 0.5) *
                                                 m->destinationRect.width / m->sourceRect.width -
                                             0.5));
        if (m->destinationRect.height != 0 && m->sourceRect.height != 0)
            y = m->destinationRect.y +
                static_cast<int>(std::lround((y - m->sourceRect.y + 0.5) *
                                                 m->destinationRect.height / m->sourceRect.height -
                                             0.5));
    }
    void Type(const std::string& utf8) {
        Then([utf8] {
            Headless::InjectText(utf8);
            return true;
        });
        Wait(3);
    }
    void Key(uint32_t key, bool alt) {
        Then([key, alt] {
            Headless::InjectKey(key, true, false, false, alt);
            return true;
        });
        Wait(2);
        Then([key, alt] {
            Headless::InjectKey(key, false, false, false, alt);
            return true;
        });
        Wait(5);
    }
    // The shown tip's button, when a tip is up (on either overlay): the tip goes and
    // takes its pause with it. Nothing when no tip shows.
    void DismissTip() {
        auto button = std::make_shared<Tamo::Widget*>(nullptr);
        Wait(3);
        Then([this, button] {
            *button = nullptr;
            for (HovTutorial* tips : {app->GetGameTutorial(), app->GetTipOverlay()})
                if (tips != nullptr && tips->CurrentTip != nullptr)
                    *button = tips->buttons[0];
            if (*button == nullptr)
                return true;
            Tamo::Point at = (*button)->GetScreenPosition();
            int x = at.x + (*button)->width / 2, y = at.y + (*button)->height / 2;
            ToClient(x, y);
            int mx = x, my = y, lx = 0, ly = 0;
            app->Manager()->MapMousePosition(mx, my);
            EXPECT_EQ(app->Manager()->FindWidgetAt(mx, my, lx, ly), *button);
            Headless::InjectMouseMove(x, y);
            return true;
        });
        for (bool down : {true, false}) {
            Wait(2);
            Then([button, down] {
                if (*button != nullptr)
                    Headless::InjectMouseButton(0, down, 1);
                return true;
            });
        }
        Wait(3);
    }
    // The game over: the title with the levels screen above it, the levels' tip over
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
    // The title's quit as the last step; then the walk runs in the real main loop.
    void QuitAndRun() {
        Click([this] { return TitleButton(5); }, 1, -1, -1, false);
        app->Initialize();
        ASSERT_FALSE(app->shutdownRequested);
        app->Run();
        EXPECT_TRUE(app->steps.empty()) << app->steps.size() << " steps left";
        EXPECT_TRUE(app->boxes.empty());
    }
    // A new player through the player screen, then back on the title. Tip 0 lies over
    // the screen first and holds the pause until its button; the name field then
    // takes the keyboard back with a click.
    void CreatePlayer(const std::string& utf8) {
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
    // Pixels of `now` outside the pop-up's picture (and off the letterbox) that are
    // not `beneath` at half brightness, give or take the scaling's rounding.
    // The mouse cursor is drawn into the frames where the mouse was: its box is left
    // out of both.
    int VeilMisses(const Headless::Frame& beneath, const Headless::Frame& now, Tamo::Rect picture,
                   std::vector<Tamo::Point> cursors) {
        if (beneath.width != now.width || beneath.height != now.height || now.pixels.empty())
            return -1;
        Tamo::Rect inside = FrameRect(now, picture);
        Tamo::Rect area = FrameRect(now, Tamo::Rect(0, 0, app->width, app->height));
        std::vector<Tamo::Rect> cursorBoxes;
        for (Tamo::Point at : cursors)
            cursorBoxes.push_back(FrameRect(now, Tamo::Rect(at.x - 4, at.y - 4, 44, 44)));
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
    void VeilHolds(std::shared_ptr<Kept> beneath, std::function<Tamo::Rect()> picture,
                   const std::string& when) {
        Wait(12);
        Check([this, beneath, picture, when] {
            const int misses = VeilMisses(beneath->frame, Headless::LastFrame(), picture(),
                                          {beneath->mouse, Mouse()});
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
    Tamo::Widget* TitleButton(int id) {
        return app->GetTitleScreen() ? app->GetTitleScreen()->GetButton(id) : nullptr;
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

    TamoTest::TempHome home;
    std::string review;
    std::unique_ptr<WalkApp> app;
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
    CreatePlayer("Zoë");
    Check([this, zoe] {
        ASSERT_NE(gCurrentProfile, nullptr);
        EXPECT_EQ(gCurrentProfile->GetName(), zoe);
        EXPECT_EQ(gCurrentProfile->GetId(), 0);
        HovProfile reloaded(app.get(), 0);
        ASSERT_TRUE(app->LoadProfile(&reloaded));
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
    Then([this] {
        Tamo::Widget* keep = app->GetDeleteScreen()->GetButton(1);
        Tamo::Point at = keep->GetScreenPosition();
        int x = at.x + keep->width / 2, y = at.y + keep->height / 2;
        ToClient(x, y);
        Headless::InjectMouseMove(x, y);
        return true;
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
    VeilHolds(title, profilesPicture, "a profile deleted");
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
    // The options' tip first, its pause on top of the screen's.
    Check([] { EXPECT_EQ(PauseCounter, 2); });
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
    Then([this] {
        int x = 300, y = 190;
        ToClient(x, y);
        Headless::InjectMouseMove(x, y);
        return true;
    });
    Wait(2);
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
            EXPECT_EQ(app->GetOptionsScreen()->GetToolTipText(), FormatText(503));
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
    Click(
        [options]() -> Tamo::Widget* {
            return options() ? options()->GetSlider(HovOptionsScreen::kSpeedSlider) : nullptr;
        },
        1, 360, 5);
    Click([options]() -> Tamo::Widget* {
        return options() ? options()->GetBox(HovOptionsScreen::kWindowedBox) : nullptr;
    });
    Click([options]() -> Tamo::Widget* { return options() ? options()->GetButton(0) : nullptr; });
    Until([this] { return app->GetOptionsScreen() == nullptr; });
    Check([this] {
        EXPECT_FALSE(app->FullScreen());
        HovProfile reloaded(app.get(), gCurrentProfile->GetId());
        ASSERT_TRUE(app->LoadProfile(&reloaded));
        EXPECT_TRUE(reloaded.IsWindowed());
        EXPECT_GT(reloaded.GetSpeed(), 0.9f);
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

    // ---- A game: the in-game menu and the quit question over the card table ----
    Then([this] { return app->StartGame(HovLevel::GetLevel(0)); });
    Until([this] { return app->GetBoard() != nullptr; });
    Check([this] {
        EXPECT_EQ(app->GetTitleScreen(), nullptr);
        EXPECT_EQ(PauseCounter, 0);
    });
    // The card table's menu button opens it (its issue builds the button).
    auto openMenu = [this] {
        Then([this] {
            app->ShowMenuScreen(true);
            return true;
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
    openMenu();
    Check([] { EXPECT_EQ(PauseCounter, 1); });
    Frame("menu");
    // Options from the menu: the pause never drops between the two.
    Click(menuButton(2));
    Until([this] { return app->GetOptionsScreen() != nullptr; });
    Check([this] {
        EXPECT_EQ(app->GetMenuScreen(), nullptr);
        EXPECT_EQ(PauseCounter, 1);
    });
    Click([options]() -> Tamo::Widget* { return options() ? options()->GetButton(1) : nullptr; });
    Until([this] { return app->GetOptionsScreen() == nullptr; });
    Check([] { EXPECT_EQ(PauseCounter, 0); });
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

// The end of a game as the table will hand it over: the places revealed last to
// first under the results, the burst, then one announcement per pending award and
// the title with the levels. Until the card game is built the walk plays the
// table's part: four seats, their places and the records it counted.
TEST_F(ScreenWalk, TheEndOfAGameShowsResultsThenEachAnnouncement) {
    auto seats = std::make_shared<std::vector<std::unique_ptr<HovPlayer>>>();
    Until([this] { return app->GetTitleScreen() != nullptr && app->GetPlayerScreen() != nullptr; });
    CreatePlayer("Fern");
    Then([this] { return app->StartGame(HovLevel::GetLevel(0)); });
    Until([this] { return app->GetBoard() != nullptr; });
    Then([this, seats] {
        HovBoard* board = app->GetBoard();
        const char* names[] = {"Fern", "Ash", "Bea", "Cy"};
        for (int i = 0; i < 4; ++i) {
            seats->push_back(
                std::make_unique<HovPlayer>(i, i == 0 ? HovPlayer::kHumanKind : 0, names[i]));
            board->players[i] = seats->back().get();
        }
        // Fern wins with 61 before Ash 48, Bea 35, Cy 20; a new best score and a star.
        const int scores[] = {61, 48, 35, 20};
        for (int i = 0; i < 4; ++i)
            (*seats)[i]->Score = scores[i];
        board->EndTimer = 360;
        board->humanWon = true;
        board->RecordScore = -1;
        // The margin record stands: no widest-win announcement.
        board->RecordMargin = 0;
        board->ProgressGained = 1;
        board->StartProgress = 0;
        board->LevelCapacity = 3;
        board->PendingAwards = 2;
        gCurrentProfile->SetBestScore(0, 61);
        gCurrentProfile->SetLevelFlags(0, 1 | 4);
        return app->ShowResultsScreen(true);
    });
    Frame("results-counting");
    // The places, last to first, one every 75 updates.
    for (int place = 3; place >= 0; --place) {
        Then([this, place] {
            HovBoard* board = app->GetBoard();
            board->PlaceSeats[place] = place;
            board->PlaceScores[place] = board->GetPlayer(place)->GetScore();
            board->EndTimer -= 75;
            return true;
        });
        Wait(75);
    }
    Frame("results-burst");
    Check([this] {
        EXPECT_FALSE(app->GetResultsScreen()->Effects.empty());
        EXPECT_TRUE(app->GetResultsScreen()->button->disabled);
    });
    Until([this] { return !app->GetResultsScreen()->button->disabled; });
    Frame("results");
    Click([this]() -> Tamo::Widget* {
        return app->GetResultsScreen() ? app->GetResultsScreen()->button : nullptr;
    });
    for (int award = 1; award <= 2; ++award) {
        Until([this] { return app->GetNewAwardScreen() != nullptr; });
        Wait(20);
        Frame("award-" + std::to_string(award));
        Check([this, award] {
            HovNewAwardScreen* screen = app->GetNewAwardScreen();
            EXPECT_EQ(screen->Title,
                      award == 1
                          ? FormatText(323, 1, HovLevel::GetLevel(0)->GetName())
                          : FormatText(333, GetString(243), 1, HovLevel::GetLevel(0)->GetName()));
        });
        Click([this]() -> Tamo::Widget* {
            HovNewAwardScreen* screen = app->GetNewAwardScreen();
            return screen != nullptr && !screen->button->disabled ? screen->button : nullptr;
        });
    }
    Until([this] { return app->GetNewAwardScreen() == nullptr; });
    Check([this] { EXPECT_EQ(app->GetResultsScreen(), nullptr); });
    BackOnTheTitleWithTheLevels();
    QuitAndRun();
}

}  // namespace
