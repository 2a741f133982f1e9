#include "game/logic/HovPlayer.h"

#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCardList.h"

HovPlayer::HovPlayer(int seatIndex, int kind, const std::string& name)
    : Name(name), SeatIndex(seatIndex), Kind(kind) {}

int HovPlayer::GetHandCount() const {
    return Hand != nullptr ? Hand->GetCount() : 0;
}

HovBonusCardList* HovPlayer::GetBonusPile(int kind) const {
    if (!IsHuman())
        return BonusPile;
    for (HovBonusCardList* pile : KindPiles) {
        if (pile != nullptr && pile->GetKind() == kind)
            return pile;
    }
    for (HovBonusCardList* pile : CategoryPiles) {
        if (pile != nullptr && pile->GetKind() == kind)
            return pile;
    }
    return nullptr;
}

int HovPlayer::CountBonusCards() const {
    int count = BonusPile != nullptr ? BonusPile->GetCount() : 0;
    if (IsHuman()) {
        for (const auto* piles : {&KindPiles, &CategoryPiles}) {
            for (HovBonusCardList* pile : *piles)
                count += pile != nullptr ? pile->GetCount() : 0;
        }
    }
    return count;
}

int HovPlayer::CountBonusCardsOfKind(int kind) const {
    if (IsHuman()) {
        HovBonusCardList* pile = GetBonusPile(kind);
        return pile != nullptr ? pile->GetCount() : 0;
    }
    int count = 0;
    if (BonusPile != nullptr) {
        for (int i = 0; i < BonusPile->GetCount(); ++i)
            count += BonusPile->GetCard(i)->GetKind() == kind;
    }
    return count;
}
