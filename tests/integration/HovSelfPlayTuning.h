#pragma once
// The self-play's tuning mode: seat 0 on the computer's decisions (a keen computer's,
// through the seat's test hook) while it stays the human seat for the layout, the
// names and the records; many seeds per level, then per level, opponent group and
// progress the win rate of every seat and the score percentiles, which the levels'
// ScoreTarget and opponent thresholds are tuned from. A measurement, not a check.
#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "game/logic/HovBoard.h"
#include "game/logic/HovCardProject.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"
#include "tests/integration/HovSelfPlay.h"

namespace TamoTest {

// Seat 0 plays itself; the driver only leaves a shown tip by its button. Four computer
// seats can keep a mode-0 table going for ever: with every hand down to one card, each
// takes the discard pile's top and composts it again, and the draw pile never shrinks.
// A game whose draw pile stays the same over kStallTurns turns is ended there and
// counted, so the measurement goes on; its scores could not have changed.
//
// Each of seat 0's turns is also noted as dead or not: dead when in it the seat laid no
// set on its score card, planted nothing into a show bed, played no action card and
// was offered none to play (a market turn that fills the stall is not dead). A game
// that runs dry is one whose late turns are mostly dead.
class ComputerSeatDriver : public SelfPlayDriver {
public:
    static constexpr int kStallTurns = 80;

    // What the summary needs of each game's level, taken while it is loaded.
    struct Game {
        bool stalled = false;
        int target = 0;
        int capacity = 0;
        // Seat 0's turns in order, true for a dead one.
        std::vector<bool> deadTurns;
    };

    void GameStarting(HovBoard& board, const SelfPlayGame& game) override {
        if (HovPlayer* seat = board.GetPlayer(0))
            seat->ComputerDecides = true;
        const HovLevel* level = HovLevel::GetLevel(game.level);
        games.push_back({false,
                         level != nullptr ? level->GetScoreTarget() : 0,
                         level != nullptr ? level->GetCapacity() : 0,
                         {}});
        lastDraw = -1;
        lastSeat = -1;
        turnsSame = 0;
        inTurn = false;
    }
    bool Step(HovBoard& board, Tamo::Widget* tipButton, ChooserTarget& target) override {
        if (tipButton != nullptr) {
            target = ChooserTarget{tipButton, Tamo::Rect(), false, false};
            return true;
        }
        if (board.GetPhase() != HovBoard::kPhaseTurns)
            return false;
        NoteSeat0(board);
        if (board.GetCurrentSeat() == lastSeat)
            return false;
        lastSeat = board.GetCurrentSeat();
        const int draw = board.GetDrawPileCount();
        turnsSame = draw == lastDraw ? turnsSame + 1 : 0;
        lastDraw = draw;
        if (turnsSame >= kStallTurns && board.MovingCards.empty() &&
            board.MovingBonusCards.empty()) {
            games.back().stalled = true;
            board.EnterGameOver();
        }
        return false;
    }

    // One per game started, in order.
    std::vector<Game> games;

private:
    // What seat 0 has gained on the table so far.
    struct Holdings {
        unsigned scored = 0;
        int planted = 0;
        int bonusCards = 0;
    };
    static Holdings HoldingsOf(const HovBoard& board, const HovPlayer& seat) {
        Holdings h;
        if (const HovScoreCard* card = seat.GetScoreCard()) {
            for (const auto& counters : card->Counters)
                h.scored += counters[0] + counters[1];
        }
        for (int j = 0; j < board.GetProjectCount(); ++j) {
            if (const HovCardProject* project = board.GetProject(j))
                h.planted += project->CountOwnedBy(&seat);
        }
        h.bonusCards = seat.CountBonusCards();
        return h;
    }
    static bool ActionOffered(const HovPlayer& seat) {
        return std::any_of(seat.OfferKind.begin(), seat.OfferKind.end(),
                           [](bool offered) { return offered; });
    }
    // Follows seat 0's turn at every update of it: a set laid, a planting, an action
    // card played or offered, or the market stall filled make the turn a live one.
    void NoteSeat0(const HovBoard& board) {
        const HovPlayer* seat = board.GetPlayer(0);
        if (seat == nullptr)
            return;
        const bool mine = board.GetCurrentSeat() == 0;
        if (mine && !inTurn) {
            inTurn = true;
            live = false;
            held = HoldingsOf(board, *seat);
        } else if (!mine && inTurn) {
            inTurn = false;
            games.back().deadTurns.push_back(!live);
        }
        if (!inTurn || live)
            return;
        const Holdings now = HoldingsOf(board, *seat);
        const int state = seat->GetTurnState();
        live = now.scored > held.scored || now.planted > held.planted ||
               now.bonusCards < held.bonusCards || ActionOffered(*seat) ||
               (state >= 10 && state <= 12);
        held = now;
    }

    int lastDraw = -1;
    int lastSeat = -1;
    int turnsSame = 0;
    bool inTurn = false;
    bool live = false;
    Holdings held;
};

// The p-th percentile (0..100) of the values, interpolated; 0 for none.
inline double Percentile(std::vector<int> values, double p) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const double k = (static_cast<double>(values.size()) - 1.0) * p / 100.0;
    const size_t lo = static_cast<size_t>(k);
    const size_t hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (values[hi] - values[lo]) * (k - static_cast<double>(lo));
}

// One line per level, opponent group (F friendly, K keen) and progress: games, games
// ended as stalled, wins of seats 0..3 in per cent, each seat's score p10/p50/p90, the
// 70th percentile of seat 0's winning scores, the level's ScoreTarget and the share
// of games that earn its award (seat 0 won with at least the target), the share of
// dead turns among seat 0's turns in the second half of the games and the 50th and
// 85th percentiles of seat 0's winning scores (a ScoreTarget between them gives the
// award to 15-50 % of the wins). Then the same lines
// in the fixed form `tune level=...` that scripts/soak-self-play --check reads, and per
// level the 70th percentile of seat 0's winning scores over all its lines: what
// ScoreTarget aims at.
inline std::string SelfPlayTuningSummary(const std::vector<SelfPlayRecord>& records,
                                         const std::vector<ComputerSeatDriver::Game>& games) {
    struct Line {
        int games = 0;
        int capacity = 0;
        int target = 0;
        int stalls = 0;
        int wins[HovBoard::kSeatCount] = {};
        std::vector<int> scores[HovBoard::kSeatCount];
        std::vector<int> humanWins;
        int awards = 0;
        // Seat 0's turns in the second half of each game, and the dead ones among them.
        int lateTurns = 0;
        int lateDead = 0;
    };
    std::map<std::tuple<int, int, int>, Line> lines;
    std::map<int, std::vector<int>> humanWinsByLevel;
    std::map<int, int> targets;
    for (size_t i = 0; i < records.size() && i < games.size(); ++i) {
        const SelfPlayRecord& r = records[i];
        if (!r.finished)
            continue;
        const int target = games[i].target;
        targets[r.game.level] = target;
        Line& line = lines[{r.game.level, r.game.opponentGroup, r.game.progress}];
        ++line.games;
        line.capacity = games[i].capacity;
        line.target = target;
        line.stalls += games[i].stalled ? 1 : 0;
        const std::vector<bool>& turns = games[i].deadTurns;
        for (size_t t = turns.size() / 2; t < turns.size(); ++t) {
            ++line.lateTurns;
            line.lateDead += turns[t] ? 1 : 0;
        }
        if (r.winner >= 0 && r.winner < HovBoard::kSeatCount)
            ++line.wins[r.winner];
        for (int s = 0; s < HovBoard::kSeatCount; ++s)
            line.scores[s].push_back(r.scores[s]);
        if (r.winner == 0) {
            line.humanWins.push_back(r.scores[0]);
            humanWinsByLevel[r.game.level].push_back(r.scores[0]);
            line.awards += r.scores[0] >= target ? 1 : 0;
        }
    }
    std::ostringstream out;
    out << "tuning: level opp progress games stalled | wins % seat 0/1/2/3 | score "
           "p10/p50/p90 seat 0 (human), 1, 2, 3 | human win p70 | target | award % | late dead "
           "turns % | human win p50/p85\n";
    for (const auto& [key, line] : lines) {
        const auto [index, group, progress] = key;
        char row[400];
        int at =
            std::snprintf(row, sizeof row, "tuning: %2d %c %d/%d %4d %3d |", index + 1,
                          group == 0 ? 'F' : 'K', progress, line.capacity, line.games, line.stalls);
        for (int s = 0; s < HovBoard::kSeatCount; ++s)
            at += std::snprintf(row + at, sizeof row - at, " %4.1f",
                                100.0 * line.wins[s] / std::max(1, line.games));
        at += std::snprintf(row + at, sizeof row - at, " |");
        for (int s = 0; s < HovBoard::kSeatCount; ++s)
            at += std::snprintf(row + at, sizeof row - at, " %.0f/%.0f/%.0f",
                                Percentile(line.scores[s], 10), Percentile(line.scores[s], 50),
                                Percentile(line.scores[s], 90));
        std::snprintf(row + at, sizeof row - at, " | %.1f | %d | %.1f | %.1f | %.1f/%.1f\n",
                      Percentile(line.humanWins, 70), line.target,
                      100.0 * line.awards / std::max(1, line.games),
                      100.0 * line.lateDead / std::max(1, line.lateTurns),
                      Percentile(line.humanWins, 50), Percentile(line.humanWins, 85));
        out << row;
    }
    // The same lines in a fixed form for scripts: seat 0's win rate, the stalled games,
    // the share of dead turns in the second half of the games and the share of seat 0's
    // wins that earn the ScoreTarget award.
    for (const auto& [key, line] : lines) {
        const auto [index, group, progress] = key;
        char row[200];
        std::snprintf(row, sizeof row,
                      "tune level=%d group=%s progress=%d games=%d win=%.1f stalled=%d "
                      "dead_turns=%.1f top_score=%.1f\n",
                      index + 1, group == 0 ? "friendly" : "keen", progress, line.games,
                      100.0 * line.wins[0] / std::max(1, line.games), line.stalls,
                      100.0 * line.lateDead / std::max(1, line.lateTurns),
                      100.0 * line.awards / std::max<size_t>(1, line.humanWins.size()));
        out << row;
    }
    // Seat 0's winning scores of every line, for choosing a ScoreTarget across lines.
    for (const auto& [key, line] : lines) {
        const auto [index, group, progress] = key;
        out << "tune-wins level=" << index + 1 << " group=" << (group == 0 ? "friendly" : "keen")
            << " progress=" << progress << " scores=";
        for (size_t w = 0; w < line.humanWins.size(); ++w)
            out << (w > 0 ? "," : "") << line.humanWins[w];
        out << "\n";
    }
    for (const auto& [index, wins] : humanWinsByLevel) {
        char row[160];
        std::snprintf(row, sizeof row,
                      "tuning: level %d: %zu human wins, their p70 %.1f (ScoreTarget %d)\n",
                      index + 1, wins.size(), Percentile(wins, 70), targets[index]);
        out << row;
    }
    return out.str();
}

}  // namespace TamoTest
