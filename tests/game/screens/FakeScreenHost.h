#pragma once
// A screen host for the screen tests: the game host's fakes, and the screen
// operations recorded. Showing and hiding screens only counts, except that hiding
// the splash runs what the application runs: the splash pictures are freed.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/resources/PakInterface.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovScreenHost.h"
#include "tests/game/logic/FakeGameHost.h"
#include "tests/support/DrawingFakes.h"

namespace TamoTest {

class FakeScreenHost : public FakeHostOf<HovScreenHost> {
public:
    void ShowSplashScreen(bool show) override {
        screenCalls.push_back(std::string("splash ") + (show ? "on" : "off"));
        if (!show && onSplashHidden)
            onSplashHidden();
    }
    void ShowTitleScreen(bool show) override {
        screenCalls.push_back(std::string("title ") + (show ? "on" : "off"));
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
    bool ShowNewAwardScreen(bool show, int checkBits) override {
        screenCalls.push_back(show ? "award on " + std::to_string(checkBits) : "award off");
        return show && awardComesUp;
    }
    void ShowLevelsScreen(bool show) override {
        screenCalls.push_back(std::string("levels ") + (show ? "on" : "off"));
    }
    void EndGame() override { screenCalls.push_back("end game"); }
    Tamo::Image* GetButtonPicture(int state) const override {
        return state >= 0 && state < 4 ? buttonPictures[state].get() : nullptr;
    }
    Tamo::Font* GetButtonLabelFont() const override { return labelFont.get(); }

    std::function<void()> onSplashHidden;
    double progress = 0.0;
    bool windowed = true;
    bool shutdownRequested = false;
    bool titleShown = false;
    bool awardComesUp = true;
    std::shared_ptr<Tamo::Image> buttonPictures[4] = {
        std::make_shared<Picture>(120, 40), std::make_shared<Picture>(120, 40),
        std::make_shared<Picture>(120, 40), std::make_shared<Picture>(120, 40)};
    std::shared_ptr<Tamo::Font> labelFont = std::make_shared<FixedFont>();
};

// The whole text table as the game has it: the built-in texts and the repository's
// startup and main text files. False (with the host's boxes) when a file does not read.
inline bool LoadGameTexts() {
    HovText::ClearTexts();
    HovText::BuildBuiltInTexts();
    FakeScreenHost host;
    const char* source = std::getenv("TAMO_SOURCE_DIR");
    std::string folder = std::string(source != nullptr ? source : ".") + "/data/texts/";
    const std::pair<const char*, std::pair<int, int>> files[] = {{"startup.txt", {240, 243}},
                                                                 {"main.txt", {243, 560}}};
    for (const auto& [name, range] : files) {
        Tamo::ArchiveFileHandle* file = Tamo::gPakInterface->Open(folder + name, "r");
        if (file == nullptr)
            return false;
        bool good = HovText::LoadTextFile(file, name, host, range.first, range.second);
        Tamo::gPakInterface->Close(file);
        if (!good)
            return false;
    }
    return true;
}

}  // namespace TamoTest
