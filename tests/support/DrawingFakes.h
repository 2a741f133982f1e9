#pragma once
// What drawing tests draw into and measure with: an image that records the calls
// Graphics hands it (with their draw modes), a plain picture, and a font of
// fixed-width characters that records its text. Shared by the framework's control
// tests and the game's widget and screen tests.
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/fonts/Font.h"

namespace TamoTest {

struct DrawnCall {
    std::string op;
    Tamo::Rect rect;
    Tamo::Color color;
    const Tamo::Image* image = nullptr;
    std::string text;
    int x = 0;
    int y = 0;
    Tamo::DrawMode mode = Tamo::DRAWMODE_NORMAL;
    // Stretched draws: where the source went.
    Tamo::Rect dest;
};

class RecordingImage : public Tamo::Image {
public:
    RecordingImage(int w, int h) {
        width = w;
        height = h;
    }
    void FillRect(const Tamo::Rect& rect, const Tamo::Color& color, Tamo::DrawMode mode) override {
        Record({"FillRect", rect, color, nullptr, "", rect.x, rect.y, mode, {}});
    }
    void DrawRect(const Tamo::Rect& rect, const Tamo::Color& color, Tamo::DrawMode mode) override {
        Record({"DrawRect", rect, color, nullptr, "", rect.x, rect.y, mode, {}});
    }
    void DimRect(const Tamo::Rect& rect) override {
        Record({"DimRect", rect, {}, nullptr, "", rect.x, rect.y, Tamo::DRAWMODE_NORMAL, {}});
    }
    void DrawLine(double x1, double y1, double x2, double y2, const Tamo::Color& color,
                  Tamo::DrawMode mode) override {
        Record({"DrawLine",
                Tamo::Rect(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                           static_cast<int>(y2)),
                color,
                nullptr,
                "",
                static_cast<int>(x1),
                static_cast<int>(y1),
                mode,
                {}});
    }
    void DrawImage(Tamo::Image* image, int x, int y, const Tamo::Rect& source,
                   const Tamo::Color& color, Tamo::DrawMode mode) override {
        Record({"DrawImage", source, color, image, "", x, y, mode, {}});
    }
    void DrawImageMirrored(Tamo::Image* image, int x, int y, const Tamo::Rect& source,
                           const Tamo::Color& color, Tamo::DrawMode mode) override {
        Record({"DrawImageMirrored", source, color, image, "", x, y, mode, {}});
    }
    void DrawImageStretched(Tamo::Image* image, const Tamo::Rect& destRect,
                            const Tamo::Rect& source, const Tamo::Rect&, const Tamo::Color& color,
                            Tamo::DrawMode mode, bool) override {
        Record({"DrawImageStretched", source, color, image, "", destRect.x, destRect.y, mode,
                destRect});
    }
    void DrawImageStretchedMirrored(Tamo::Image* image, const Tamo::Rect& destRect,
                                    const Tamo::Rect& source, const Tamo::Rect&,
                                    const Tamo::Color& color, Tamo::DrawMode mode, bool) override {
        Record({"DrawImageStretchedMirrored", source, color, image, "", destRect.x, destRect.y,
                mode, destRect});
    }
    std::vector<DrawnCall> Named(const std::string& op) const {
        std::vector<DrawnCall> out;
        for (const auto& c : calls)
            if (c.op == op)
                out.push_back(c);
        return out;
    }
    void Record(DrawnCall call) { calls.push_back(std::move(call)); }
    std::vector<DrawnCall> calls;
};

// A plain picture of a given size, for widgets to show.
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
        drawn->push_back(
            {"DrawString", clip, color, nullptr, text, x, y, Tamo::DRAWMODE_NORMAL, {}});
    }
    std::unique_ptr<Tamo::Font> Duplicate() const override {
        return std::make_unique<FixedFont>(*this);
    }

    int charWidth;
    // Shared by every copy, so a widget's own duplicate reports here too.
    std::shared_ptr<std::vector<DrawnCall>> drawn = std::make_shared<std::vector<DrawnCall>>();
    mutable long long measureCalls = 0;
    mutable long long measuredBytes = 0;
};

}  // namespace TamoTest
