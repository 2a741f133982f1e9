#pragma once
// First form of the places and scores at the end of a game.
#include "game/screens/HovFirstForm.h"

class HovBoard;

class HovResultsScreen : public HovFirstForm<HovResultsScreen> {
public:
    HovResultsScreen(HovScreenHost* host, HovBoard* board) : HovFirstForm(host), board(board) {}

private:
    [[maybe_unused]] HovBoard* board;
};
