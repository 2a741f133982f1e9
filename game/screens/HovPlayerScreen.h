#pragma once
// First form of a new player's name, portrait and opponents.
#include "game/screens/HovFirstForm.h"

class HovPlayerScreen : public HovFirstForm<HovPlayerScreen> {
public:
    HovPlayerScreen(HovScreenHost* host, int slot) : HovFirstForm(host), slot(slot) {}
    int GetSlot() const { return slot; }

private:
    int slot;
};
