#pragma once
// A dark panel with clipped corners that fades in behind the upper row and the event
// stack in game mode 2, and fades out before it hides.
#include "framework/widgets/Widget.h"

namespace Tamo {
class Graphics;
}

class HovBackdrop : public Tamo::Widget {
public:
    static constexpr int kFullAlpha = 162;
    static constexpr int kFadeStep = 6;

    // Made hidden; Show starts the fade in.
    HovBackdrop();

    void Show() { SetVisible(true); }
    void StartHide() { hiding = true; }
    bool IsHiding() const { return hiding; }
    int GetAlpha() const { return alpha; }

    void Update() override;
    void Draw(Tamo::Graphics& g) override;

    bool hiding = false;
    int alpha = 0;
};
