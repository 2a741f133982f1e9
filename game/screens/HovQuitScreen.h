#pragma once
// The question how to leave a running game: back to it, end it for the title and
// the levels, or quit the program. The game stands still while it is open.
#include "game/screens/HovPausePopup.h"

class HovQuitScreen : public HovPausePopup {
public:
    // The roles of the application this screen takes.
    using Hosts = HovScreenRoles<HovToolTipHost, HovSoundHost, HovPictureHost, HovTableHost,
                                 HovNavigationHost>;

    explicit HovQuitScreen(Hosts host);

    void ButtonClick(int id) override;

private:
    // All the roles above; the base keeps its own part of them.
    Hosts host;
};
