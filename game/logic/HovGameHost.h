#pragma once
// What the card table asks of the game's application: every role of the game's
// host together. The application implements it; nothing below game/app sees the
// application itself. A class that needs one role takes that role's interface.
#include "game/logic/HovFileHost.h"
#include "game/logic/HovPictureHost.h"
#include "game/logic/HovSoundHost.h"
#include "game/logic/HovTableHost.h"
#include "game/logic/HovTipHost.h"
#include "game/widgets/HovToolTipHost.h"

// The tool tips' part comes first: the card table and the screens hand this host to
// their tool-tip base.
class HovGameHost : public HovToolTipHost,
                    public HovSoundHost,
                    public HovTipHost,
                    public HovFileHost,
                    public HovPictureHost,
                    public HovTableHost {
protected:
    ~HovGameHost() = default;
};
