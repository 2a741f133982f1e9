#pragma once
// A small table for the turn and decision tests: four bare seats with hands, bonus
// piles and score cards, the piles, rows, stacks and projects of a board, on the
// shared test level. Every piece belongs to the fixture; cards go where a test puts
// them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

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
#include "game/logic/HovScoreCard.h"
#include "tests/game/logic/CardFixture.h"
#include "tests/game/logic/TestLevel.h"
#include "tests/support/TempHome.h"

namespace TamoTest {

class TableTest : public CardTest {
protected:
    // Category 0: a collection of 4 (need 4); 1: a set of 3 of one card; 2: a set of 2
    // of one card; 3: a collection of 2 chained to category 2.
    void SetUp() override {
        CardTest::SetUp();
        ReadTestLevel(host, home, LevelText(), level);
        level.SetProgress(0);
        gActiveLevel = &level;
        SetTables({4, 1, 1, 2}, {0, 3, 2, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0});
        host.board = &board;
        host.deferDeletion = true;
        discard = std::make_unique<HovCardList>(false, false, true, &host);
        draw = std::make_unique<HovCardList>(false, true, true, &host);
        lower = std::make_unique<HovCardArray>(74, &host);
        upper = std::make_unique<HovCardArray>(74, &host);
        used = std::make_unique<HovBonusCardList>(false, false, false, false, &host);
        events = std::make_unique<HovBonusCardList>(false, false, false, false, &host);
        board.DiscardPile = discard.get();
        board.DrawPile = draw.get();
        board.LowerRow = lower.get();
        board.UpperRow = upper.get();
        board.UsedStack = used.get();
        board.EventStack = events.get();
        for (int i = 0; i < HovBoard::kSeatCount; ++i) {
            const int kind = i == 0 ? HovPlayer::kHumanKind : 1;
            seats[i] = std::make_unique<HovPlayer>(i, kind, "Seat" + std::to_string(i));
            HovPlayer& seat = *seats[i];
            seat.Board = &board;
            seat.BoundHost = board.App;
            hands[i] = std::make_unique<HovCardList>(true, true, true, &host);
            seat.Hand = hands[i].get();
            bonus[i] = std::make_unique<HovBonusCardList>(true, true, false, true, &host);
            if (kind != HovPlayer::kHumanKind)
                seat.BonusPile = bonus[i].get();
            pending[i] = std::make_unique<HovBonusCardList>(false, true, false, false, &host);
            second[i] = std::make_unique<HovBonusCardList>(false, false, false, false, &host);
            rows[i] = std::make_unique<HovCardArray>(70, &host);
            seat.PendingPile = pending[i].get();
            seat.SecondPile = second[i].get();
            seat.Row = rows[i].get();
            seat.GameMode = level.GetGameMode();
            scoreCards[i] = std::make_unique<HovScoreCard>(&host, &seat, SetMode());
            seat.ScoreCard = scoreCards[i].get();
            seat.SetMode = SetMode();
            board.Seats[i] = &seat;
        }
    }
    void TearDown() override {
        // What is still flying belongs to the table alone.
        for (HovCard* card : board.MovingCards) {
            if (card->Parent() == &board) {
                board.RemoveChild(card);
                delete card;
            }
        }
        for (HovBonusCard* card : board.MovingBonusCards) {
            if (card->Parent() == &board) {
                board.RemoveChild(card);
                delete card;
            }
        }
        board.MovingCards.clear();
        board.MovingBonusCards.clear();
        for (auto& p : projects)
            p.reset();
        board.Projects.clear();
        for (int i = 0; i < HovBoard::kSeatCount; ++i) {
            board.Seats[i] = nullptr;
            seats[i].reset();
            scoreCards[i].reset();
            hands[i].reset();
            bonus[i].reset();
            pending[i].reset();
            second[i].reset();
            rows[i].reset();
        }
        discard.reset();
        draw.reset();
        lower.reset();
        upper.reset();
        used.reset();
        events.reset();
        host.DeletePending();
        host.deferDeletion = false;
        host.board = nullptr;
        gActiveLevel = nullptr;
        CardTest::TearDown();
    }
    virtual std::string LevelText() const { return kTestLevel; }
    virtual bool SetMode() const { return false; }

    HovPlayer& Seat(int n) { return *seats[n]; }
    HovCard* Card(int deck, int category, int index) {
        return new HovCard(IdOf(deck, category, index), &host);
    }
    // Hand cards by (category, deck, index).
    void GiveHand(int seat, std::initializer_list<std::initializer_list<int>> cards) {
        for (auto c : cards) {
            const int* v = c.begin();
            hands[seat]->AddCard(Card(v[1], v[0], v[2]), true);
        }
    }
    void Offer(HovCardArray& row, int slot, int category, int deck, int index) {
        row.PutCard(Card(deck, category, index), slot);
    }
    void GiveBonus(int seat, int kind, int count = 1) {
        for (int i = 0; i < count; ++i)
            bonus[seat]->AddCard(new HovBonusCard(kind, 0, &host), false);
    }
    // Runs the seat's turn, the moving pieces and the score cards one update at a
    // time until the turn is over or `click` (called each update) asks to stop; the
    // number of updates, `limit` when the turn went on.
    template <typename Click>
    int Play(HovPlayer& seat, bool newTurn, int limit, Click click) {
        for (int updates = 1; updates <= limit; ++updates) {
            const bool over = seat.TakeTurn(newTurn);
            newTurn = false;
            // What flies over the table is the table's child, as in the game.
            const std::vector<Tamo::Widget*> flying(board.Children().begin(),
                                                    board.Children().end());
            for (Tamo::Widget* piece : flying)
                piece->Update();
            for (auto& card : scoreCards)
                card->Update();
            board.ProcessArrivedCards();
            host.DeletePending();
            if (over)
                return updates;
            if (!click())
                return updates;
        }
        return limit;
    }
    HovCardProject& AddProject() {
        projects.push_back(std::make_unique<HovCardProject>(&host));
        board.Projects.push_back(projects.back().get());
        return *projects.back();
    }
    // A card of the seat in the project.
    void Lay(HovCardProject& project, int seat, int category, int deck, int index) {
        HovCard* card = Card(deck, category, index);
        card->SetOwner(&Seat(seat));
        project.AddCard(card, true);
    }
    static void SetCounters(HovPlayer& seat, int category, unsigned deck0, unsigned deck1) {
        seat.GetScoreCard()->Counters[category][0] = deck0;
        seat.GetScoreCard()->Counters[category][1] = deck1;
    }
    // Candidates by (category, deck, index), inserted in the order given.
    static void Candidates(HovPlayer& seat,
                           std::initializer_list<std::initializer_list<int>> cards) {
        seat.CandidateCount = 0;
        for (auto c : cards) {
            const int* v = c.begin();
            seat.InsertCandidate(v[0], v[1], v[2]);
        }
    }

    TempHome home;
    HovLevel level{0};
    HovBoard board{&host};
    std::unique_ptr<HovCardList> discard, draw;
    std::unique_ptr<HovCardArray> lower, upper;
    std::unique_ptr<HovBonusCardList> used, events;
    std::unique_ptr<HovPlayer> seats[HovBoard::kSeatCount];
    std::unique_ptr<HovCardList> hands[HovBoard::kSeatCount];
    std::unique_ptr<HovBonusCardList> bonus[HovBoard::kSeatCount];
    std::unique_ptr<HovScoreCard> scoreCards[HovBoard::kSeatCount];
    std::unique_ptr<HovBonusCardList> pending[HovBoard::kSeatCount];
    std::unique_ptr<HovBonusCardList> second[HovBoard::kSeatCount];
    std::unique_ptr<HovCardArray> rows[HovBoard::kSeatCount];
    std::vector<std::unique_ptr<HovCardProject>> projects;
};

}  // namespace TamoTest
