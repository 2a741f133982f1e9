#pragma once
// First form of the card table: the set-up and tear-down the application calls.
#include "framework/widgets/Widget.h"
#include "game/logic/HovGameHost.h"

class HovBoard : public Tamo::Widget {
public:
    explicit HovBoard(HovGameHost* host) : host(host) {}

    void SetupBoard() {
        SetBounds(0, 0, 800, 600);
        set = true;
    }
    void TeardownBoard() { set = false; }
    bool IsSetUp() const { return set; }

private:
    [[maybe_unused]] HovGameHost* host;
    bool set = false;
};
