/*
 * Supplies basic font metrics: descent and line spacing are derived from the stored height, while
 * text measures 0 wide and drawing does nothing here.
 */
#include "framework/graphics/fonts/Font.h"

namespace Tamo {

Font::~Font() = default;

int Font::Ascent() const {
    return ascent;
}

int Font::AscentPadding() const {
    return ascentPadding;
}

int Font::Descent() const {
    return height - ascent;
}

int Font::Height() const {
    return height;
}

int Font::LineSpacingOffset() const {
    return lineSpacingOffset;
}

int Font::LineSpacing() const {
    return height + lineSpacingOffset;
}

int Font::StringWidth(const std::string&) const {
    return 0;
}

int Font::CharWidth(char c) const {
    return StringWidth(std::string(1, c));
}

// The second character is ignored, so no pair of characters changes the advance.
int Font::CharAdvance(char c, char) const {
    return CharWidth(c);
}

void Font::DrawString(Graphics&, int, int, const std::string&, const Color&, const Rect&) {}

}  // namespace Tamo
