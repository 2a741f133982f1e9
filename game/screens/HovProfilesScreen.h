#pragma once
// First form of the profiles list: choose, create or delete a player.
// It holds the operations the application calls and draws nothing yet.
#include "framework/widgets/Widget.h"
#include "game/screens/HovScreenHost.h"

class HovProfilesScreen : public Tamo::Widget {
public:
    explicit HovProfilesScreen(HovScreenHost* host) : host(host) {}

    // Tests make Init fail through this until the screen has a real Init.
    static inline bool initSucceeds = true;

    bool Init() { return initSucceeds; }
    void Shutdown() { ++shutdowns; }
    int shutdowns = 0;

private:
    [[maybe_unused]] HovScreenHost* host;
};
