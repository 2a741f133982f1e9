#pragma once
// The in-game menu, opened by the card table's menu button: back to the game, help,
// options, leave. Every choice closes it; the game stands still while it is open.
#include "game/screens/HovPausePopup.h"

class HovMenuScreen : public HovPausePopup {
public:
    // The roles of the application this screen takes.
    using Hosts = HovScreenRoles<HovToolTipHost, HovSoundHost, HovFileHost, HovPictureHost,
                                 HovTableHost, HovNavigationHost, HovTipOverlayHost>;

    explicit HovMenuScreen(Hosts host);

    void ButtonClick(int id) override;

private:
    // All the roles above; the base keeps its own part of them.
    Hosts host;
};
