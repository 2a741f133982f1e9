#pragma once
// First form of the card table: the set-up and tear-down the application calls, and
// what the cards, piles, stacks, seats and score cards ask of it. The table issue
// builds the game on these fields.
#include <string>
#include <vector>

#include "framework/widgets/Widget.h"
#include "game/logic/HovGameHost.h"

namespace Tamo {
class Image;
}  // namespace Tamo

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

    // The two sparkle pictures (cel grids of 10 rows by 19 columns): the first drawn
    // tinted, the second additively.
    static inline Tamo::Image* SparklePictures[2] = {nullptr, nullptr};

    // ---- Results: what the results and new-award screens read ----
    int GetEndTimer() const { return EndTimer; }
    // The seat at final place n; none while the place is unrevealed.
    HovPlayer* GetPlayerAtPlace(int n) const {
        if (n < 0 || n >= kSeatCount || PlaceSeats[n] < 0)
            return nullptr;
        return GetPlayer(PlaceSeats[n]);
    }
    // The score at final place n; -1 while unrevealed.
    int GetScoreAtPlace(int n) const {
        if (n < 0 || n >= kSeatCount || PlaceSeats[n] < 0)
            return -1;
        return PlaceScores[n];
    }
    bool HumanWon() const { return humanWon; }
    int GetProgressGained() const { return ProgressGained; }
    int GetStartProgress() const { return StartProgress; }
    int GetLevelCapacity() const { return LevelCapacity; }
    int GetRecordScore() const { return RecordScore; }
    int GetRecordMargin() const { return RecordMargin; }
    int GetRecordFlags() const { return RecordFlags; }
    int GetCompletionState() const { return Completion; }
    int GetPendingAwardCount() const { return PendingAwards; }
    void TakePendingAward() {
        if (PendingAwards > 0)
            --PendingAwards;
    }

    HovPlayer* players[kSeatCount] = {};
    int CurrentSeat = 0;
    int Pulse = 0;
    int Phase = 0;
    // Not owned here until the table issue builds the stacks.
    HovBonusCardList* EventStack = nullptr;
    std::vector<HovBonusCard*> MovingBonusCards;
    int Delay = 0;
    std::string StatusText;
    // Final places: seat index per place (-1 not yet revealed), scores best first.
    int PlaceSeats[kSeatCount] = {-1, -1, -1, -1};
    int PlaceScores[kSeatCount] = {};
    int EndTimer = 0;
    bool humanWon = false;
    int ProgressGained = 0;
    int StartProgress = 0;
    int LevelCapacity = 0;
    int RecordScore = -1;
    int RecordMargin = -1;
    int RecordFlags = 0;
    int Completion = 0;
    int PendingAwards = 0;

private:
    [[maybe_unused]] HovGameHost* host;
    bool set = false;
};
