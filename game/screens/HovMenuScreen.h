#pragma once
// The in-game menu, opened by the card table's menu button: back to the game, help,
// options, leave. Every choice closes it; the game stands still while it is open.
#include "game/screens/HovPausePopup.h"

class HovMenuScreen : public HovPausePopup {
public:
    explicit HovMenuScreen(HovScreenHost* host);

    void ButtonClick(int id) override;
};
