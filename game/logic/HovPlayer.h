#pragma once
// First form of a seat: what the cards on the table ask of it. The seats issue
// gives it its piles, its turns and its mark.
#include "framework/widgets/Widget.h"

namespace Tamo {
class Image;
}

class HovBonusCard;
class HovCard;

class HovPlayer : public Tamo::Widget {
public:
    // The seat's owner mark, drawn above the cards it played into projects; none yet.
    Tamo::Image* GetOwnerMark() const { return nullptr; }
    // A card or bonus card the human pressed during this seat's turn.
    void OnCardClicked(HovCard*) {}
    void OnBonusCardClicked(HovBonusCard*) {}
};
