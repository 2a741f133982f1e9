#pragma once
// First form of the in-game menu; pauses the game while shown.
#include "game/screens/HovFirstForm.h"

class HovMenuScreen : public HovFirstForm<HovMenuScreen> {
public:
    using HovFirstForm::HovFirstForm;
};
