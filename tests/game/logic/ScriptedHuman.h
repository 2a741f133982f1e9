#pragma once
// A player for whole-game tests and the self-play: each update, now and then, it
// chooses one of the things the table offers the human seat (numbered cards, marked
// action cards, enabled seats, projects and score-card categories, a shown tip's
// button). The whole-game tests press it straight; the self-play clicks it.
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

// One thing the player may press: a widget, and where on it. `area` (in the widget's
// own coordinates) is the part a press must land on; empty, the widget's whole hit
// rectangle. A numbered card must be reachable by the mouse: the table offers it.
struct ChooserTarget {
    Tamo::Widget* widget = nullptr;
    Tamo::Rect area;
    bool numbered = false;
    bool bonus = false;
};

// The human's part: every card the table numbers for him, and the computer seats
// while an event card waits for him to choose one. The chooser draws from its own
// generator, so the game's draws stay the game's.
class ScriptedHuman {
public:
    explicit ScriptedHuman(uint32_t seed) : random(seed) {}

    // Now and then, one of the things the player may press; false when nothing is
    // chosen at this update. A shown tip's button comes before the table.
    bool Choose(HovBoard& board, ChooserTarget& chosen, Tamo::Widget* tipButton = nullptr) {
        if (tipButton != nullptr) {
            chosen = ChooserTarget{tipButton, Tamo::Rect(), false, false};
            return true;
        }
        if (board.GetPhase() != HovBoard::kPhaseTurns || random.NextBelow(8) != 0)
            return false;
        std::vector<ChooserTarget> targets;
        auto add = [&targets](HovCard* card) {
            if (card != nullptr && card->GetSelectionNumber() >= 0)
                targets.push_back({card, Tamo::Rect(), true, false});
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
                targets.push_back({board.GetPlayer(seat), Tamo::Rect(), false, false});
        }
        // Projects and score-card categories the table enables for his choice.
        for (int j = 0; j < board.GetProjectCount(); ++j) {
            if (board.GetProject(j)->IsEnabled())
                targets.push_back({board.GetProject(j), Tamo::Rect(), false, false});
        }
        std::vector<ChooserTarget> categories;
        for (int seat = 1; seat < HovBoard::kSeatCount; ++seat) {
            HovScoreCard* card = board.GetPlayer(seat)->GetScoreCard();
            if (card == nullptr || !card->IsEnabled())
                continue;
            for (int c = 0; c < CategoryTables.CategoryCount; ++c) {
                if (card->GetCategoryState(c) <= 0)
                    continue;
                categories.push_back({card, card->GetCategoryRect(c, true, false), false, false});
            }
        }
        // Marked action cards, at a set rate, so that the human plays them too.
        std::vector<ChooserTarget> marked;
        for (int n = 0; HovBonusCard* card = human->GetBonusCard(n); ++n) {
            if (card->GetOwnerSeat() >= 0)
                marked.push_back({card, Tamo::Rect(), false, true});
        }
        if (!marked.empty() && random.NextBelow(3) == 0) {
            chosen = marked[random.NextBelow(static_cast<uint32_t>(marked.size()))];
            return true;
        }
        if (!categories.empty() && (targets.empty() || random.NextBelow(2) == 0)) {
            chosen = categories[random.NextBelow(static_cast<uint32_t>(categories.size()))];
            return true;
        }
        if (targets.empty())
            return false;
        chosen = targets[random.NextBelow(static_cast<uint32_t>(targets.size()))];
        return true;
    }

    // One press, now and then, straight on what the chooser picks, as a click would
    // reach it.
    void Step(HovBoard& board) {
        ChooserTarget target;
        if (!Choose(board, target))
            return;
        Pressed(target);
        const bool inArea = target.area.width > 0 && target.area.height > 0;
        target.widget->MousePressedButton(inArea ? target.area.x + target.area.width / 2 : 0,
                                          inArea ? target.area.y + target.area.height / 2 : 0, 0,
                                          1);
    }
    // Counts a press of the target.
    void Pressed(const ChooserTarget& target) {
        ++presses;
        if (target.bonus)
            ++bonusPresses;
    }

    int presses = 0;
    int bonusPresses = 0;

private:
    Tamo::RandomGenerator random;
};

}  // namespace TamoTest
