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
    static constexpr int kAlphaStep = 6;

    // Made hidden; Show starts the fade in.
    HovBackdrop();

    void Show() { SetVisible(true); }
    void StartHide() { Hiding = true; }
    bool IsHiding() const { return Hiding; }
    int GetAlpha() const { return Alpha; }

    void Update() override;
    void Draw(Tamo::Graphics& g) override;

    bool Hiding = false;
    int Alpha = 0;
};
