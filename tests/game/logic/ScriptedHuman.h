#pragma once
// A player for whole-game tests: each update, now and then, it presses one of the
// things the table offers the human seat, as a player's click would reach it.
#include <cstdint>
#include <vector>

#include "framework/util/RandomGenerator.h"
#include "framework/widgets/Widget.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovCardProject.h"
#include "game/logic/HovPlayer.h"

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
        HovPlayer* current = board.GetPlayer(board.GetCurrentSeat());
        const bool choosesSeat =
            current == human && (board.GetEventKind() == 10 || (current->GetTransferCount() > 0 &&
                                                                current->GetTransferSeat() == -1));
        if (choosesSeat) {
            for (int seat = 1; seat < HovBoard::kSeatCount; ++seat)
                targets.push_back(board.GetPlayer(seat));
        }
        if (targets.empty())
            return;
        Tamo::Widget* target = targets[random.NextBelow(static_cast<uint32_t>(targets.size()))];
        target->MousePressedButton(0, 0, 0, 1);
        ++presses;
    }

    int presses = 0;

private:
    Tamo::RandomGenerator random;
};

}  // namespace TamoTest
