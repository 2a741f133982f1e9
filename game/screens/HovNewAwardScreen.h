#pragma once
// First form of the pop-up that announces one new record or award after a game.
#include "game/screens/HovFirstForm.h"

class HovBoard;

class HovNewAwardScreen : public HovFirstForm<HovNewAwardScreen> {
public:
    HovNewAwardScreen(HovScreenHost* host, HovBoard* board, int checkBits)
        : HovFirstForm(host), board(board), checkBits(checkBits) {}

    int GetCheckBits() const { return checkBits; }

private:
    [[maybe_unused]] HovBoard* board;
    int checkBits;
};
