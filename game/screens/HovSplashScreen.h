#pragma once
// First form of the splash screen: it holds its place over the loading and, at its
// first update after loading has been handed over, ends its sequence as the real
// one will: it opens the title screen and hides itself.
#include "framework/widgets/Widget.h"
#include "game/screens/HovScreenHost.h"

class HovSplashScreen : public Tamo::Widget {
public:
    explicit HovSplashScreen(HovScreenHost* host) : host(host) {}

    void Layout() { SetBounds(0, 0, 800, 600); }
    void Shutdown() {}

    void Update() override {
        Tamo::Widget::Update();
        if (!ended && host->LoadingHandedOver()) {
            ended = true;
            host->ShowTitleScreen(true);
            host->ShowSplashScreen(false);
        }
    }

private:
    HovScreenHost* host;
    bool ended = false;
};
