#pragma once
// First form of asks whether to delete a profile.
// It holds the operations the application calls and draws nothing yet.
#include <string>

#include "framework/widgets/Widget.h"
#include "game/screens/HovScreenHost.h"

class HovDeleteScreen : public Tamo::Widget {
public:
    explicit HovDeleteScreen(HovScreenHost* host) : host(host) {}

    // Tests make Init fail through this until the screen has a real Init.
    static inline bool initSucceeds = true;

    bool Init() { return initSucceeds; }
    void Shutdown() { ++shutdowns; }
    int shutdowns = 0;
    // The profile line to ask about.
    bool Init(const std::string& text) {
        question = text;
        return Init();
    }
    std::string question;

private:
    [[maybe_unused]] HovScreenHost* host;
};
