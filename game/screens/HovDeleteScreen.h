#pragma once
// First form of the question whether to delete a profile.
#include <string>

#include "game/screens/HovFirstForm.h"

class HovDeleteScreen : public HovFirstForm<HovDeleteScreen> {
public:
    using HovFirstForm::HovFirstForm;
    using HovFirstForm::Init;
    // The profile line to ask about.
    bool Init(const std::string& text) {
        question = text;
        return Init();
    }
    std::string question;
};
