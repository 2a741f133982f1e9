// The acceptance walk: the real game on the walk runner (HovWalkRunner.h), but on the
// SDL backend and the real clock under an X server, started as main starts it from
// the program folder in a fresh home. Every click and keystroke goes through the X
// server with xdotool, at the point the manager resolves to its target: the first
// tip, a new player, the options (speed to the fastest), level 1, the whole game by
// mouse, the results and every announcement, then the title's quit. A screenshot of
// the X screen (`import -window root`) is kept of each screen. Run by
// hov_acceptance_xvfb.sh, which starts the server and exports DISPLAY.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/HovGameApp.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovProfile.h"
#include "game/screens/HovLevelsScreen.h"
#include "game/screens/HovNewAwardScreen.h"
#include "game/screens/HovOptionsScreen.h"
#include "game/screens/HovPlayerScreen.h"
#include "game/screens/HovResultsScreen.h"
#include "game/screens/HovTitleScreen.h"
#include "game/screens/HovTutorial.h"
#include "platform/system/Clock.h"
#include "platform/system/Module.h"
#include "platform/window/Window.h"
#include "tests/game/logic/ScriptedHuman.h"
#include "tests/integration/HovWalkRunner.h"
#include "tests/integration/XdoInput.h"

namespace {

namespace fs = std::filesystem;
namespace Win = Platform::Window;
using TamoTest::ToolRun;
using TamoTest::WalkApp;
namespace Xdo = TamoTest::Xdo;

// The runner's input as xdotool gives it. Each action is one run; the next starts
// only once the program has seen the last one arrive (the pointer where it was
// sent, a button held or let go), so the walk's steps see what a player's hand
// did. The walk holds its steps while an action is on its way (Busy).
class XdoWalkInput : public TamoTest::WalkInput {
public:
    explicit XdoWalkInput(WalkApp& app) : app(app) {}

    void MoveTo(int clientX, int clientY) override {
        const Win::IntPoint root = Win::ClientToScreen(app.mainWindow, {clientX, clientY});
        int x = clientX, y = clientY;
        app.Manager()->MapMousePosition(x, y);
        Action move{Xdo::MoveTo(root.x, root.y),
                    "the pointer to " + std::to_string(x) + "," + std::to_string(y)};
        move.seen = [this, x, y] {
            return app.Manager()->mouseX == x && app.Manager()->mouseY == y;
        };
        Queue(std::move(move));
    }
    void Button(int button, bool down, int /*clicks: the server counts them*/) override {
        using namespace Platform::Window;
        Action press{Xdo::Button(button, down), down ? "a press" : "a release"};
        press.messages =
            button == 1 ? down ? std::vector<uint32_t>{WM_RBUTTONDOWN, WM_RBUTTONDBLCLK}
                               : std::vector<uint32_t>{WM_RBUTTONUP}
            : button == 2
                ? down ? std::vector<uint32_t>{WM_MBUTTONDOWN} : std::vector<uint32_t>{WM_MBUTTONUP}
            : down ? std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}
                   : std::vector<uint32_t>{WM_LBUTTONUP};
        Queue(std::move(press));
    }
    void Text(const std::string& utf8) override {
        Action typing{Xdo::Type(utf8), "typing \"" + utf8 + "\""};
        typing.messages = {Platform::Window::WM_CHAR};
        // One character a code point: the bytes that do not continue one.
        typing.count = 0;
        for (unsigned char byte : utf8)
            typing.count += (byte & 0xC0) != 0x80;
        Queue(std::move(typing));
    }
    void Key(uint32_t key, bool down, bool shift, bool ctrl, bool alt) override {
        using namespace Platform::Window;
        Action press{Xdo::Key(key, down, shift, ctrl, alt), "key " + Xdo::KeyName(key)};
        EXPECT_FALSE(press.arguments.empty()) << "no X name for key " << key;
        if (press.arguments.empty())
            return;
        press.messages = down ? std::vector<uint32_t>{WM_KEYDOWN, WM_SYSKEYDOWN}
                              : std::vector<uint32_t>{WM_KEYUP, WM_SYSKEYUP};
        Queue(std::move(press));
    }

    // Once an update: polls the run under way, starts the next one. A window without
    // the keyboard (the mode switch makes it anew) is focused first.
    void Pump() {
        if (failed)
            return;
        if (!run.Idle()) {
            if (++updates > kRunUpdates)
                GiveUp("xdotool did not end: " + run.LastCommand());
            return;
        }
        if (current) {
            if (!run.Succeeded())
                return GiveUp(run.LastCommand() + " failed");
            if (!current->Seen()) {
                if (++updates > kArrivalUpdates)
                    GiveUp(current->what + " did not reach the program (" + run.LastCommand() +
                           ")");
                return;
            }
            current.reset();
            // The program hands the message on at its next update.
            settle = 2;
        }
        if (settle > 0) {
            --settle;
            return;
        }
        if (focusRest > 0)
            --focusRest;
        if (Win::IsVisible(app.mainWindow) && !Win::HasFocus(app.mainWindow) && focusRest == 0) {
            // Asked again after a while, should the window be made anew meanwhile.
            focusRest = 100;
            if (const uint64_t id = Win::NativeWindowId(app.mainWindow); id != 0) {
                Action focus{Xdo::Focus(id), "the keyboard focus"};
                focus.seen = [this] { return Win::HasFocus(app.mainWindow); };
                focus.again = true;
                actions.push_front(std::move(focus));
            }
        }
        if (actions.empty())
            return;
        current = std::move(actions.front());
        actions.pop_front();
        current->Begin();
        updates = 0;
        run.Start("xdotool", current->arguments);
    }
    bool Busy() const { return current.has_value() || !actions.empty() || settle > 0; }
    bool Failed() const { return failed; }

private:
    struct Action {
        Action(std::vector<std::string> arguments, std::string what)
            : arguments(std::move(arguments)), what(std::move(what)) {}
        std::vector<std::string> arguments;
        std::string what;
        // Seen once `count` more messages of these kinds have reached the window
        // procedure since the run began, and `seen` (when given) holds.
        std::vector<uint32_t> messages;
        int count = 1;
        std::function<bool()> seen;
        // Asked again later rather than failing the walk: the focus, which a window
        // being made anew may refuse.
        bool again = false;
        uint64_t before = 0;

        uint64_t Handed() const {
            uint64_t sum = 0;
            for (uint32_t message : messages)
                sum += Win::HandedOnCount(message);
            return sum;
        }
        void Begin() { before = Handed(); }
        bool Seen() const {
            return Handed() - before >= static_cast<uint64_t>(messages.empty() ? 0 : count) &&
                   (!seen || seen());
        }
    };
    // A run takes milliseconds; the program reads its event within a few updates.
    // Generous, for a loaded machine.
    static constexpr int kRunUpdates = 1000;
    static constexpr int kArrivalUpdates = 1000;

    void Queue(Action action) { actions.push_back(std::move(action)); }
    // The action under way came to nothing: dropped when it may be asked again,
    // else the walk fails.
    void GiveUp(const std::string& why) {
        if (!current->again)
            return Fail(why);
        run.Stop();
        current.reset();
    }
    void Fail(const std::string& why) {
        ADD_FAILURE() << why;
        failed = true;
        run.Stop();
        actions.clear();
        current.reset();
    }

    WalkApp& app;
    ToolRun run;
    std::deque<Action> actions;
    std::optional<Action> current;
    int updates = 0;
    int settle = 0;
    int focusRest = 0;
    bool failed = false;
};

// The game as main runs it, with the walk's steps between updates, held while an
// action is on its way.
class AcceptanceApp : public WalkApp {
public:
    bool UpdateIfReady() override {
        if (input == nullptr || !input->Busy()) {
            const bool updated = WalkApp::UpdateIfReady();
            if (updated && input != nullptr)
                input->Pump();
            return updated;
        }
        const bool updated = HovGameApp::UpdateIfReady();
        if (updated) {
            input->Pump();
            if (input->Failed() && !finished) {
                finished = true;
                Shutdown();
            }
        }
        return updated;
    }
    // The game's own music, as main has it (the script picks SDL's dummy driver).
    std::unique_ptr<Tamo::MusicInterface> CreateMusicInterface(Win::WindowHandle window) override {
        return HovGameApp::CreateMusicInterface(window);
    }

    std::shared_ptr<XdoWalkInput> input;
};

class AcceptanceWalk : public TamoTest::WalkRunner {
protected:
    std::unique_ptr<WalkApp> MakeApp() override { return std::make_unique<AcceptanceApp>(); }
    void SetUp() override {
        // As a desktop starts the program: SDL's window system and the real clock; the
        // sound on whatever SDL_AUDIODRIVER names.
        for (const char* name : {"TAMO_AUDIO", "TAMO_WINDOW", "TAMO_CLOCK"})
            unsetenv(name);
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X server (DISPLAY is unset)";
        Platform::Clock::SetVirtual(false);
        Platform::Clock::SetMainThread();
        Platform::SetProgramFolderForTesting(TAMO_GAME_DIR);
        ASSERT_TRUE(Win::Initialize(Win::Backend::Sdl)) << Win::LastStartFailureText();
        // The script names the folder it keeps; run by hand, the build's.
        const char* shots = std::getenv("HOV_ACCEPTANCE_SHOTS");
        review = shots != nullptr ? shots : std::string(TAMO_REVIEW_DIR) + "/acceptance";
        fs::create_directories(review);
        HovText::ClearTexts();
        app = MakeApp();
        auto* acceptance = static_cast<AcceptanceApp*>(app.get());
        acceptance->input = std::make_shared<XdoWalkInput>(*app);
        input = acceptance->input;
    }

    // A screenshot of the whole X screen, once the draws have caught up; only when
    // `when` holds then, if given.
    void Shot(const std::string& name, std::function<bool()> when = nullptr) {
        Wait(40);
        auto shooter = std::make_shared<ToolRun>();
        auto started = std::make_shared<bool>(false);
        const std::string path = review + "/walk-" + name + ".png";
        Then([shooter, started, path, name, when] {
            if (!*started) {
                if (when && !when())
                    return true;
                *started = true;
                shooter->Start("import", {"-window", "root", path});
            }
            if (!shooter->Idle())
                return false;
            EXPECT_TRUE(shooter->Succeeded()) << "no screenshot of " << name;
            return true;
        });
    }
    // Clicks, one after another, what the self-play's chooser picks (a shown tip's
    // button first), at a point the manager resolves to it, until `done` holds. A
    // target without such a point is passed over.
    void PlayByMouse(std::shared_ptr<TamoTest::ScriptedHuman> human, std::function<bool()> done) {
        auto stage = std::make_shared<int>(0);
        Then([this, human, done, stage] {
            switch (*stage) {
                case 1:
                    input->Button(0, true, 1);
                    *stage = 2;
                    return false;
                case 2:
                    input->Button(0, false, 1);
                    *stage = 0;
                    return false;
                default:
                    break;
            }
            if (done())
                return true;
            HovBoard* board = app->GetBoard();
            TamoTest::ChooserTarget target;
            int x = 0, y = 0;
            if (board == nullptr || !human->Choose(*board, target, ShownTipButton()) ||
                !ClientPointOf(target.widget, target.area, x, y))
                return false;
            human->Pressed(target);
            input->MoveTo(x, y);
            *stage = 1;
            return false;
        });
    }

    // The table watched while the human plays: a screenshot every `every` updates
    // (100 a second), a line of the hands and the draw pile with each, and the
    // longest each seat's hand sat empty while the pile still held cards.
    struct TableWatch {
        explicit TableWatch(int every) : every(every) {}
        int every;
        int from = -1;
        int nextShot = 0;
        int emptySince[HovBoard::kSeatCount];
        int longestEmpty[HovBoard::kSeatCount] = {};
        ToolRun shooter;
    };
    void Watch(TableWatch& watch) {
        HovBoard* board = app->GetBoard();
        if (board == nullptr || app->GetResultsScreen() != nullptr)
            return;
        const int now = app->Manager()->updateCount;
        if (watch.from < 0) {
            watch.from = now;
            watch.nextShot = now + watch.every;
            std::fill(std::begin(watch.emptySince), std::end(watch.emptySince), -1);
        }
        const int pile = board->GetDrawPileCount();
        std::string hands;
        for (int seat = 0; seat < HovBoard::kSeatCount; ++seat) {
            const HovPlayer* player = board->GetPlayer(seat);
            if (player == nullptr)
                continue;
            const int hand = player->GetHandCount();
            hands += " " + std::to_string(hand) + (player->IsHuman() ? "*" : "");
            int& since = watch.emptySince[seat];
            if (hand == 0 && pile > 0) {
                if (since < 0)
                    since = now;
                watch.longestEmpty[seat] = std::max(watch.longestEmpty[seat], now - since);
            } else {
                since = -1;
            }
        }
        if (now < watch.nextShot || !watch.shooter.Idle())
            return;
        const int seconds = (now - watch.from) / 100;
        char name[32];
        std::snprintf(name, sizeof name, "table-%03ds", seconds);
        watch.shooter.Start("import", {"-window", "root", review + "/walk-" + name + ".png"});
        std::printf("[ watch    ] %3d s: hands%s (* the human's), pile %d\n", seconds,
                    hands.c_str(), pile);
        std::fflush(stdout);
        watch.nextShot += watch.every;
    }

    // The walk from the first start to the title's quit, through a whole game of the
    // level of index `level` by mouse. A level past the first is opened on the new
    // player's profile before Play, its page turned to when it is not the first. With
    // `shotEvery` updates, the table is shot that often as well (table-<s>s), and
    // the human's hand and the draw pile are logged at each shot.
    void WholeGame(int level, int shotEvery) {
        // ---- The splash, then the player screen for a first player, its tip above ----
        Until([this] { return app->GetSplashScreen() != nullptr; });
        Shot("splash");
        Until([this] {
            return app->GetTitleScreen() != nullptr && app->GetPlayerScreen() != nullptr;
        });
        Shot("player-tip");
        DismissTip();
        Check([] { EXPECT_EQ(PauseCounter, 0); });
        Click([this]() -> Tamo::Widget* {
            return app->GetPlayerScreen() ? app->GetPlayerScreen()->GetNameField() : nullptr;
        });
        Type("Ash");
        Check([this] { EXPECT_FALSE(app->GetPlayerScreen()->GetOkButton()->disabled); });
        Shot("player");
        Click([this]() -> Tamo::Widget* {
            return app->GetPlayerScreen() ? app->GetPlayerScreen()->GetOkButton() : nullptr;
        });
        Until([this] { return app->GetPlayerScreen() == nullptr; });
        Check([] {
            ASSERT_NE(gCurrentProfile, nullptr);
            EXPECT_EQ(gCurrentProfile->GetName(), "Ash");
        });
        Shot("title");
        if (level > 0)
            Check([level] {
                // The stars of every level before it: the level opens, none after it.
                int progress = 0;
                for (int i = 0; i < level; ++i)
                    progress += HovLevel::GetLevel(i)->GetCapacity();
                gCurrentProfile->SetProgress(progress);
            });

        // ---- Options: the speed thumb dragged past the right end, then OK ----
        Click([this] { return TitleButton(3); });
        Until([this] { return app->GetOptionsScreen() != nullptr; });
        DismissTip();
        Shot("options");
        auto speed = [this]() -> Tamo::Slider* {
            HovOptionsScreen* options = app->GetOptionsScreen();
            return options ? options->GetSlider(HovOptionsScreen::kSpeedSlider) : nullptr;
        };
        DragThumbPastTheEnd(speed);
        Button(false);
        Check([speed] { EXPECT_EQ(speed()->value, 1.0); });
        Shot("options-fastest");
        Click([this]() -> Tamo::Widget* {
            return app->GetOptionsScreen() ? app->GetOptionsScreen()->GetButton(0) : nullptr;
        });
        Until([this] { return app->GetOptionsScreen() == nullptr; });
        Check([] { EXPECT_EQ(gGameSpeed, 1.0f); });

        // ---- Play: the levels with their tip, the level's page, its tab ----
        Click([this] { return TitleButton(1); });
        Until([this] { return app->GetLevelsScreen() != nullptr; });
        Shot("levels-tip");
        DismissTip();
        Shot("levels");
        if (level / HovLevelsScreen::kTabsPerPage != 0) {
            Click([this]() -> Tamo::Widget* {
                return app->GetLevelsScreen() ? app->GetLevelsScreen()->GetPageButton() : nullptr;
            });
            DismissTip();
            Check([this, level] {
                EXPECT_EQ(app->GetLevelsScreen()->GetPage(), level / HovLevelsScreen::kTabsPerPage);
                EXPECT_FALSE(HovLevel::GetLevel(level)->IsLocked());
            });
            Shot("levels-page");
        }
        Click([this, level]() -> Tamo::Widget* {
            return app->GetLevelsScreen() ? HovLevel::GetLevel(level) : nullptr;
        });
        Until([this] { return app->GetBoard() != nullptr; });
        Shot("table-tip");
        DismissTip();
        Shot("table");

        // ---- The whole game by mouse, a screenshot on the way ----
        auto human = std::make_shared<TamoTest::ScriptedHuman>(5);
        auto watch = shotEvery > 0 ? std::make_shared<TableWatch>(shotEvery) : nullptr;
        auto over = [this, watch] {
            if (watch != nullptr)
                Watch(*watch);
            return app->GetResultsScreen() != nullptr;
        };
        // Mid-game: 15 seconds in.
        auto from = std::make_shared<int>(-1);
        PlayByMouse(human, [this, over, from] {
            const int now = app->Manager()->updateCount;
            if (*from < 0)
                *from = now;
            return over() || now - *from >= 1500;
        });
        Shot("table-mid-game", [over] { return !over(); });
        PlayByMouse(human, over);
        // The human seat's part was played by mouse.
        Check([human] { EXPECT_GT(human->presses, 10); });
        if (watch != nullptr) {
            Until([watch] { return watch->shooter.Idle(); });
            Check([this, watch] {
                std::string longest;
                for (int seat = 0; seat < HovBoard::kSeatCount; ++seat) {
                    const HovPlayer* player = app->GetBoard()->GetPlayer(seat);
                    char line[48];
                    std::snprintf(line, sizeof line, " %.1f%s", watch->longestEmpty[seat] / 100.0,
                                  player != nullptr && player->IsHuman() ? "*" : "");
                    longest += line;
                }
                std::printf(
                    "[ watch    ] %d s of play; each hand sat empty with cards in the pile "
                    "for at most (s):%s\n",
                    (app->Manager()->updateCount - watch->from) / 100, longest.c_str());
                RecordProperty("longest_empty_hands_seconds", longest);
            });
        }

        // ---- The results, then each announcement by its button ----
        Until([this] {
            HovResultsScreen* results = app->GetResultsScreen();
            return results != nullptr && !results->button->disabled;
        });
        auto pending = std::make_shared<int>(0);
        Check([this, pending] {
            ASSERT_NE(app->GetBoard(), nullptr);
            *pending = app->GetBoard()->GetPendingAwardCount();
        });
        Shot("results");
        Click([this]() -> Tamo::Widget* {
            return app->GetResultsScreen() ? app->GetResultsScreen()->button : nullptr;
        });
        EveryAnnouncement(pending, [this](int i) {
            Shot("award-" + std::to_string(i + 1),
                 [this] { return app->GetNewAwardScreen() != nullptr; });
        });
        Until([this] { return app->GetLevelsScreen() != nullptr; });
        Check([this] {
            EXPECT_EQ(app->GetBoard(), nullptr);
            EXPECT_NE(app->GetTitleScreen(), nullptr);
        });

        // ---- The title again, under the levels; closed, then the title's quit ----
        DismissTip();
        Shot("title-levels");
        Click([this]() -> Tamo::Widget* {
            return app->GetLevelsScreen() ? app->GetLevelsScreen()->GetCloseButton() : nullptr;
        });
        Until([this] { return app->GetLevelsScreen() == nullptr; });
        Shot("title-again");
        QuitAndRun();
        // No exit code asked for: main returns 0.
        EXPECT_LE(Tamo::TamoAppBase::RequestedExitCode(), 0);
    }
};

TEST_F(AcceptanceWalk, AWholeGameByMouseAndKeyboardThroughTheXServer) {
    WholeGame(0, 0);
}

// A whole game of the level HOV_ACCEPTANCE_LEVEL names (1-10), the table shot every
// 10 seconds: for looking at a level as a player would. Skipped without it.
TEST_F(AcceptanceWalk, AWholeGameOfTheChosenLevelByMouse) {
    const char* chosen = std::getenv("HOV_ACCEPTANCE_LEVEL");
    if (chosen == nullptr || *chosen == '\0')
        GTEST_SKIP() << "HOV_ACCEPTANCE_LEVEL is unset";
    const int level = std::atoi(chosen);
    ASSERT_TRUE(level >= 1 && level <= HovLevel::kLevelCount) << "no level " << chosen;
    // A long level's game outlasts the runner's limit for one step.
    app->stepLimit = 120000;
    WholeGame(level - 1, 1000);
}

}  // namespace
