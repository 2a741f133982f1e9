#pragma once
// First form of speed, volumes and screen mode; pauses the game while shown.
#include "game/screens/HovFirstForm.h"

class HovOptionsScreen : public HovFirstForm<HovOptionsScreen> {
public:
    using HovFirstForm::HovFirstForm;
    // The width of the current profile's line in the heading font.
    int MeasureProfileLine() const { return 0; }
    // Brings the screen-mode check boxes in line with the application's mode.
    void SyncScreenModeBoxes() { ++screenModeSyncs; }
    int screenModeSyncs = 0;
};
