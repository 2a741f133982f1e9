#pragma once
// What every screen's first form holds until its own issue fills it in: the host, an
// Init that answers true (tests make it fail through initSucceeds, one flag per
// screen class) and a counted Shutdown. It draws nothing.
#include "framework/widgets/Widget.h"
#include "game/screens/HovScreenHost.h"

template <class Screen>
class HovFirstForm : public Tamo::Widget {
public:
    explicit HovFirstForm(HovScreenHost* screenHost) : host(screenHost) {}

    static inline bool initSucceeds = true;

    bool Init() { return initSucceeds; }
    void Shutdown() { ++shutdowns; }
    int shutdowns = 0;

protected:
    HovScreenHost* host;
};
