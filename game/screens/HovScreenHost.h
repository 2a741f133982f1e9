#pragma once
// Every role the application plays for the screens: the card game's and the screens'
// own. The application implements it (a test's fake likewise) and makes each screen
// with it; the screen keeps only the roles it names (HovScreenRoles.h).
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
