#pragma once
// What the control tests run against: the shared drawing fakes and a stand-in host
// with its clipboard in memory.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/fonts/Font.h"
#include "framework/graphics/fonts/SysFont.h"
#include "framework/widgets/Listeners.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/support/DrawingFakes.h"
#include "tests/support/TempHome.h"

namespace TamoTest {

// What the controls ask of the application, answered from memory and logged.
// Dialog answers arrive as "pressed d b" and "clicked d b"; each modal step calls
// onStep with its number, and its result says whether the loop goes on.
class FakeHost : public Tamo::WidgetHost, public Tamo::DialogListener {
public:
    std::string ReadClipboardText() override { return clipboard; }
    void WriteClipboardText(const std::string& text) override { clipboard = text; }
    void ChangeCursorKind(int kind) override { cursorKinds.push_back(kind); }
    bool RunModalStep(bool& updated) override {
        updated = false;
        ++steps;
        return onStep ? onStep(steps) : false;
    }
    Tamo::Dialog* LookUpDialog(int id) override {
        auto found = dialogs.find(id);
        return found != dialogs.end() ? found->second : nullptr;
    }
    bool CloseDialogWithId(int id) override {
        closed.push_back(id);
        return dialogs.erase(id) > 0;
    }
    Tamo::DialogListener* DialogAnswers() override { return this; }
    void DialogButtonPressed(int dialogId, int buttonId) override {
        log.push_back("pressed " + std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
    void DialogButtonClicked(int dialogId, int buttonId) override {
        log.push_back("clicked " + std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
    bool Accepts8BitCharacters() const override { return accept8BitCharacters; }
    bool FollowsWithSystemCaret() const override { return false; }
    Platform::Window::WindowHandle CaretWindow() const override { return 0; }
    int DrawingWidth() const override { return 800; }
    int DrawingHeight() const override { return 600; }
    bool Uses3D() const override { return false; }
    std::unique_ptr<Tamo::Font> CreateControlFont(const std::string& faceName, int pointSize,
                                                  int charSet) override {
        return std::make_unique<Tamo::SysFont>(faceName, nullptr, pointSize, charSet);
    }

    std::string clipboard;
    bool accept8BitCharacters = true;
    std::vector<int> cursorKinds;
    int steps = 0;
    std::function<bool(int)> onStep;
    std::map<int, Tamo::Dialog*> dialogs;
    std::vector<int> closed;
    std::vector<std::string> log;
};

// An 800 x 600 manager on a fake host, which is also the current host while the
// test runs, as the application is.
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Tamo::SetCurrentWidgetHost(&host);
        manager->width = 800;
        manager->height = 600;
    }
    void TearDown() override { Tamo::SetCurrentWidgetHost(nullptr); }

    TempHome home;
    FakeHost host;
    Tamo::WidgetManager widgets{&host};
    Tamo::WidgetManager* manager = &widgets;
};

}  // namespace TamoTest
