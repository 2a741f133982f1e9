#pragma once
// First form of the ten levels on two pages of tabs.
// It holds the operations the application calls and draws nothing yet.
#include "framework/widgets/Widget.h"
#include "game/screens/HovScreenHost.h"

class HovTutorial;

class HovLevelsScreen : public Tamo::Widget {
public:
    explicit HovLevelsScreen(HovScreenHost* host) : host(host) {}

    // Tests make Init fail through this until the screen has a real Init.
    static inline bool initSucceeds = true;

    bool Init() { return initSucceeds; }
    void Shutdown() { ++shutdowns; }
    int shutdowns = 0;
    // Raises the tip of the page shown (tip 10 on the second page).
    void RaisePageTip(HovTutorial* overlay) { (void)overlay; }

private:
    [[maybe_unused]] HovScreenHost* host;
};
