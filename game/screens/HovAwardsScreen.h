#pragma once
// First form of the player's awards and trophies, one page per progress stage.
// It holds the operations the application calls and draws nothing yet.
#include "framework/widgets/Widget.h"
#include "game/screens/HovScreenHost.h"

class HovAwardsScreen : public Tamo::Widget {
public:
    HovAwardsScreen(int page, HovScreenHost* host) : host(host), page(page) {}

    // Tests make Init fail through this until the screen has a real Init.
    static inline bool initSucceeds = true;

    bool Init() { return initSucceeds; }
    void Shutdown() { ++shutdowns; }
    int shutdowns = 0;
    // The width of the current profile's line in the heading font.
    int MeasureProfileLine() const { return 0; }
    int GetPage() const { return page; }

private:
    [[maybe_unused]] HovScreenHost* host;
    int page;
};
