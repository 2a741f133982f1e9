#pragma once
// The walk runner: the real game started as main starts it, on the headless window
// layer, the virtual clock and null audio in a temporary home, driven one update at
// a time by a queue of steps. Every click is mapped to client coordinates through
// the manager's mouse mapping and confirmed with FindWidgetAt first; an error box
// fails the run. The screen walk, the self-play and the acceptance run share it.
// Users define TAMO_GAME_DIR and TAMO_REVIEW_DIR, and TAMO_WADPACK for the program
// folders with a repacked data archive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/util/Rect.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/HovGameApp.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovNewAwardScreen.h"
#include "game/screens/HovResultsScreen.h"
#include "game/screens/HovTitleScreen.h"
#include "game/screens/HovTutorial.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/Module.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/game/app/RecordingMusic.h"
#include "tests/support/TempHome.h"

namespace TamoTest {

namespace WalkFs = std::filesystem;
namespace WalkHeadless = Platform::Window::Headless;

// What the runner does with the mouse and the keyboard, in client coordinates. The
// headless window layer's injection is the default; a run on a real window system
// gives its own (a tool that moves the pointer and presses its buttons).
class WalkInput {
public:
    virtual ~WalkInput() = default;
    virtual void MoveTo(int clientX, int clientY) = 0;
    // Button 0 is the left one; `clicks` counts a double click as 2.
    virtual void Button(int button, bool down, int clicks) = 0;
    virtual void Text(const std::string& utf8) = 0;
    virtual void Key(uint32_t key, bool down, bool shift, bool ctrl, bool alt) = 0;
};

class HeadlessWalkInput : public WalkInput {
public:
    void MoveTo(int clientX, int clientY) override {
        WalkHeadless::InjectMouseMove(clientX, clientY);
    }
    void Button(int button, bool down, int clicks) override {
        WalkHeadless::InjectMouseButton(button, down, clicks);
    }
    void Text(const std::string& utf8) override { WalkHeadless::InjectText(utf8); }
    void Key(uint32_t key, bool down, bool shift, bool ctrl, bool alt) override {
        WalkHeadless::InjectKey(key, down, shift, ctrl, alt);
    }
};

// One step of the walk: true when it is done and the next may start.
using Step = std::function<bool()>;

class WalkApp : public HovGameApp {
public:
    void ShowErrorBox(const std::string& text) override {
        if (!expectBoxes)
            ADD_FAILURE() << "error box: " << text;
        boxes.push_back(text);
        // The box the player would see: the failure walks read it on the window layer.
        if (expectBoxes)
            HovGameApp::ShowErrorBox(text);
    }
    // The pause count right after each show and hide of the menu and the options, for
    // the walk from one to the other (the count inside the menu's click).
    void ShowOptionsScreen(bool show) override {
        HovGameApp::ShowOptionsScreen(show);
        if (tracePauses)
            pauses.push_back(PauseCounter);
    }
    void ShowMenuScreen(bool show) override {
        HovGameApp::ShowMenuScreen(show);
        if (tracePauses)
            pauses.push_back(PauseCounter);
    }
    bool ChangeToWorkingFolder(const std::string&) override {
        return chdir(programFolder.c_str()) == 0;
    }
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
    // One update in `drawEvery` is drawn, the others pass their draw over: a stretch
    // no frame is looked at in (the seats playing a game out) need not pay for a
    // frame of each update. What changed meanwhile stays marked, so the next draw
    // shows all of it; the timing is the same, since a passed-over draw is followed
    // by the same sleep as a drawn one.
    bool RedrawIfDue() override {
        if (drawEvery > 1 && updateCount - lastDrawn < drawEvery) {
            PassOverRedraw();
            return false;
        }
        lastDrawn = updateCount;
        return HovGameApp::RedrawIfDue();
    }

    Tamo::WidgetManager* Manager() const { return widgetManager.get(); }
    bool FullScreen() const { return WalkHeadless::GetWindowState(mainWindow).fullScreen; }

    std::deque<Step> steps;
    std::vector<std::string> boxes;
    // The build's, or a copy of it with a repacked data archive.
    std::string programFolder = TAMO_GAME_DIR;
    // A walk that expects error boxes checks them itself.
    bool expectBoxes = false;
    bool tracePauses = false;
    std::vector<int> pauses;
    bool finished = false;
    int stepUpdates = 0;
    // Updates one step may take; a user whose step runs whole games keeps its own.
    int stepLimit = 30000;
    int drawEvery = 1;
    int lastDrawn = 0;

private:
    void Walk() {
        if (steps.empty()) {
            finished = true;
            return;
        }
        // A step that waits for ever fails the walk rather than the clock. Generous: the
        // loading thread runs in real time while the virtual clock races.
        if (++stepUpdates > stepLimit) {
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

// The fixture that runs an app through its steps. A user that needs its own app
// (overrides of the game's virtuals) answers it from MakeApp.
class WalkRunner : public ::testing::Test {
protected:
    virtual std::unique_ptr<WalkApp> MakeApp() { return std::make_unique<WalkApp>(); }
    void SetUp() override {
        setenv("TAMO_AUDIO", "null", 1);
        setenv("TAMO_WINDOW", "headless", 1);
        setenv("TAMO_CLOCK", "virtual", 1);
        Platform::Clock::SetVirtual(true);
        Platform::Clock::SetMainThread();
        Platform::SetDebugOutputSilenced(true);
        Platform::SetProgramFolderForTesting(TAMO_GAME_DIR);
        ASSERT_TRUE(Platform::Window::Initialize(Platform::Window::Backend::Headless));
        review = std::string(TAMO_REVIEW_DIR) + "/" + reviewName;
        WalkFs::create_directories(review);
        // Each walk starts from an empty text table, as the program does.
        HovText::ClearTexts();
        app = MakeApp();
        // A run that last ended in a window: the walk starts windowed.
        ASSERT_TRUE(app->WriteRegistryInt("ScreenMode", 0));
    }
    void TearDown() override {
        app.reset();
        Platform::Window::Shutdown();
        // Every text the walk formatted was given the kinds its signature names.
        EXPECT_EQ(TextsCalledWithOtherKinds(), std::vector<int>{});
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
            // Walks running side by side write some frames of the same name: each
            // writes its own file and puts it in place whole.
            const std::string path = review + "/" + name + ".png";
            const std::string own = path + "." + std::to_string(getpid());
            EXPECT_TRUE(WalkHeadless::WriteLastFrame(own)) << name;
            std::error_code error;
            WalkFs::rename(own, path, error);
            EXPECT_FALSE(error) << name << ": " << error.message();
            return true;
        });
    }
    // The mouse onto a drawing-area point, through the manager's mapping.
    void MoveTo(std::function<Tamo::Point()> point) {
        Then([this, point] {
            Tamo::Point at = point();
            ToClient(at.x, at.y);
            input->MoveTo(at.x, at.y);
            return true;
        });
        Wait(2);
    }
    // The left button down or up, with its click count; then two updates unless the
    // press ends the program.
    void Button(bool down, int clicks = 1, bool settle = true) {
        Then([this, down, clicks] {
            input->Button(0, down, clicks);
            return true;
        });
        if (settle)
            Wait(2);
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
            Tamo::Widget* found = WidgetAtClient(cx, cy);
            EXPECT_EQ(found, widget) << "no way to click the target at " << x << "," << y;
            if (found != widget) {
                app->finished = true;
                app->Shutdown();
                return true;
            }
            input->MoveTo(cx, cy);
            return true;
        });
        Wait(2);
        for (int click = 1; click <= clicks; ++click) {
            Button(true, click);
            Button(false, click, settle || click < clicks);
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
    // The widget the manager finds under a client point, as a press there would.
    Tamo::Widget* WidgetAtClient(int clientX, int clientY) const {
        int mx = clientX, my = clientY, lx = 0, ly = 0;
        app->Manager()->MapMousePosition(mx, my);
        return app->Manager()->FindWidgetAt(mx, my, lx, ly);
    }
    // A point of the widget that the manager resolves to it, in client coordinates:
    // of `area` (widget coordinates) when it has a size, else of the widget's mouse
    // rectangle; its centre, else the first found on a grid of 4, then of 1 pixel.
    // False when there is none.
    bool ClientPointOf(Tamo::Widget* widget, Tamo::Rect area, int& cx, int& cy) const {
        Tamo::Rect r;
        if (area.width > 0 && area.height > 0) {
            const Tamo::Point at = widget->GetScreenPosition();
            r = Tamo::Rect(at.x + area.x, at.y + area.y, area.width, area.height);
        } else {
            if (widget->Parent() == nullptr)
                return false;
            const Tamo::Point at = widget->Parent()->GetScreenPosition();
            const Tamo::Rect m = widget->GetMouseRect();
            r = Tamo::Rect(at.x + m.x, at.y + m.y, m.width, m.height);
        }
        auto hits = [&](int x, int y) {
            cx = x;
            cy = y;
            ToClient(cx, cy);
            return WidgetAtClient(cx, cy) == widget;
        };
        if (r.width <= 0 || r.height <= 0)
            return false;
        if (hits(r.x + r.width / 2, r.y + r.height / 2))
            return true;
        for (int step : {4, 1}) {
            for (int y = r.y; y < r.y + r.height; y += step) {
                for (int x = r.x; x < r.x + r.width; x += step) {
                    if (hits(x, y))
                        return true;
                }
            }
        }
        return false;
    }
    void Type(const std::string& utf8) {
        Then([this, utf8] {
            input->Text(utf8);
            return true;
        });
        Wait(3);
    }
    void Key(uint32_t key, bool alt) {
        Then([this, key, alt] {
            input->Key(key, true, false, false, alt);
            return true;
        });
        Wait(2);
        Then([this, key, alt] {
            input->Key(key, false, false, false, alt);
            return true;
        });
        Wait(5);
    }
    // Clicks the widget `find` answers at the time, when it answers one (confirmed
    // under the mouse first); nothing when it answers null.
    void ClickIfAny(std::function<Tamo::Widget*()> find) {
        auto button = std::make_shared<Tamo::Widget*>(nullptr);
        Then([this, button, find] {
            *button = find();
            if (*button == nullptr)
                return true;
            Tamo::Point at = (*button)->GetScreenPosition();
            int x = at.x + (*button)->width / 2, y = at.y + (*button)->height / 2;
            ToClient(x, y);
            EXPECT_EQ(WidgetAtClient(x, y), *button);
            input->MoveTo(x, y);
            return true;
        });
        for (bool down : {true, false}) {
            Wait(2);
            Then([this, button, down] {
                if (*button != nullptr)
                    input->Button(0, down, 1);
                return true;
            });
        }
        Wait(3);
    }
    // The shown tip's button, when a tip is up (on either overlay): the tip goes and
    // takes its pause with it. Nothing when no tip shows.
    void DismissTip() {
        Wait(3);
        ClickIfAny([this] { return ShownTipButton(); });
    }
    // The button of the tip shown on either overlay; null when no tip shows.
    Tamo::Widget* ShownTipButton() const {
        for (HovTutorial* tips : {app->GetGameTutorial(), app->GetTipOverlay()})
            if (tips != nullptr && tips->CurrentTip != nullptr)
                return tips->buttons[0];
        return nullptr;
    }
    Tamo::Widget* TitleButton(int id) const {
        return app->GetTitleScreen() ? app->GetTitleScreen()->GetButton(id) : nullptr;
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
    // The slider's thumb taken by the mouse and dragged past the right end, still
    // held there: the caller releases it (Button(false)).
    void DragThumbPastTheEnd(std::function<Tamo::Slider*()> slider) {
        MoveTo([slider] {
            Tamo::Slider* s = slider();
            const int thumb = s->thumbImage->Width();
            Tamo::Point at = s->GetScreenPosition();
            return Tamo::Point(at.x + static_cast<int>(s->value * (s->width - thumb)) + thumb / 2,
                               at.y + s->height / 2);
        });
        Button(true);
        MoveTo([slider] {
            Tamo::Point at = slider()->GetScreenPosition();
            return Tamo::Point(at.x + slider()->width + 60, at.y + slider()->height / 2);
        });
    }
    // Each pending award announced in turn, each left by its button; the last one
    // leaves for the title. `pending`: the count the board held. `shown` adds its
    // steps once an announcement could be up, before its button is clicked.
    void EveryAnnouncement(std::shared_ptr<int> pending, std::function<void(int)> shown = nullptr) {
        auto award = std::make_shared<int>(0);
        // The table counts at most seven announcements.
        for (int i = 0; i < 8; ++i) {
            Until([this] {
                HovNewAwardScreen* screen = app->GetNewAwardScreen();
                if (screen == nullptr)
                    return app->GetResultsScreen() == nullptr;
                return !screen->button->disabled;
            });
            if (shown)
                shown(i);
            ClickIfAny([this, award]() -> Tamo::Widget* {
                HovNewAwardScreen* screen = app->GetNewAwardScreen();
                if (screen == nullptr)
                    return nullptr;
                ++*award;
                return screen->button;
            });
        }
        Until([this] { return app->GetNewAwardScreen() == nullptr; });
        Check([this, pending, award] {
            EXPECT_EQ(app->GetResultsScreen(), nullptr);
            // -1: the count is made with the records, after the walk could read it.
            if (*pending >= 0) {
                EXPECT_EQ(*award, *pending);
            }
        });
    }
#ifdef TAMO_WADPACK
    // A program folder like the build's whose data archive lacks the entries named
    // (as the archive names them, "menus\\quit.png"); the walk then runs from it.
    // `replaced`: entries whose contents the copy holds instead of the build's.
    void UseProgramFolderWithout(
        const std::vector<std::string>& entries,
        const std::vector<std::pair<std::string, std::string>>& replaced = {}) {
        const WalkFs::path folder = home.Path("program");
        const WalkFs::path files = home.Path("data-files");
        WalkFs::create_directories(folder);
        for (const auto& entry : WalkFs::directory_iterator(TAMO_GAME_DIR))
            if (entry.path().filename() != "data.wad")
                WalkFs::create_symlink(entry.path(), folder / entry.path().filename());
        const std::string wadpack = TAMO_WADPACK;
        ASSERT_EQ(std::system((wadpack + " extract '" TAMO_GAME_DIR "/data.wad' '" +
                               files.string() + "' >/dev/null")
                                  .c_str()),
                  0);
        for (std::string name : entries) {
            std::replace(name.begin(), name.end(), '\\', '/');
            ASSERT_TRUE(WalkFs::remove(files / name)) << name;
        }
        for (auto [name, contents] : replaced) {
            std::replace(name.begin(), name.end(), '\\', '/');
            ASSERT_TRUE(WalkFs::exists(files / name)) << name;
            std::FILE* file = std::fopen((files / name).c_str(), "wb");
            ASSERT_NE(file, nullptr) << name;
            std::fwrite(contents.data(), 1, contents.size(), file);
            std::fclose(file);
        }
        ASSERT_EQ(std::system((wadpack + " pack '" + (folder / "data.wad").string() + "' --root '" +
                               files.string() + "' '" + files.string() + "' >/dev/null")
                                  .c_str()),
                  0);
        app->programFolder = folder.string();
    }
#endif

    TamoTest::TempHome home;
    std::string review;
    // The review folder's name under TAMO_REVIEW_DIR; set before SetUp.
    std::string reviewName = "walk";
    std::unique_ptr<WalkApp> app;
    std::shared_ptr<WalkInput> input = std::make_shared<HeadlessWalkInput>();
};

}  // namespace TamoTest
