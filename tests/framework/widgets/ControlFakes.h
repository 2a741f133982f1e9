#pragma once
// What the control tests draw into and measure with: an image that records the
// calls Graphics hands it, a font of fixed-width characters that records its text,
// and a stand-in host with its clipboard in memory.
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
#include "tests/support/TempHome.h"

namespace TamoTest {

struct DrawnCall {
    std::string op;
    Tamo::Rect rect;
    Tamo::Color color;
    const Tamo::Image* image = nullptr;
    std::string text;
    int x = 0;
    int y = 0;
};

class RecordingImage : public Tamo::Image {
public:
    RecordingImage(int w, int h) {
        width = w;
        height = h;
    }
    void FillRect(const Tamo::Rect& rect, const Tamo::Color& color, Tamo::DrawMode) override {
        calls.push_back({"FillRect", rect, color, nullptr, "", rect.x, rect.y});
    }
    void DrawRect(const Tamo::Rect& rect, const Tamo::Color& color, Tamo::DrawMode) override {
        calls.push_back({"DrawRect", rect, color, nullptr, "", rect.x, rect.y});
    }
    void DrawLine(double x1, double y1, double x2, double y2, const Tamo::Color& color,
                  Tamo::DrawMode) override {
        calls.push_back({"DrawLine",
                         Tamo::Rect(static_cast<int>(x1), static_cast<int>(y1),
                                    static_cast<int>(x2), static_cast<int>(y2)),
                         color, nullptr, "", static_cast<int>(x1), static_cast<int>(y1)});
    }
    void DrawImage(Tamo::Image* image, int x, int y, const Tamo::Rect& source,
                   const Tamo::Color& color, Tamo::DrawMode) override {
        calls.push_back({"DrawImage", source, color, image, "", x, y});
    }
    std::vector<DrawnCall> Named(const std::string& op) const {
        std::vector<DrawnCall> out;
        for (const auto& c : calls)
            if (c.op == op)
                out.push_back(c);
        return out;
    }
    std::vector<DrawnCall> calls;
};

// A plain picture for the controls to show.
class Picture : public Tamo::Image {
public:
    Picture(int w, int h) {
        width = w;
        height = h;
    }
};

// Every character is `advance` pixels wide except '\x7F', which takes no room.
// Counts what it measured, to catch measuring that grows with the text squared.
class FixedFont : public Tamo::Font {
public:
    explicit FixedFont(int advance = 6, int fontAscent = 12, int fontHeight = 16)
        : charWidth(advance) {
        ascent = fontAscent;
        height = fontHeight;
    }
    FixedFont(const FixedFont& other) = default;
    int StringWidth(const std::string& text) const override {
        ++measureCalls;
        measuredBytes += static_cast<long long>(text.size());
        int w = 0;
        for (char c : text)
            w += CharWidth(c);
        return w;
    }
    int CharWidth(char c) const override { return c == '\x7F' ? 0 : charWidth; }
    void DrawString(Tamo::Graphics&, int x, int y, const std::string& text,
                    const Tamo::Color& color, const Tamo::Rect& clip) override {
        drawn->push_back({"DrawString", clip, color, nullptr, text, x, y});
    }
    std::unique_ptr<Tamo::Font> Duplicate() const override {
        return std::make_unique<FixedFont>(*this);
    }

    int charWidth;
    // Shared by every copy, so a control's own duplicate reports here too.
    std::shared_ptr<std::vector<DrawnCall>> drawn = std::make_shared<std::vector<DrawnCall>>();
    mutable long long measureCalls = 0;
    mutable long long measuredBytes = 0;
};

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
