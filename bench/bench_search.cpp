// One update of the computer's search against one 800 x 600 sprite drawn into a memory
// image, the frame's own floor: a pick step with 2 plays left over 10 offered cards
// (9 scorings), a discard step, the two kinds of placement step and one scoring, at
// hands of 10, 60, 200 and 457 cards (the most a level holds), in set mode with four
// started projects. A placement step costs what its card allows: a card that fits a
// started project is rated on it (SearchPlacement, no scoring), one that fits none is
// weighed by scoring the hand without it (SearchNoPlacement, one scoring); each case
// steps at the first hand card of its kind and checks that it is that kind.
// Pairs "<Name>/ours" and "<Name>/reference" for scripts/bench-ratio; each case first
// checks that a step allocates nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "bench/BenchCheck.h"
#include "framework/util/RandomGenerator.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardArray.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovCardProject.h"
#include "game/logic/HovPiece.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"
#include "tests/game/logic/FakeGameHost.h"
#include "tests/integration/FrameFloor.h"

// Every allocation of the process, counted while a check runs.
namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

enum class Step { Pick, Discard, Placement, NoPlacement, Score };

// A table of six categories (collections and sets), a computer seat in set mode with
// its hand, four started projects of another seat and ten offered cards. Built once
// per case and kept to the end of the run.
struct World {
    explicit World(int handSize) {
        HovCategoryTables& t = CategoryTables;
        t = HovCategoryTables();
        t.CategoryCount = 6;
        const int cards[6] = {8, 6, 8, 5, 7, 4};
        const int sets[6] = {0, 3, 0, 4, 0, 2};
        for (int c = 0; c < 6; ++c) {
            t.CardsPerCategory[c] = cards[c];
            t.SetSizes[c] = sets[c];
            t.DeckSize += cards[c];
        }
        board.DiscardPile = new HovCardList(false, false, true, &host);
        board.DrawPile = new HovCardList(false, true, true, &host);
        board.LowerRow = new HovCardArray(74, &host);
        board.UpperRow = new HovCardArray(74, &host);
        Tamo::RandomGenerator random(77);
        auto card = [&] {
            return new HovCard(static_cast<int>(random.NextBelow(2 * t.DeckSize)), &host);
        };
        board.DiscardPile->AddCard(card(), true);
        board.DrawPile->AddCard(card(), true);
        for (int slot = 0; slot < HovBoard::kRowSlots; ++slot) {
            board.LowerRow->PutCard(card(), slot);
            board.UpperRow->PutCard(card(), slot);
        }
        for (int i = 0; i < 2; ++i) {
            HovPlayer* s = new HovPlayer(i + 1, 1, "Bench");
            s->Board = &board;
            s->SetMode = true;
            s->Hand = new HovCardList(true, true, true, &host);
            s->ScoreCard = new HovScoreCard(&host, s, true);
            board.Seats[i + 1] = s;
        }
        seat = board.Seats[1];
        for (int c = 0; c < 4; ++c) {
            auto* project = new HovCardProject(&host);
            HovCard* first = new HovCard(c == 0 ? 0 : t.DeckSize / 2 + c, &host);
            first->SetOwner(board.Seats[2]);
            project->AddCard(first, true);
            board.Projects.push_back(project);
        }
        for (int i = 0; i < handSize; ++i)
            seat->Hand->AddCard(card(), true);
        seat->PlaysLeft = 2;
        seat->SearchReset = true;
        seat->SearchBestPick();  // fills the candidates
        for (int i = 0; i < handSize; ++i) {
            const HovCard* c = seat->GetHandCard(i);
            const bool fits = board.FindProject(c->GetCategory(), c->GetDeck(),
                                                c->GetIndexInCategory()) != nullptr;
            int& first = fits ? fitting : unfitting;
            if (first < 0)
                first = i;
        }
    }

    // The hand position a placement step of this kind is timed at, -1 if the hand
    // holds no such card.
    int PlacementAt(Step step) const { return step == Step::Placement ? fitting : unfitting; }

    void Run(Step step) {
        switch (step) {
            case Step::Pick:
                seat->SearchPosition = 0;
                benchmark::DoNotOptimize(seat->SearchBestPick());
                break;
            case Step::Discard:
                seat->SearchPosition = 0;
                benchmark::DoNotOptimize(seat->SearchBestDiscard());
                break;
            case Step::Placement:
            case Step::NoPlacement:
                seat->SearchPosition = static_cast<unsigned>(PlacementAt(step));
                benchmark::DoNotOptimize(seat->SearchBestPlacement());
                break;
            case Step::Score:
                benchmark::DoNotOptimize(seat->ScoreCandidate());
                break;
        }
    }

    TamoTest::FakeGameHost host;
    HovBoard board{&host};
    HovPlayer* seat = nullptr;
    int fitting = -1;    // the first hand card that fits a started project
    int unfitting = -1;  // the first that fits none
};

void SearchStep(benchmark::State& state, Step step, int handSize) {
    static World* worlds[5][4] = {};
    const int h = handSize == 10 ? 0 : handSize == 60 ? 1 : handSize == 200 ? 2 : 3;
    World*& world = worlds[static_cast<int>(step)][h];
    if (world == nullptr)
        world = new World(handSize);  // kept: the seats' pieces live to the end
    const bool placement = step == Step::Placement || step == Step::NoPlacement;
    if (placement && world->PlacementAt(step) < 0) {
        BenchCheck::Fail(state, "the hand holds no card for this kind of placement");
        return;
    }
    const long before = gAllocations.load();
    const unsigned scoringsBefore = world->seat->ScoringCount;
    world->Run(step);
    if (gAllocations.load() != before) {
        BenchCheck::Fail(state, "a search step allocated");
        return;
    }
    if (step == Step::Pick && world->seat->ScoringCount - scoringsBefore != 9) {
        BenchCheck::Fail(state, "a pick step over 10 offered cards did not score 9 pairs");
        return;
    }
    const unsigned scorings = world->seat->ScoringCount - scoringsBefore;
    if (placement && scorings != (step == Step::NoPlacement ? 1u : 0u)) {
        BenchCheck::Fail(state, "a placement step scored " + std::to_string(scorings) +
                                    " times, not as its kind does");
        return;
    }
    for (auto _ : state)
        world->Run(step);
}

void FrameDraw(benchmark::State& state) {
    static TamoTest::FrameFloor* floor = nullptr;
    if (floor == nullptr)
        floor = new TamoTest::FrameFloor();
    if (!floor->SourceIsSprite()) {
        BenchCheck::Fail(state, "the frame's picture does not blend, copy and skip");
        return;
    }
    for (auto _ : state) {
        floor->Draw();
        benchmark::ClobberMemory();
    }
}

const int kRegistered = [] {
    const struct {
        Step step;
        const char* name;
    } steps[] = {{Step::Pick, "SearchPick"},
                 {Step::Discard, "SearchDiscard"},
                 {Step::Placement, "SearchPlacement"},
                 {Step::NoPlacement, "SearchNoPlacement"},
                 {Step::Score, "ScoreCandidate"}};
    for (const auto& s : steps) {
        for (int hand : {10, 60, 200, 457}) {
            const std::string name = std::string(s.name) + "/" + std::to_string(hand);
            const Step step = s.step;
            benchmark::RegisterBenchmark(
                (name + "/ours").c_str(),
                [step, hand](benchmark::State& state) { SearchStep(state, step, hand); });
            benchmark::RegisterBenchmark((name + "/reference").c_str(), FrameDraw);
        }
    }
    return 0;
}();

}  // namespace

TAMO_BENCHMARK_MAIN()
