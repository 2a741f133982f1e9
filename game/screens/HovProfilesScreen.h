#pragma once
// First form of the profiles list: choose, create or delete a player.
#include "game/screens/HovFirstForm.h"

class HovProfilesScreen : public HovFirstForm<HovProfilesScreen> {
public:
    using HovFirstForm::HovFirstForm;
};
