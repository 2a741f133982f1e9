#pragma once
// First form of the card table: the set-up and tear-down the application calls, and
// what the cards, piles and stacks ask of it.
#include "framework/widgets/Widget.h"
#include "game/logic/HovGameHost.h"

class HovCardList;
class HovPlayer;

class HovBoard : public Tamo::Widget {
public:
    explicit HovBoard(HovGameHost* host) : host(host) {}

    void SetupBoard() {
        SetBounds(0, 0, 800, 600);
        set = true;
    }
    void TeardownBoard() { set = false; }
    bool IsSetUp() const { return set; }

    // Seat n, 0..3; none until the seats are set up.
    HovPlayer* GetPlayer(int n) const { return n >= 0 && n < 4 ? players[n] : nullptr; }
    int GetCurrentSeat() const { return CurrentSeat; }
    // The shared pulse 0..255 that selection frames follow.
    int GetPulse() const { return Pulse; }
    bool IsBonusDealPhase() const { return Phase == 2; }
    // The curves of a card reveal's tab; no reveal runs yet.
    float CardRevealScale() const { return 1.0f; }
    float CardRevealOffset() const { return 1.0f; }
    float CardRevealAlpha() const { return 0.0f; }
    bool IsCardRevealFlipping() const { return false; }
    // Shows the owners of a project's cards one by one; nothing yet.
    void StartPileReveal(HovCardList*) {}

    HovPlayer* players[4] = {};
    int CurrentSeat = 0;
    int Pulse = 0;
    int Phase = 0;

private:
    [[maybe_unused]] HovGameHost* host;
    bool set = false;
};
