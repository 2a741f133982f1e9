/*
 * Draws a screen's page into one picture, made at the first render and drawn over by later ones.
 */
#include "game/screens/HovPageSnapshot.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "game/logic/HovPictureHost.h"

void HovPageSnapshot::Render(HovPictureHost& host, Tamo::Widget& screen, Tamo::Image* background,
                             Tamo::Image* page) {
    state = kRendering;
    if (picture == nullptr) {
        if (background != nullptr)
            picture.reset(host.DuplicateGameImage(background));
    } else if (background != nullptr) {
        Tamo::Graphics g(picture.get());
        g.DrawImage(background, 0, 0);
    }
    // Reached when the first render has no background to duplicate or the duplication gives null;
    // the screen is then not drawn here.
    if (picture == nullptr) {
        state = kNone;
        return;
    }
    Tamo::Graphics g(picture.get());
    if (page != nullptr)
        g.DrawImage(page, 0, 0);
    screen.Draw(g);
    state = kValid;
}
