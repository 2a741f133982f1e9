#pragma once
// First form of the player's awards and trophies, one page per progress stage.
#include "game/screens/HovFirstForm.h"

class HovAwardsScreen : public HovFirstForm<HovAwardsScreen> {
public:
    HovAwardsScreen(int page, HovScreenHost* host) : HovFirstForm(host), page(page) {}
    // The width of the current profile's line in the heading font.
    int MeasureProfileLine() const { return 0; }
    int GetPage() const { return page; }

private:
    int page;
};
