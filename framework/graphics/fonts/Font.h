#pragma once
// The interface every text in the framework is measured and drawn through. Graphics
// hands its text to the current font; widgets and dialogs measure with it.
#include <memory>
#include <string>

namespace Tamo {

class Graphics;
class Color;
class Rect;

class Font {
public:
    Font() = default;
    // Copies the four metrics; a derived font copies the rest itself.
    Font(const Font& other) = default;
    Font& operator=(const Font&) = delete;

    virtual ~Font();
    // Distance from the top of a line to its baseline.
    virtual int Ascent() const;
    // Empty rows at the top of the ascent that tight layouts may take away.
    virtual int AscentPadding() const;
    // Height - ascent.
    virtual int Descent() const;
    virtual int Height() const;
    virtual int LineSpacingOffset() const;
    // Height + line spacing offset: baseline to baseline.
    virtual int LineSpacing() const;
    // 0 in the base: a font that cannot measure takes no room.
    virtual int StringWidth(const std::string& text) const;
    // StringWidth of the one-character string.
    virtual int CharWidth(char c) const;
    // CharWidth(c); the character drawn just before (0 at the start) is ignored here.
    virtual int CharAdvance(char c, char previous) const;
    // x is the left edge and y the baseline; colour and clip (destination
    // coordinates) are the Graphics' own. The base draws nothing.
    virtual void DrawString(Graphics& g, int x, int y, const std::string& text, const Color& color,
                            const Rect& clip);
    // A new font of the same kind; the caller owns it.
    virtual std::unique_ptr<Font> Duplicate() const = 0;

protected:
    int ascent = 0;
    int ascentPadding = 0;
    int height = 0;
    int lineSpacingOffset = 0;
};

}  // namespace Tamo
