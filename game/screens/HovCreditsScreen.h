#pragma once
// First form of who made the game; pauses the game while shown.
#include "game/screens/HovFirstForm.h"

class HovCreditsScreen : public HovFirstForm<HovCreditsScreen> {
public:
    using HovFirstForm::HovFirstForm;
};
