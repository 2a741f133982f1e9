#pragma once
// First form of the ten levels on two pages of tabs.
#include "game/screens/HovFirstForm.h"

class HovTutorial;

class HovLevelsScreen : public HovFirstForm<HovLevelsScreen> {
public:
    using HovFirstForm::HovFirstForm;
    // Raises the tip of the page shown (tip 10 on the second page).
    void RaisePageTip(HovTutorial*) {}
};
