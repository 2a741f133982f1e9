#pragma once
// First form of the pop-up that announces one new record or award after a game.
// It holds the operations the application calls and draws nothing yet.
#include "framework/widgets/Widget.h"
#include "game/screens/HovScreenHost.h"

class HovBoard;

class HovNewAwardScreen : public Tamo::Widget {
public:
    HovNewAwardScreen(HovScreenHost* host, HovBoard* board, int checkBits)
        : host(host), board(board), checkBits(checkBits) {}

    static inline bool initSucceeds = true;

    bool Init() { return initSucceeds; }
    void Shutdown() { ++shutdowns; }
    int shutdowns = 0;
    int GetCheckBits() const { return checkBits; }

private:
    [[maybe_unused]] HovScreenHost* host;
    [[maybe_unused]] HovBoard* board;
    int checkBits;
};
