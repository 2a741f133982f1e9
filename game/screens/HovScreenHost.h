#pragma once
// What the screens ask of the game's application: the card game's roles and the
// screens' own. The application implements it; no screen sees the application
// itself.
#include "game/logic/HovGameHost.h"
#include "game/screens/HovNavigationHost.h"
#include "game/screens/HovSettingsHost.h"
#include "game/screens/HovStartupHost.h"
#include "game/screens/HovTipOverlayHost.h"

class HovScreenHost : public HovGameHost,
                      public HovNavigationHost,
                      public HovSettingsHost,
                      public HovStartupHost,
                      public HovTipOverlayHost {
protected:
    ~HovScreenHost() = default;
};
