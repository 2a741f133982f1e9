#pragma once
// A player for whole-game tests: each update, now and then, it presses one of the
// things the table offers the human seat (numbered cards, marked action cards,
// enabled seats, projects and score-card categories), as a click would reach it.
#include <cstdint>
#include <vector>

#include "framework/util/RandomGenerator.h"
#include "framework/util/Rect.h"
#include "framework/widgets/Widget.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovCardProject.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"

namespace TamoTest {

// The human's part: every card the table numbers for him, and the computer seats
// while an event card waits for him to choose one. The chooser draws from its own
// generator, so the game's draws stay the game's.
class ScriptedHuman {
public:
    explicit ScriptedHuman(uint32_t seed) : random(seed) {}

    // One press, now and then, on something the player may press; the number of
    // presses so far.
    void Step(HovBoard& board) {
        if (board.GetPhase() != HovBoard::kPhaseTurns || random.NextBelow(8) != 0)
            return;
        std::vector<Tamo::Widget*> targets;
        auto add = [&targets](HovCard* card) {
            if (card != nullptr && card->GetSelectionNumber() >= 0)
                targets.push_back(card);
        };
        for (HovCardList* pile : {board.GetDiscardPile(), board.GetDrawPile()}) {
            if (pile->GetCount() > 0)
                add(pile->GetCard(pile->GetCount() - 1));
        }
        for (int slot = 0; slot < HovBoard::kRowSlots; ++slot) {
            add(board.GetLowerRowCard(slot));
            add(board.GetUpperRowCard(slot));
        }
        for (int j = 0; j < board.GetProjectCount(); ++j) {
            for (int k = 0; k < board.GetProject(j)->GetCount(); ++k)
                add(board.GetProject(j)->GetCard(k));
        }
        HovPlayer* human = board.GetPlayer(0);
        for (int i = 0; i < human->GetHandCount(); ++i)
            add(human->GetHandCard(i));
        // The computer seats while the table enables them for his choice.
        for (int seat = 1; seat < HovBoard::kSeatCount; ++seat) {
            if (board.GetPlayer(seat)->IsActive())
                targets.push_back(board.GetPlayer(seat));
        }
        // Projects and score-card categories the table enables for his choice.
        for (int j = 0; j < board.GetProjectCount(); ++j) {
            if (board.GetProject(j)->IsEnabled())
                targets.push_back(board.GetProject(j));
        }
        struct Press {
            Tamo::Widget* widget;
            int x, y;
        };
        std::vector<Press> categories;
        for (int seat = 1; seat < HovBoard::kSeatCount; ++seat) {
            HovScoreCard* card = board.GetPlayer(seat)->GetScoreCard();
            if (card == nullptr || !card->IsEnabled())
                continue;
            for (int c = 0; c < CategoryTables.CategoryCount; ++c) {
                if (card->GetCategoryState(c) <= 0)
                    continue;
                const Tamo::Rect r = card->GetCategoryRect(c, true, false);
                categories.push_back({card, r.x + r.width / 2, r.y + r.height / 2});
            }
        }
        // Marked action cards, at a set rate, so that the human plays them too.
        std::vector<Tamo::Widget*> marked;
        for (int n = 0; HovBonusCard* card = human->GetBonusCard(n); ++n) {
            if (card->GetOwnerSeat() >= 0)
                marked.push_back(card);
        }
        if (!marked.empty() && random.NextBelow(3) == 0) {
            marked[random.NextBelow(static_cast<uint32_t>(marked.size()))]->MousePressedButton(
                0, 0, 0, 1);
            ++presses;
            ++bonusPresses;
            return;
        }
        if (!categories.empty() && (targets.empty() || random.NextBelow(2) == 0)) {
            const Press& press =
                categories[random.NextBelow(static_cast<uint32_t>(categories.size()))];
            press.widget->MousePressedButton(press.x, press.y, 0, 1);
            ++presses;
            return;
        }
        if (targets.empty())
            return;
        Tamo::Widget* target = targets[random.NextBelow(static_cast<uint32_t>(targets.size()))];
        target->MousePressedButton(0, 0, 0, 1);
        ++presses;
    }

    int presses = 0;
    int bonusPresses = 0;

private:
    Tamo::RandomGenerator random;
};

}  // namespace TamoTest
