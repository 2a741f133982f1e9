#pragma once
// First form of the places and scores at the end of a game.
// It holds the operations the application calls and draws nothing yet.
#include "framework/widgets/Widget.h"
#include "game/screens/HovScreenHost.h"

class HovBoard;

class HovResultsScreen : public Tamo::Widget {
public:
    HovResultsScreen(HovScreenHost* host, HovBoard* board) : host(host), board(board) {}

    // Tests make Init fail through this until the screen has a real Init.
    static inline bool initSucceeds = true;

    bool Init() { return initSucceeds; }
    void Shutdown() { ++shutdowns; }
    int shutdowns = 0;

private:
    [[maybe_unused]] HovScreenHost* host;
    HovBoard* board;
};
