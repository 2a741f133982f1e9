#pragma once
// The question how to leave a running game: back to it, end it for the title and
// the levels, or quit the program. The game stands still while it is open.
#include "game/screens/HovPausePopup.h"

class HovQuitScreen : public HovPausePopup {
public:
    explicit HovQuitScreen(HovScreenHost* host);

    void ButtonClick(int id) override;
};
