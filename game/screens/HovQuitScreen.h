#pragma once
// First form of asks whether to leave the game; pauses the game while shown.
// It holds the operations the application calls and draws nothing yet.
#include "framework/widgets/Widget.h"
#include "game/screens/HovScreenHost.h"

class HovQuitScreen : public Tamo::Widget {
public:
    explicit HovQuitScreen(HovScreenHost* host) : host(host) {}

    // Tests make Init fail through this until the screen has a real Init.
    static inline bool initSucceeds = true;

    bool Init() { return initSucceeds; }
    void Shutdown() { ++shutdowns; }
    int shutdowns = 0;

private:
    [[maybe_unused]] HovScreenHost* host;
};
