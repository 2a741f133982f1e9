#pragma once
// What the control tests draw into and measure with: an image that records the
// calls Graphics hands it, a font of fixed-width characters that records its text,
// and an application on the headless window layer (whose clipboard is in memory).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/fonts/Font.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/window/Window.h"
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

// An application whose button events are logged, on the headless window layer.
class LoggingApp : public Tamo::TamoAppBase {
public:
    void ButtonPressed(int id) override {
        log.push_back("ButtonPressed(" + std::to_string(id) + ")");
    }
    void ButtonClick(int id) override { log.push_back("ButtonClick(" + std::to_string(id) + ")"); }
    void ModalDialogOpened() override { log.push_back("ModalDialogOpened"); }
    void ModalDialogClosed() override {
        log.push_back("ModalDialogClosed stack=" +
                      std::to_string(widgetManager->modalStack.size()));
    }
    std::vector<std::string> log;
};

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Clock::SetVirtual(true);
        ASSERT_TRUE(Platform::Window::Initialize(Platform::Window::Backend::Headless));
        app = std::make_unique<LoggingApp>();
        manager = app->widgetManager;
        manager->width = 800;
        manager->height = 600;
    }
    void TearDown() override {
        app.reset();
        Platform::Window::Shutdown();
    }

    TempHome home;
    std::unique_ptr<LoggingApp> app;
    Tamo::WidgetManager* manager = nullptr;
};

}  // namespace TamoTest
