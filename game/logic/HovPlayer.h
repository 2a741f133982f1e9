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
class HovCardArray;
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
    ~HovPlayer() override;
    // Hands the seat's piles, score card and row to the host's deletion.
    void ReleasePiles();

    const std::string& GetName() const { return Name; }
    bool IsHuman() const { return Kind == kHumanKind; }
    bool UsesLinearMultipliers() const { return LinearMultipliers; }
    int GetSeatIndex() const { return SeatIndex; }
    // The seat's owner mark, drawn above the cards it played into projects.
    Tamo::Image* GetOwnerMark() const { return OwnerMark; }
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

    // ---- What the board calls (the seat's own Part fills these; the interim bodies
    // live in HovPlayerInterim.cpp until it does) ----
    static constexpr int kPortraitCount = 20;
    // The owner marks by portrait number 0..19, loaded with the seats (the portraits
    // are HovLookups::portraits).
    static inline Tamo::Image* OwnerMarkPictures[kPortraitCount] = {};

    void SetupPlayer(const std::string& name, HovBoard* board, int seatIndex, Tamo::Image* portrait,
                     Tamo::Image* ownerMark, Tamo::Image* badge1, Tamo::Image* badge2, int kind,
                     bool linearMultipliers, bool sloppy, bool novice, bool setMode, bool nameFlag);
    // One step of the seat's turn; true when the turn is over.
    bool TakeTurn(bool newTurn);
    bool IsAwaitingInput() const;
    int GetTurnState() const { return TurnState; }
    bool MeetsEndCondition() const;
    // Text 397 (capital) or 396 for the human, the name for a computer.
    std::string GetDisplayName(bool capital) const;
    void SetActive(bool active);
    HovCardList* GetHand() const { return Hand; }
    HovCard* GetHandCard(int n) const;
    HovCard* TakeHandCard(int n);
    HovCardArray* GetRow() const { return Row; }
    HovBonusCardList* GetSecondBonusPile() const { return SecondPile; }
    // Held bonus cards numbered BonusPile, KindPiles, CategoryPiles.
    HovBonusCard* TakeBonusCard(int n);
    HovBonusCardList* AddBonusPileForKind(int kind);
    HovBonusCardList* AddCategoryBonusPile(int kind);
    bool WasAllCategoriesAnnounced() const { return AllCategoriesAnnounced; }
    void MarkAllCategoriesAnnounced() { AllCategoriesAnnounced = true; }
    int GetTransferSeat() const { return TransferSeat; }
    unsigned GetTransferCount() const { return TransferCount; }
    bool IsNovice() const { return Novice; }
    int GetSloppiness() const { return Sloppiness; }
    int GetKind() const { return Kind; }
    Tamo::Image* GetBadge(int n) const { return n == 0 ? Badge1 : Badge2; }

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
    Tamo::Image* OwnerMark = nullptr;
    Tamo::Image* Badge1 = nullptr;
    Tamo::Image* Badge2 = nullptr;
    int GameMode = 0;
    bool Active = false;
    bool Novice = false;
    bool NameFlag = false;
    int Sloppiness = 0;
    HovCardArray* Row = nullptr;
    int TurnState = 0;
    int TransferSeat = -1;
    unsigned TransferCount = 0;
    bool AllCategoriesAnnounced = false;
    // The card this seat moved last, until it has arrived.
    HovCard* CardInFlight = nullptr;
    // Set up by the board: the seat made its piles and hands them on when it goes.
    bool OwnsPiles = false;
};
