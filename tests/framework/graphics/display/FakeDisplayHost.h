#pragma once
// A display host with no application behind it: it records the settings the display
// writes, answers the 3-D decision's inputs tests set, and plays no demo unless told.
#include <string>
#include <vector>

#include "framework/graphics/display/DisplayHost.h"
#include "platform/window/Window.h"

namespace Tamo {

class FakeDisplayHost : public DisplayHost {
public:
    bool IsWindowMinimisedForDisplay() const override { return minimised; }
    bool WriteDisplaySetting(const std::string& name, const std::string& text) override {
        writes.push_back(name + "=" + text);
        return true;
    }
    VideoCardTestInputs VideoCardTestInputsForDisplay() const override { return inputs; }
    std::string DisplaySettingsKey() const override { return settingsKey; }
    bool IsPlayingDemoForDisplay() const override { return playing; }
    std::string SyncDisplayTextWithDemo(const std::string& text) override {
        if (playing) {
            std::string recorded = recordedTexts.empty() ? std::string() : recordedTexts.front();
            if (!recordedTexts.empty())
                recordedTexts.erase(recordedTexts.begin());
            return recorded;
        }
        return text;
    }
    bool SyncDisplayFlagWithDemo(bool flag) override { return playing ? recordedFlag : flag; }
    void FreshVideoCardResult() override { ++freshResults; }

    bool minimised = false;
    std::vector<std::string> writes;
    VideoCardTestInputs inputs;
    std::string settingsKey;
    bool playing = false;
    std::vector<std::string> recordedTexts;  // failure, then warning
    bool recordedFlag = false;
    int freshResults = 0;
};

// A shown framed window with an 800 x 600 client area, for a display to set up on.
inline Platform::Window::WindowHandle MakeDisplayWindow() {
    namespace Window = Platform::Window;
    Window::WindowDesc desc;
    desc.kind = Window::WindowKind::Framed;
    desc.title = "display";
    desc.width = 802;
    desc.height = 631;
    desc.procedure = [](Window::WindowHandle window, uint32_t message, Window::WPARAM wparam,
                        Window::LPARAM lparam) {
        return Window::DefaultProcessing(window, message, wparam, lparam);
    };
    Window::WindowHandle window = Window::CreateWindow(desc);
    Window::ShowWindow(window, Window::SW_SHOWNORMAL);
    return window;
}

}  // namespace Tamo
