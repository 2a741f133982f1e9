#pragma once
// What the screens ask of the game's application, beyond what the card game asks.
// The application implements it; no screen sees the application itself.
#include "game/logic/HovGameHost.h"

class HovTutorial;

class HovScreenHost : public HovGameHost {
public:
    virtual void ShowSplashScreen(bool show) = 0;
    virtual void ShowTitleScreen(bool show) = 0;
    // Loading has finished and the main thread has taken over its results.
    virtual bool LoadingHandedOver() const = 0;
    // The menus' tip overlay; null before loading has finished.
    virtual HovTutorial* GetTipOverlay() const = 0;

protected:
    ~HovScreenHost() = default;
};
