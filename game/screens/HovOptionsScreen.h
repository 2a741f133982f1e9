#pragma once
// First form of speed, volumes and screen mode; pauses the game while shown.
// It holds the operations the application calls and draws nothing yet.
#include "framework/widgets/Widget.h"
#include "game/screens/HovScreenHost.h"

class HovOptionsScreen : public Tamo::Widget {
public:
    explicit HovOptionsScreen(HovScreenHost* host) : host(host) {}

    // Tests make Init fail through this until the screen has a real Init.
    static inline bool initSucceeds = true;

    bool Init() { return initSucceeds; }
    void Shutdown() { ++shutdowns; }
    int shutdowns = 0;
    int MeasureProfileLine() const { return 0; }
    // Brings the screen-mode check boxes in line with the application's mode.
    void SyncScreenModeBoxes() { ++screenModeSyncs; }
    int screenModeSyncs = 0;

private:
    [[maybe_unused]] HovScreenHost* host;
};
