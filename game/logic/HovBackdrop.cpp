/*
 * Draws a translucent black panel and moves its opacity one step per update, up to full while
 * visible and down to zero after StartHide, when it also hides itself.
 */
#include "game/logic/HovBackdrop.h"

#include "framework/graphics/Graphics.h"
#include "framework/util/Color.h"
#include "game/logic/HovGlobals.h"

HovBackdrop::HovBackdrop() {
    mouseVisible = false;
    SetVisible(false);
}

void HovBackdrop::Update() {
    if (PauseCounter > 0)
        return;
    Tamo::Widget::Update();
    if (Hiding) {
        Invalidate();
        // From 162 the fade takes 27 updates; the last one sets zero exactly, never below.
        if (Alpha > kAlphaStep) {
            Alpha -= kAlphaStep;
        } else {
            Alpha = 0;
            Hiding = false;
            SetVisible(false);
        }
    } else if (visible && Alpha < kFullAlpha) {
        Invalidate();
        Alpha = Alpha + kAlphaStep < kFullAlpha ? Alpha + kAlphaStep : kFullAlpha;
    }
}

void HovBackdrop::Draw(Tamo::Graphics& g) {
    const int w = width;
    const int h = height;
    g.SetColor(Tamo::Color(0, 0, 0, Alpha));
    // The edge lines stop one pixel short of the corners, which stay clear.
    g.DrawLine(1, 0, w - 2, 0);
    g.DrawLine(0, 1, 0, h - 2);
    g.DrawLine(1, h - 1, w - 2, h - 1);
    g.DrawLine(w - 1, 1, w - 1, h - 2);
    g.FillRect(1, 1, w - 2, h - 2);
}
