#pragma once
// A font measured and drawn by the system font service: the controls' default
// fonts ("Arial Unicode MS" at 10, 12 or 14 points, "Tahoma" at 8 for overlays).
// Opening never fails; an unknown face falls back to the program's own font.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/graphics/fonts/Font.h"

namespace Platform {
class SystemFont;
struct TextTarget;
}  // namespace Platform

namespace Tamo {

class ImageHost;

class SysFont : public Font {
public:
    // At 96 pixels per inch, character set 0, for the process-wide host.
    SysFont(const std::string& faceName, int pointSize, bool bold = false, bool italic = false,
            bool underline = false);
    // Not bold, italic or underlined; pixels per inch are the screen's.
    SysFont(const std::string& faceName, ImageHost* host, int pointSize, int charSet);
    // Re-opens the source's font from its description; both flags start false.
    SysFont(const SysFont& other);
    SysFont& operator=(const SysFont&) = delete;

    ~SysFont() override;
    int StringWidth(const std::string& text) const override;
    // Onto a memory image the text's top row is y - ascent; onto a surface image
    // it is y - ascent + 1.
    void DrawString(Graphics& g, int x, int y, const std::string& text, const Color& color,
                    const Rect& clip) override;
    std::unique_ptr<Font> Duplicate() const override;

    // The owner may set these after construction. Shadow: the text in black one
    // pixel right and down, under the text. Double draw: every text is drawn
    // again one pixel to the right, as a bold substitute.
    bool drawShadow = false;
    bool doubleDraw = false;

    // The surface path's drawing, for any text target a surface lends: the text's
    // cell top-left at (x + tx, y - ascent + 1 + ty), truncated toward zero, cut to
    // clip (target pixels), with the shadow and double draw, beyond StringWidth too.
    void DrawOnTextTarget(Platform::TextTarget& target, int x, int y, float tx, float ty,
                          const std::string& text, const Color& color, const Rect& clip) const;

    // The system font behind this one, for the surface path and for tests.
    const Platform::SystemFont& SystemFontHandle() const { return *font_; }
    ImageHost* Host() const { return host_; }

private:
    std::unique_ptr<Platform::SystemFont> font_;
    ImageHost* host_ = nullptr;
};

// Rebuilds one pixel 0xAARRGGBB from the same text drawn on white (w) and on black
// (b), both 0x00RRGGBB. Exposed for tests.
uint32_t RecoverTextPixel(uint32_t w, uint32_t b);

}  // namespace Tamo
