#pragma once
// First form of the card table: the set-up and tear-down the application calls, and
// the result accessors the results and new-award screens read.
#include <vector>

#include "framework/widgets/Widget.h"
#include "game/logic/HovGameHost.h"

namespace Tamo {
class Image;
}  // namespace Tamo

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

    // The two sparkle pictures (cel grids of 10 rows by 19 columns): the first drawn
    // tinted, the second additively.
    static inline Tamo::Image* SparklePictures[2] = {nullptr, nullptr};

    // ---- Results ----
    int GetPlayerCount() const { return static_cast<int>(PlaceSeats.size()); }
    HovPlayer* GetPlayer(int n) const { return Players[n]; }
    int GetEndTimer() const { return EndTimer; }
    // The seat at final place n; none while the place is unrevealed.
    HovPlayer* GetPlayerAtPlace(int n) const {
        if (n < 0 || n >= GetPlayerCount() || PlaceSeats[n] < 0)
            return nullptr;
        return Players[PlaceSeats[n]];
    }
    // The score at final place n; -1 while unrevealed.
    int GetScoreAtPlace(int n) const {
        if (n < 0 || n >= GetPlayerCount() || PlaceSeats[n] < 0)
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

    std::vector<HovPlayer*> Players;
    std::vector<int> PlaceSeats;
    std::vector<int> PlaceScores;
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
