#pragma once
// First form of a new player's name, portrait and opponents.
// It holds the operations the application calls and draws nothing yet.
#include "framework/widgets/Widget.h"
#include "game/screens/HovScreenHost.h"

class HovPlayerScreen : public Tamo::Widget {
public:
    HovPlayerScreen(HovScreenHost* host, int slot) : host(host), slot(slot) {}

    // Tests make Init fail through this until the screen has a real Init.
    static inline bool initSucceeds = true;

    bool Init() { return initSucceeds; }
    void Shutdown() { ++shutdowns; }
    int shutdowns = 0;
    int GetSlot() const { return slot; }

private:
    [[maybe_unused]] HovScreenHost* host;
    int slot;
};
