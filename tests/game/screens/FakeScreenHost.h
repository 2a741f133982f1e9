#pragma once
// A screen host for the screen tests: the game host's fakes, and the screen
// operations recorded. Showing and hiding screens only counts, except that hiding
// the splash runs what the application runs: the splash pictures are freed.
#include <string>
#include <vector>

#include "game/screens/HovScreenHost.h"
#include "tests/game/logic/FakeGameHost.h"

namespace TamoTest {

class FakeScreenHost : public FakeHostOf<HovScreenHost> {
public:
    void ShowSplashScreen(bool show) override {
        calls.push_back(std::string("splash ") + (show ? "on" : "off"));
        if (!show && onSplashHidden)
            onSplashHidden();
    }
    void ShowTitleScreen(bool show) override {
        calls.push_back(std::string("title ") + (show ? "on" : "off"));
        titleShown = show;
    }
    bool LoadingHandedOver() const override { return progress >= 1.0; }
    HovTutorial* GetTipOverlay() const override { return nullptr; }
    double LoadingProgress() override { return progress; }
    bool IsWindowedMode() const override { return windowed; }
    bool IsShutdownRequested() const override { return shutdownRequested; }
    bool TitleScreenShown() const override { return titleShown; }
    int DrawingAreaWidth() const override { return 800; }
    int DrawingAreaHeight() const override { return 600; }

    std::vector<std::string> calls;
    std::function<void()> onSplashHidden;
    double progress = 0.0;
    bool windowed = true;
    bool shutdownRequested = false;
    bool titleShown = false;
};

}  // namespace TamoTest
