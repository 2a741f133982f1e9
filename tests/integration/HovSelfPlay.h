#pragma once
// The self-play: whole games of the real program on the walk runner, the human seat
// clicked through the window layer by the scripted chooser while the three computer
// seats play theirs, every update checked for lost or doubled cards, wrapped counters
// and stalls, every game's end checked against the saved records.
//
// SelfPlayRunner::PlayGames plays a list of games in one run of the program and
// answers one record per game; the seat-0 driver is a parameter, so a driver other
// than the clicking one (the computer's decisions for seat 0) plays the same list.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/util/Color.h"
#include "framework/util/RandomGenerator.h"
#include "framework/util/Rect.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardArray.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovCardProject.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovProfile.h"
#include "game/logic/HovScoreCard.h"
#include "game/screens/HovNewAwardScreen.h"
#include "game/screens/HovPlayerScreen.h"
#include "game/screens/HovResultsScreen.h"
#include "game/screens/HovTitleScreen.h"
#include "game/screens/HovTutorial.h"
#include "tests/game/logic/ScriptedHuman.h"
#include "tests/integration/FrameFloor.h"
#include "tests/integration/HovWalkRunner.h"

namespace TamoTest {

// One game of the self-play: the level (0..9 as the program numbers them), the
// level's progress before it, the opponents, the speed and the game's seed.
struct SelfPlayGame {
    int level = 0;
    int progress = 0;
    int opponentGroup = 1;
    float speed = 1.0f;
    uint32_t seed = 1;
};

// What one game came to, by seat (0 the human) and by place.
struct SelfPlayRecord {
    SelfPlayGame game;
    std::string levelName;
    bool finished = false;
    int scores[HovBoard::kSeatCount] = {};
    // The seat at each place, best first.
    int places[HovBoard::kSeatCount] = {-1, -1, -1, -1};
    int winner = -1;
    // The board's updates from its set-up to the end of the game.
    int updates = 0;
    int longestTurn = 0;
    // The most ScoreCandidate calls of all seats in one update.
    unsigned worstSearchStep = 0;
    int humanPresses = 0;
    int humanBonusPresses = 0;
    // Bench mode: the real time of each update in which a computer seat took its turn.
    std::vector<double> turnUpdateSeconds;
    // What went wrong, with the table's state; empty for a good game.
    std::string failure;
};

// How a list of games is played.
struct SelfPlayOptions {
    // Times the updates of the computer seats' turns.
    bool bench = false;
    // A failure ends the run and goes into the game's record, not into the test's
    // result (for the tests of the self-play's own checks).
    bool keepFailures = false;
    // Called at every update of a game, before its checks and after them.
    std::function<void(HovBoard&)> tamper;
    std::function<void(HovBoard&)> afterChecks;
};

// Who plays seat 0. The self-play calls GameStarting right after StartGame, then Step
// at every update while the board plays, with a shown tip's button when one is up
// (a driver that plays seat 0 without the mouse still answers the tip by its button).
class SelfPlayDriver {
public:
    virtual ~SelfPlayDriver() = default;
    virtual void GameStarting(HovBoard& board, const SelfPlayGame& game) = 0;
    // The target to click now, or false for none.
    virtual bool Step(HovBoard& board, Tamo::Widget* tipButton, ChooserTarget& target) = 0;
    virtual int Presses() const { return 0; }
    virtual int BonusPresses() const { return 0; }
};

// The scripted chooser, seeded per game from the game's seed.
class ClickingDriver : public SelfPlayDriver {
public:
    void GameStarting(HovBoard&, const SelfPlayGame& game) override {
        human = std::make_unique<ScriptedHuman>(game.seed * 2654435761u + 17);
    }
    bool Step(HovBoard& board, Tamo::Widget* tipButton, ChooserTarget& target) override {
        if (!human->Choose(board, target, tipButton))
            return false;
        human->Pressed(target);
        return true;
    }
    int Presses() const override { return human ? human->presses : 0; }
    int BonusPresses() const override { return human ? human->bonusPresses : 0; }

private:
    std::unique_ptr<ScriptedHuman> human;
};

// The program as the self-play runs it: real music on the null output (tracks end on
// the virtual clock), a frame drawn every `drawEvery` updates, every piece handed to
// deletion reported, and the real time of the updates the bench mode asks for.
class SelfPlayApp : public WalkApp {
public:
    std::unique_ptr<Tamo::MusicInterface> CreateMusicInterface(
        Platform::Window::WindowHandle window) override {
        return Tamo::TamoAppBase::CreateMusicInterface(window);
    }
    void ScheduleDeletion(Tamo::DeletableObject* object) override {
        if (onDeletion)
            onDeletion(object);
        WalkApp::ScheduleDeletion(object);
    }
    void StepUpdate() override {
        const bool timed = timeUpdate && timeUpdate();
        const auto start = std::chrono::steady_clock::now();
        WalkApp::StepUpdate();
        if (timed && onTimed)
            onTimed(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }

    std::function<void(Tamo::DeletableObject*)> onDeletion;
    std::function<bool()> timeUpdate;
    std::function<void(double)> onTimed;
};

// Every card and bonus card of one game, where the table keeps it and what it handed
// to deletion, against the deck and the bonus stack the level builds.
class SelfPlayCensus {
public:
    // The deck and bonus stack of the active level at this progress; the token of
    // game mode 1 among the bonus cards.
    void Expect(const HovLevel& level) {
        deck.clear();
        bonus.clear();
        deletedCards.clear();
        deletedBonus.clear();
        recentlyDeleted.clear();
        const HovCategoryTables& t = CategoryTables;
        int base = 0;
        for (int d = 0; d < 2; ++d) {
            for (int c = 0; c < t.CategoryCount; ++c) {
                for (int copy = 0; copy < t.CopiesPerDeck[d * t.CategoryCount + c]; ++copy) {
                    for (int k = 0; k < t.CardsPerCategory[c]; ++k)
                        deck.insert(base + k);
                }
                base += t.CardsPerCategory[c];
            }
        }
        auto add = [this](int kind, int value, int count) {
            for (int i = 0; i < count; ++i)
                bonus.insert({kind, value});
        };
        if (level.GetProgress() >= level.GetBonusProgressThreshold()) {
            for (int c = 0; c < level.GetCategoryCount(); ++c)
                add(c, 0, level.GetBonusCardsPerCategory());
            add(6, 0, level.GetKind6BonusCount());
            add(7, level.GetKind7BonusValue(), level.GetKind7BonusCount());
            add(9, 0, level.GetKind9BonusCount());
            add(10, 0, level.GetKind10BonusCount());
            add(11, 0, level.GetKind11BonusCount());
            add(12, 0, level.GetKind12BonusCount());
            add(13, 0, level.GetKind13BonusCount());
            add(14, 0, level.GetKind14BonusCount());
        }
        if (level.GetGameMode() == 1)
            add(15, 0, 1);
    }
    void Deleting(Tamo::DeletableObject* object) {
        if (auto* card = dynamic_cast<HovCard*>(object)) {
            deletedCards.insert(card->GetId());
            recentlyDeleted.insert(card);
        } else if (auto* piece = dynamic_cast<HovBonusCard*>(object)) {
            deletedBonus.insert({piece->GetKind(), piece->GetValue()});
            recentlyDeleted.insert(piece);
        }
    }
    // What is wrong with the table now; empty when every piece is in one place.
    std::string Check(const HovBoard& board) {
        std::ostringstream out;
        std::vector<const Tamo::Widget*> cards, pieces;
        std::multiset<int> ids = deletedCards;
        std::multiset<std::pair<int, int>> kinds = deletedBonus;
        auto addCard = [&](const HovCard* card) {
            if (card == nullptr)
                return;
            cards.push_back(card);
            ids.insert(card->GetId());
        };
        auto addList = [&](const HovCardList* list) {
            if (list == nullptr)
                return;
            for (int i = 0; i < list->GetCount(); ++i)
                addCard(list->GetCard(i));
        };
        auto addRow = [&](const HovCardArray* row) {
            if (row == nullptr)
                return;
            for (int slot = 0; slot < HovCardArray::kSlots; ++slot)
                addCard(row->GetCard(slot));
        };
        std::set<const HovBonusCardList*> stacks;
        auto addStack = [&](const HovBonusCardList* stack) {
            if (stack == nullptr || !stacks.insert(stack).second)
                return;
            for (int i = 0; i < stack->GetCount(); ++i) {
                if (const HovBonusCard* piece = stack->GetCard(i)) {
                    pieces.push_back(piece);
                    kinds.insert({piece->GetKind(), piece->GetValue()});
                }
            }
        };
        addList(board.GetDiscardPile());
        addList(board.GetDrawPile());
        addRow(board.GetLowerRow());
        addRow(board.GetUpperRow());
        for (int j = 0; j < board.GetProjectCount(); ++j)
            addList(board.GetProject(j));
        for (HovBonusCardList* stack : {board.GetBonusStack(), board.GetUsedStack(),
                                        board.GetEventStack(), board.GetExtraStack()})
            addStack(stack);
        for (int s = 0; s < HovBoard::kSeatCount; ++s) {
            const HovPlayer* seat = board.GetPlayer(s);
            if (seat == nullptr)
                continue;
            addList(seat->GetHand());
            addRow(seat->GetRow());
            for (HovBonusCardList* stack :
                 {seat->BonusPile, seat->GetPendingBonusPile(), seat->GetSecondBonusPile()})
                addStack(stack);
            for (HovBonusCardList* stack : seat->KindPiles)
                addStack(stack);
            for (HovBonusCardList* stack : seat->CategoryPiles)
                addStack(stack);
        }
        // In flight: children of the table on their way to a target.
        for (const Tamo::Widget* child : board.Children()) {
            if (auto* card = dynamic_cast<const HovCard*>(child)) {
                addCard(card);
            } else if (auto* piece = dynamic_cast<const HovBonusCard*>(child)) {
                pieces.push_back(piece);
                kinds.insert({piece->GetKind(), piece->GetValue()});
            }
        }
        auto doubled = [](std::vector<const Tamo::Widget*> all) {
            std::sort(all.begin(), all.end());
            return std::adjacent_find(all.begin(), all.end()) != all.end();
        };
        if (doubled(cards))
            out << "a card lies in two places; ";
        if (doubled(pieces))
            out << "a bonus card lies in two places; ";
        for (const Tamo::Widget* piece : recentlyDeleted) {
            if (std::find(cards.begin(), cards.end(), piece) != cards.end() ||
                std::find(pieces.begin(), pieces.end(), piece) != pieces.end())
                out << "a piece handed to deletion is still on the table; ";
        }
        if (ids != deck)
            out << "the cards are not the deck (" << ids.size() << " of " << deck.size() << "); ";
        if (kinds != bonus)
            out << "the bonus cards are not the bonus stack (" << kinds.size() << " of "
                << bonus.size() << "); ";
        // A piece on the moving lists is on the table (arrived or flying), never gone.
        for (const HovCard* card : board.MovingCards) {
            if (std::find(cards.begin(), cards.end(), card) == cards.end())
                out << "a moving card is not on the table; ";
        }
        for (const HovBonusCard* piece : board.MovingBonusCards) {
            if (std::find(pieces.begin(), pieces.end(), piece) == pieces.end())
                out << "a moving bonus card is not on the table; ";
        }
        // What was handed over at this update is freed after it.
        recentlyDeleted.clear();
        return out.str();
    }

private:
    std::multiset<int> deck;
    std::multiset<std::pair<int, int>> bonus;
    std::multiset<int> deletedCards;
    std::multiset<std::pair<int, int>> deletedBonus;
    std::set<const Tamo::Widget*> recentlyDeleted;
};

// The seats' counters that must never wrap or go wrong, and a dump of the table's
// state for a failure.
inline std::string SelfPlayCounterFaults(const HovBoard& board) {
    std::ostringstream out;
    if (board.GetEventStack() != nullptr && board.GetEventStack()->GetCount() > 1)
        out << "the event stack holds " << board.GetEventStack()->GetCount() << " cards; ";
    for (int s = 0; s < HovBoard::kSeatCount; ++s) {
        const HovPlayer* seat = board.GetPlayer(s);
        if (seat == nullptr)
            continue;
        const std::pair<const char*, unsigned> counters[] = {
            {"TransferCount", seat->TransferCount},   {"CardsToOffer", seat->CardsToOffer},
            {"PlaysLeft", seat->PlaysLeft},           {"DiscardsLeft", seat->DiscardsLeft},
            {"PlacementsLeft", seat->PlacementsLeft}, {"SetCount", seat->SetCount},
            {"RewardOwed", seat->RewardOwed},         {"CandidateCount", seat->CandidateCount}};
        for (const auto& [name, value] : counters) {
            if (value >= 10000)
                out << "seat " << s << " " << name << " " << value << "; ";
        }
        if (const HovScoreCard* card = seat->GetScoreCard()) {
            for (int c = 0; c < 6; ++c) {
                for (int d = 0; d < 2; ++d) {
                    if (card->Counters[c][d] >= 10000)
                        out << "seat " << s << " counter " << c << "/" << d << " "
                            << card->Counters[c][d] << "; ";
                }
            }
            if (card->GetPendingCards() < 0)
                out << "seat " << s << " PendingCards " << card->GetPendingCards() << "; ";
        }
        for (int kind = 9; kind <= 14; ++kind) {
            const int value = seat->KindDeclined[kind];
            if (value != 9999 && (value < 0 || value > seat->CountBonusCardsOfKind(kind)))
                out << "seat " << s << " Kind" << kind << "Declined " << value << " of "
                    << seat->CountBonusCardsOfKind(kind) << " held; ";
        }
    }
    return out.str();
}

inline std::string SelfPlayStateDump(const HovBoard& board) {
    std::ostringstream out;
    out << "phase " << board.GetPhase() << ", seat " << board.GetCurrentSeat() << ", update "
        << board.UpdateCount << ", event kind " << board.GetEventKind() << ", delay "
        << board.GetDelay() << ", end timer " << board.GetEndTimer() << ", pauses " << PauseCounter
        << ", moving " << board.MovingCards.size() << "+" << board.MovingBonusCards.size()
        << ", status \"" << board.GetStatusText() << "\"";
    for (int s = 0; s < HovBoard::kSeatCount; ++s) {
        const HovPlayer* seat = board.GetPlayer(s);
        if (seat == nullptr)
            continue;
        out << "\n  seat " << s << " kind " << seat->Kind << ": TurnState " << seat->TurnState
            << ", Delay " << seat->Delay << ", hand " << seat->GetHandCount() << ", PlaysLeft "
            << seat->PlaysLeft << ", DiscardsLeft " << seat->DiscardsLeft << ", PlacementsLeft "
            << seat->PlacementsLeft << ", TransferCount " << seat->TransferCount
            << ", TransferSeat " << seat->TransferSeat << ", CardsToOffer " << seat->CardsToOffer
            << ", SetCount " << seat->SetCount << ", RewardOwed " << seat->RewardOwed
            << ", awaiting input " << seat->IsAwaitingInput() << ", in flight "
            << (seat->CardInFlight != nullptr);
    }
    return out.str();
}

// The per-level summary of a list of records.
inline std::string SelfPlaySummary(const std::vector<SelfPlayRecord>& records) {
    struct Line {
        int games = 0;
        int finished = 0;
        int wins[HovBoard::kSeatCount] = {};
        int longest = 0;
        int highest = -1;
        int highestSeat = -1;
        unsigned worstStep = 0;
        std::string name;
    };
    std::map<int, Line> lines;
    for (const SelfPlayRecord& r : records) {
        Line& line = lines[r.game.level];
        line.name = r.levelName;
        ++line.games;
        if (!r.finished)
            continue;
        ++line.finished;
        if (r.winner >= 0)
            ++line.wins[r.winner];
        line.longest = std::max(line.longest, r.updates);
        for (int s = 0; s < HovBoard::kSeatCount; ++s) {
            if (r.scores[s] > line.highest) {
                line.highest = r.scores[s];
                line.highestSeat = s;
            }
        }
        line.worstStep = std::max(line.worstStep, r.worstSearchStep);
    }
    std::ostringstream out;
    out << "level  games  wins of seat 0/1/2/3  longest game (updates)  highest score (seat)  "
           "worst search step\n";
    for (const auto& [level, line] : lines) {
        char row[200];
        const std::string wins = std::to_string(line.wins[0]) + "/" + std::to_string(line.wins[1]) +
                                 "/" + std::to_string(line.wins[2]) + "/" +
                                 std::to_string(line.wins[3]);
        std::snprintf(row, sizeof row, "%5d  %5d  %20s  %22d  %13d (%d)  %17u\n", level + 1,
                      line.games, wins.c_str(), line.longest, line.highest, line.highestSeat,
                      line.worstStep);
        out << row;
        out << "       " << line.name << "\n";
        if (line.finished != line.games)
            out << "       " << line.games - line.finished << " game(s) did not finish\n";
    }
    return out.str();
}

// Scores, places and update count of every game, in order, as one number.
inline uint64_t SelfPlayFingerprint(const std::vector<SelfPlayRecord>& records) {
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](int64_t v) {
        hash ^= static_cast<uint64_t>(v);
        hash *= 1099511628211ull;
    };
    for (const SelfPlayRecord& r : records) {
        mix(r.game.level);
        mix(r.game.seed);
        for (int s = 0; s < HovBoard::kSeatCount; ++s) {
            mix(r.scores[s]);
            mix(r.places[s]);
        }
        mix(r.updates);
    }
    return hash;
}

// The real time of one 800 x 600 sprite drawn into a memory image: the frame's own
// floor, the bench mode's yardstick. The median of a few hundred draws.
inline double FrameDrawSeconds() {
    FrameFloor floor;
    std::vector<double> times;
    for (int i = 0; i < 300; ++i) {
        const auto start = std::chrono::steady_clock::now();
        floor.Draw();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// Per level: the worst update and the 99.9th percentile in which a computer seat took
// its turn, as ratios to one frame draw.
inline std::string SelfPlayBenchReport(const std::vector<SelfPlayRecord>& records,
                                       double frameSeconds) {
    std::map<int, std::vector<double>> byLevel;
    for (const SelfPlayRecord& r : records) {
        std::vector<double>& all = byLevel[r.game.level];
        all.insert(all.end(), r.turnUpdateSeconds.begin(), r.turnUpdateSeconds.end());
    }
    std::ostringstream out;
    char row[200];
    std::snprintf(row, sizeof row, "one 800x600 draw: %.1f us\n", frameSeconds * 1e6);
    out << row << "level  timed updates  worst (ratio)        p99.9 (ratio)\n";
    for (auto& [level, all] : byLevel) {
        if (all.empty())
            continue;
        std::sort(all.begin(), all.end());
        const double worst = all.back();
        const double p999 = all[std::min(all.size() - 1, all.size() * 999 / 1000)];
        std::snprintf(row, sizeof row, "%5d  %13zu  %8.1f us (%5.2f)  %8.1f us (%5.2f)\n",
                      level + 1, all.size(), worst * 1e6, worst / frameSeconds, p999 * 1e6,
                      p999 / frameSeconds);
        out << row;
    }
    return out.str();
}

// The runner of the self-play: one program run, many games.
class SelfPlayRunner : public WalkRunner {
protected:
    SelfPlayRunner() { reviewName = "self-play"; }
    std::unique_ptr<WalkApp> MakeApp() override {
        auto made = std::make_unique<SelfPlayApp>();
        made->drawEvery = 50;
        made->stepLimit = 1 << 30;
        return made;
    }
    SelfPlayApp& App() { return static_cast<SelfPlayApp&>(*app); }

    // Plays the games in order after the start-up and a new player made through the
    // player screen; then closes the window.
    std::vector<SelfPlayRecord> PlayGames(const std::vector<SelfPlayGame>& games,
                                          SelfPlayDriver& driver,
                                          const SelfPlayOptions& options = {}) {
        auto play = std::make_shared<Play>(*this, games, driver, options);
        App().onDeletion = [play](Tamo::DeletableObject* object) {
            if (play->census.has_value())
                play->census->Deleting(object);
        };
        App().timeUpdate = [this, play] { return play->bench && play->ComputerTurnDue(App()); };
        App().onTimed = [play](double seconds) {
            if (!play->records.empty())
                play->records.back().turnUpdateSeconds.push_back(seconds);
        };
        Until([this] {
            return app->GetTitleScreen() != nullptr && app->GetPlayerScreen() != nullptr;
        });
        NewPlayer("Selma");
        Until([play] { return play->Update(); });
        // The end: the window's close box.
        Check([] { WalkHeadless::InjectClose(); });
        app->Initialize();
        EXPECT_FALSE(app->shutdownRequested);
        if (!app->shutdownRequested)
            app->Run();
        EXPECT_TRUE(app->boxes.empty());
        App().onDeletion = nullptr;
        App().timeUpdate = nullptr;
        App().onTimed = nullptr;
        return play->records;
    }

    // Clicks through the player screen: its tip, the name, OK.
    void NewPlayer(const std::string& name) {
        DismissTip();
        Click([this]() -> Tamo::Widget* {
            return app->GetPlayerScreen() ? app->GetPlayerScreen()->GetNameField() : nullptr;
        });
        Type(name);
        Click([this]() -> Tamo::Widget* {
            return app->GetPlayerScreen() ? app->GetPlayerScreen()->GetOkButton() : nullptr;
        });
        Until([this] { return app->GetPlayerScreen() == nullptr && gCurrentProfile != nullptr; });
    }

private:
    // One click of the self-play: found at once, then move, press and release on the
    // next updates.
    struct PendingClick {
        int stage = 0;
        int x = 0, y = 0;
    };

    struct Play {
        Play(SelfPlayRunner& runner, std::vector<SelfPlayGame> games, SelfPlayDriver& driver,
             const SelfPlayOptions& options)
            : runner(runner),
              games(std::move(games)),
              driver(driver),
              bench(options.bench),
              options(options) {}

        SelfPlayRunner& runner;
        std::vector<SelfPlayGame> games;
        SelfPlayDriver& driver;
        bool bench;
        SelfPlayOptions options;
        std::vector<SelfPlayRecord> records;
        std::optional<SelfPlayCensus> census;
        size_t next = 0;
        bool inGame = false;
        bool failed = false;
        PendingClick click;
        // The records of the level before the game, and its progress.
        int bestBefore = 0;
        int playedBefore = 0;
        int lastSeat = -1;
        int turnStart = 0;
        int gameAppUpdates = 0;
        unsigned scoringBefore = 0;
        bool endChecked = false;
        const bool trace = std::getenv("HOV_SELF_PLAY_TRACE") != nullptr;
        // A folder for a look at the games: the last drawn frame every 2,000 updates.
        const char* frames = std::getenv("HOV_SELF_PLAY_FRAMES");

        HovGameApp& app() { return *runner.app; }

        bool ComputerTurnDue(SelfPlayApp& self) const {
            HovBoard* board = self.GetBoard();
            return board != nullptr && board->IsSetUp() && PauseCounter == 0 &&
                   board->GetPhase() == HovBoard::kPhaseTurns && board->NextSeat != 0 &&
                   board->GetDelay() == 0 && board->MovingCards.empty() &&
                   board->MovingBonusCards.empty();
        }

        // The shown tip's button, on either overlay.
        Tamo::Widget* TipButton() {
            for (HovTutorial* tips : {app().GetGameTutorial(), app().GetTipOverlay()}) {
                if (tips != nullptr && tips->CurrentTip != nullptr && tips->buttons[0] != nullptr)
                    return tips->buttons[0];
            }
            return nullptr;
        }

        // Starts a click of the target; false when it cannot be clicked.
        bool StartClick(const ChooserTarget& target) {
            int x = 0, y = 0;
            if (!runner.ClientPointOf(target.widget, target.area, x, y))
                return false;
            click = PendingClick{1, x, y};
            return true;
        }
        // One stage of the click under way: move, press, release. False when none.
        bool AdvanceClick() {
            if (click.stage == 0)
                return false;
            if (click.stage == 1)
                runner.input->MoveTo(click.x, click.y);
            else if (click.stage == 2)
                runner.input->Button(0, true, 1);
            else
                runner.input->Button(0, false, 1);
            click.stage = click.stage == 3 ? 0 : click.stage + 1;
            return true;
        }
        // Clicks the widget when it can be clicked now.
        void ClickButton(Tamo::Widget* widget) {
            if (widget != nullptr && !widget->disabled)
                StartClick(ChooserTarget{widget, Tamo::Rect(), false, false});
        }

        void Fail(const std::string& why) {
            HovBoard* board = app().GetBoard();
            std::ostringstream text;
            text << "level " << games[next].level + 1 << ", seed " << games[next].seed
                 << ", progress " << games[next].progress << ", group " << games[next].opponentGroup
                 << ", speed " << games[next].speed << ": " << why << "\n"
                 << (board != nullptr ? SelfPlayStateDump(*board) : "no table");
            if (!records.empty())
                records.back().failure = text.str();
            if (!options.keepFailures)
                ADD_FAILURE() << text.str();
            failed = true;
            app().Shutdown();
        }

        // One update; true when every game is played (or one failed).
        bool Update() {
            if (failed)
                return true;
            if (AdvanceClick())
                return false;
            if (!inGame)
                return BetweenGames();
            PlayUpdate();
            return false;
        }

        bool BetweenGames() {
            if (Tamo::Widget* tip = TipButton()) {
                ClickButton(tip);
                return false;
            }
            if (next >= games.size())
                return true;
            const SelfPlayGame& game = games[next];
            HovLevel* level = HovLevel::GetLevel(game.level);
            HovProfile* profile = gCurrentProfile;
            if (level == nullptr || profile == nullptr) {
                ADD_FAILURE() << "no level " << game.level + 1 << " or no current profile";
                failed = true;
                app().Shutdown();
                return true;
            }
            // A windowed player: client and drawing-area points agree.
            if (!app().IsWindowedMode())
                app().ChangeScreenMode(true);
            // The player the game needs, saved as the game saves it.
            int before = 0;
            for (int i = 0; i < game.level; ++i)
                before += HovLevel::GetLevel(i)->GetCapacity();
            profile->SetOpponentGroup(game.opponentGroup);
            profile->SetSpeed(game.speed);
            profile->SetProgress(before + game.progress);
            EXPECT_TRUE(app().SaveProfile(profile));
            level->SetProgress(game.progress);
            SetGameSpeed(game.speed);
            bestBefore = profile->GetBestScore(game.level);
            playedBefore = profile->GetGamesPlayed(game.level);
            Tamo::SeedRandom(game.seed);
            if (!app().StartGame(level) || app().GetBoard() == nullptr) {
                ADD_FAILURE() << "level " << game.level + 1 << " did not start";
                failed = true;
                app().Shutdown();
                return true;
            }
            HovBoard& board = *app().GetBoard();
            census.emplace();
            census->Expect(*level);
            records.push_back(SelfPlayRecord{});
            records.back().game = game;
            records.back().levelName = level->GetName();
            driver.GameStarting(board, game);
            inGame = true;
            lastSeat = -1;
            turnStart = 0;
            gameAppUpdates = 0;
            endChecked = false;
            scoringBefore = ScoringSum(board);
            return false;
        }

        static unsigned ScoringSum(const HovBoard& board) {
            unsigned sum = 0;
            for (int s = 0; s < HovBoard::kSeatCount; ++s) {
                if (const HovPlayer* seat = board.GetPlayer(s))
                    sum += seat->ScoringCount;
            }
            return sum;
        }

        void PlayUpdate() {
            SelfPlayRecord& record = records.back();
            const SelfPlayGame& game = games[next];
            HovBoard* board = app().GetBoard();
            if (trace && gameAppUpdates % 2000 == 0) {
                std::fprintf(stderr, "update %d: results %d (button %d), award %d, tip %d: %s\n",
                             gameAppUpdates, app().GetResultsScreen() != nullptr,
                             app().GetResultsScreen() != nullptr &&
                                 !app().GetResultsScreen()->button->disabled,
                             app().GetNewAwardScreen() != nullptr, TipButton() != nullptr,
                             board != nullptr ? SelfPlayStateDump(*board).c_str() : "no table");
            }
            if (frames != nullptr && *frames != '\0' && gameAppUpdates % 2000 == 0) {
                char name[64];
                std::snprintf(name, sizeof name, "/game%03zu-%07d.png", next + 1, gameAppUpdates);
                WalkHeadless::WriteLastFrame(std::string(frames) + name);
            }
            if (++gameAppUpdates > 3000000) {
                Fail("the game did not end in 3,000,000 updates of the program");
                return;
            }
            if (board != nullptr && board->IsSetUp()) {
                if (options.tamper)
                    options.tamper(*board);
                const std::string wrong = census->Check(*board) + SelfPlayCounterFaults(*board);
                if (options.afterChecks)
                    options.afterChecks(*board);
                if (!wrong.empty()) {
                    Fail(wrong);
                    return;
                }
                const unsigned scoring = ScoringSum(*board);
                record.worstSearchStep = std::max(record.worstSearchStep, scoring - scoringBefore);
                scoringBefore = scoring;
                if (board->GetCurrentSeat() != lastSeat || board->NewTurn) {
                    lastSeat = board->GetCurrentSeat();
                    turnStart = board->UpdateCount;
                }
                const int turn = board->UpdateCount - turnStart;
                record.longestTurn = std::max(record.longestTurn, turn);
                if (!board->IsGameOver() && turn > 20000.0f * gDelayFactor) {
                    Fail("a turn took more than " + std::to_string(turn) + " updates");
                    return;
                }
                if (board->UpdateCount > 2000000) {
                    Fail("the game took more than 2,000,000 updates");
                    return;
                }
                if (board->RecordsWritten && !endChecked) {
                    endChecked = true;
                    CheckGameEnd(*board, record);
                }
            }
            // The player's part: the table's targets, a tip, the results, the awards.
            if (board != nullptr && !board->IsGameOver()) {
                ChooserTarget target;
                if (driver.Step(*board, TipButton(), target) && !StartClick(target) &&
                    target.numbered) {
                    Fail("a numbered card has no point that the mouse reaches");
                    return;
                }
                return;
            }
            if (Tamo::Widget* tip = TipButton()) {
                ClickButton(tip);
                return;
            }
            // An announcement lies over the results.
            if (HovNewAwardScreen* award = app().GetNewAwardScreen()) {
                ClickButton(award->button);
                return;
            }
            if (HovResultsScreen* results = app().GetResultsScreen()) {
                if (endChecked)
                    ClickButton(results->button);
                return;
            }
            if (board != nullptr)
                return;
            // The game is over and the table gone: the saved records.
            if (!endChecked) {
                Fail("the game ended without its records");
                return;
            }
            CheckSavedRecords(game);
            record.humanPresses = driver.Presses();
            record.humanBonusPresses = driver.BonusPresses();
            census.reset();
            inGame = false;
            ++next;
        }

        void CheckGameEnd(const HovBoard& board, SelfPlayRecord& record) {
            for (int p = 0; p < HovBoard::kSeatCount; ++p) {
                EXPECT_GE(board.PlaceSeats[p], 0) << "place " << p << " not revealed";
                record.places[p] = board.PlaceSeats[p];
            }
            for (int s = 0; s < HovBoard::kSeatCount; ++s) {
                record.scores[s] = board.SeatScores[s];
                if (const HovScoreCard* card = board.GetPlayer(s)->GetScoreCard()) {
                    EXPECT_EQ(card->GetPendingCards(), 0) << "seat " << s;
                }
            }
            record.winner = board.PlaceSeats[0];
            record.updates = board.UpdateCount;
            record.finished = true;
        }

        void CheckSavedRecords(const SelfPlayGame& game) {
            HovProfile* profile = gCurrentProfile;
            ASSERT_NE(profile, nullptr);
            HovProfile reloaded(&app(), profile->GetId());
            ASSERT_TRUE(::LoadProfile(app(), reloaded));
            EXPECT_EQ(EncodeProfile(reloaded), EncodeProfile(*profile))
                << "level " << game.level + 1;
            EXPECT_EQ(profile->GetGamesPlayed(game.level),
                      std::min(playedBefore + 1, HovBoard::kGamesPlayedLimit));
            EXPECT_NE(profile->GetLevelFlags(game.level) & 1, 0);
            EXPECT_LE(profile->GetBestScore(game.level), HovBoard::kRecordLimit);
            EXPECT_GE(profile->GetBestScore(game.level), bestBefore);
            const HovLevel* level = HovLevel::GetLevel(game.level);
            EXPECT_LE(level->GetProgress(), level->GetCapacity());
        }
    };
};

}  // namespace TamoTest
