#pragma once
// The dark panel that game mode 2 fades in behind the upper row during a payout and
// behind the event stack while an event card lies there.
#include "framework/widgets/Widget.h"

class HovBackdrop : public Tamo::Widget {
public:
    static constexpr int kFullAlpha = 162;
    static constexpr int kAlphaStep = 6;

    void Update() override;
    void Draw(Tamo::Graphics& g) override;

    void Show() { SetVisible(true); }
    void StartHide() { Hiding = true; }
    bool IsHiding() const { return Hiding; }
    int GetAlpha() const { return Alpha; }

    bool Hiding = false;
    int Alpha = 0;
};
