#pragma once
// First form of the question whether to leave the game; pauses the game while shown.
#include "game/screens/HovFirstForm.h"

class HovQuitScreen : public HovFirstForm<HovQuitScreen> {
public:
    using HovFirstForm::HovFirstForm;
};
