#pragma once
// First form of a seat: what the cards, the stacks and the score card ask of it. The
// seats issue builds the seat itself (set-up, drawing, turns and the owner mark) on
// these fields; until then the board or a test fills them.
#include <string>
#include <vector>

#include "framework/widgets/Widget.h"

namespace Tamo {
class Font;
class Image;
}  // namespace Tamo

class HovBoard;
class HovBonusCard;
class HovBonusCardList;
class HovCard;
class HovCardList;
class HovScoreCard;

class HovPlayer : public Tamo::Widget {
public:
    // The human seat is kind 2; computer seats are kinds 0 and 1.
    static constexpr int kHumanKind = 2;

    // The seats' name font (text 25) and name-plate picture, loaded with the seats;
    // the results screen draws the names with them.
    static inline Tamo::Font* NameFont = nullptr;
    static inline Tamo::Image* NamePlatePicture = nullptr;

    HovPlayer() = default;
    HovPlayer(int seatIndex, int kind, const std::string& name);

    const std::string& GetName() const { return Name; }
    bool IsHuman() const { return Kind == kHumanKind; }
    bool UsesLinearMultipliers() const { return LinearMultipliers; }
    int GetSeatIndex() const { return SeatIndex; }
    // The seat's owner mark, drawn above the cards it played into projects; none yet.
    Tamo::Image* GetOwnerMark() const { return nullptr; }
    HovScoreCard* GetScoreCard() const { return ScoreCard; }
    Tamo::Image* GetPortrait() const { return Portrait; }
    int GetScore() const { return Score; }
    HovBonusCardList* GetPendingBonusPile() const { return PendingPile; }
    int GetHandCount() const;

    // A computer seat keeps every bonus card on one pile, whatever its kind; the human
    // seat one pile per kind: the first kind pile, then category pile, of that kind.
    HovBonusCardList* GetBonusPile(int kind) const;
    // The cards of every bonus pile (the pending and second piles not counted).
    int CountBonusCards() const;
    int CountBonusCardsOfKind(int kind) const;

    // A card or bonus card the human pressed during this seat's turn; the turns issue
    // acts on them.
    void OnCardClicked(HovCard*) {}
    void OnBonusCardClicked(HovBonusCard*) {}

    // Not owned here until the seats issue builds them.
    HovBoard* Board = nullptr;
    std::string Name;
    int SeatIndex = 0;
    int Kind = kHumanKind;
    bool LinearMultipliers = false;
    bool SetMode = false;
    HovCardList* Hand = nullptr;
    HovBonusCardList* BonusPile = nullptr;
    std::vector<HovBonusCardList*> KindPiles;
    std::vector<HovBonusCardList*> CategoryPiles;
    HovBonusCardList* PendingPile = nullptr;
    HovBonusCardList* SecondPile = nullptr;
    HovScoreCard* ScoreCard = nullptr;
    Tamo::Image* Portrait = nullptr;
    int Score = 0;
};
