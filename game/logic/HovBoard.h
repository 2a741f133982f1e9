#pragma once
// First form of the card table: the set-up and tear-down the application calls, and
// what the cards, piles, stacks, seats and score cards ask of it. The table issue
// builds the game on these fields.
#include <string>
#include <vector>

#include "framework/widgets/Widget.h"
#include "game/logic/HovGameHost.h"

class HovBonusCard;
class HovBonusCardList;
class HovCardList;
class HovPlayer;

class HovBoard : public Tamo::Widget {
public:
    static constexpr int kSeatCount = 4;

    explicit HovBoard(HovGameHost* host) : host(host) {}

    void SetupBoard() {
        SetBounds(0, 0, 800, 600);
        set = true;
    }
    void TeardownBoard() { set = false; }
    bool IsSetUp() const { return set; }

    // Cards and bonus cards flying over the table keep their place on the screen.
    void AddChild(Tamo::Widget* child) override;
    void RemoveChild(Tamo::Widget* child) override;

    int GetPlayerCount() const { return kSeatCount; }
    // Seat n, 0..3; none until the seats are set up.
    HovPlayer* GetPlayer(int n) const { return n >= 0 && n < kSeatCount ? players[n] : nullptr; }
    int GetCurrentSeat() const { return CurrentSeat; }
    // The shared pulse 0..255 that selection frames follow.
    int GetPulse() const { return Pulse; }
    bool IsBonusDealPhase() const { return Phase == 2; }
    bool IsGameOver() const { return Phase == 4; }
    // The curves of a card reveal's tab; no reveal runs yet.
    float CardRevealScale() const { return 1.0f; }
    float CardRevealOffset() const { return 1.0f; }
    float CardRevealAlpha() const { return 0.0f; }
    bool IsCardRevealFlipping() const { return false; }
    // Shows the owners of a project's cards one by one; nothing yet.
    void StartPileReveal(HovCardList*) {}

    // The event stack's card at position 0, taken from it; none when it is empty.
    HovBonusCard* TakeEventCard();
    // Makes the card a child of the table and flies it onto the seat's score card,
    // whose target category becomes `category`.
    void MoveBonusCardToScoreCard(HovBonusCard* card, int seatIndex, int category);
    // A move the board waits for.
    void AddMovingBonusCard(HovBonusCard* card) { MovingBonusCards.push_back(card); }
    void SetDelay(int n) { Delay = n; }
    int GetDelay() const { return Delay; }
    void SetStatusText(const std::string& text) { StatusText = text; }
    const std::string& GetStatusText() const { return StatusText; }
    // Whether the human may pick a category on the computer seats' score cards.
    void SetComputerScoreCardsEnabled(bool flag);

    HovPlayer* players[kSeatCount] = {};
    int CurrentSeat = 0;
    int Pulse = 0;
    int Phase = 0;
    // Not owned here until the table issue builds the stacks.
    HovBonusCardList* EventStack = nullptr;
    std::vector<HovBonusCard*> MovingBonusCards;
    int Delay = 0;
    std::string StatusText;

private:
    [[maybe_unused]] HovGameHost* host;
    bool set = false;
};
