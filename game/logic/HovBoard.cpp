#include "game/logic/HovBoard.h"

#include "framework/widgets/WidgetManager.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"
#include "game/widgets/PlaceKeeping.h"

void HovBoard::AddChild(Tamo::Widget* child) {
    HovPlaceKeeping::AddChild(*this, child);
}

void HovBoard::RemoveChild(Tamo::Widget* child) {
    HovPlaceKeeping::RemoveChild(*this, child);
}

HovBonusCard* HovBoard::TakeEventCard() {
    if (EventStack == nullptr || EventStack->GetCount() == 0)
        return nullptr;
    return EventStack->TakeCard(0);
}

void HovBoard::MoveBonusCardToScoreCard(HovBonusCard* card, int seatIndex, int category) {
    HovPlayer* seat = GetPlayer(seatIndex);
    HovScoreCard* scoreCard = seat != nullptr ? seat->GetScoreCard() : nullptr;
    if (card == nullptr || scoreCard == nullptr)
        return;
    scoreCard->SetTargetCategory(category);
    const Tamo::Point drop = scoreCard->GetDropPosition();
    AddChild(card);
    // The move adds the score card's screen position; the card now lies on the table.
    const Tamo::Point board = GetScreenPosition();
    card->MoveToScoreCard(scoreCard, drop.x - board.x, drop.y - board.y);
}

void HovBoard::SetComputerScoreCardsEnabled(bool flag) {
    for (int n = 1; n < kSeatCount; ++n) {
        HovPlayer* seat = GetPlayer(n);
        if (seat != nullptr && seat->GetScoreCard() != nullptr)
            seat->GetScoreCard()->SetEnabled(flag);
    }
    if (Tamo::WidgetManager* widgets = Manager())
        widgets->RefreshMouseOver();
}
