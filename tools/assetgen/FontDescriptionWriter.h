#pragma once
// Writes a bitmap font's description in the font description language: one layer
// at its own size (point size 0, so nothing is ever rescaled), its sheet image,
// the ascent, an explicit offset, rectangle and width per character, and the
// kerning pairs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace AssetGen {

struct GlyphRecord {
    uint8_t code = 0;
    // Source rectangle in the sheet.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // From the pen position on the baseline's line top: the bitmap's left column,
    // and its top row below the top of the ascent.
    int offsetX = 0;
    int offsetY = 0;
    int advance = 0;
};

struct KerningPair {
    uint8_t first = 0;
    uint8_t second = 0;
    // Already within -128..127.
    int amount = 0;
};

struct FontSheetData {
    // Written as comment lines at the top; may hold several lines.
    std::string comment;
    int defaultPointSize = 0;
    int ascent = 0;
    // The sheet's file name, resolved by the reader against the description's folder.
    std::string imageName;
    // In code order.
    std::vector<GlyphRecord> glyphs;
    std::vector<KerningPair> kerning;
};

// The layer every generated description creates.
inline constexpr const char* kLayerName = "Main";

// The text as one item of a text list, so that the reader gives back exactly
// `text`: every item is quoted (an unquoted word would be taken for a define
// name), a backslash is doubled, and the quote kind is the one the text does not
// hold. Nothing when the text is empty or holds both quote kinds: the reader's
// unquoting cannot give those back.
std::optional<std::string> QuoteItem(const std::string& text);

// The whole description. Deterministic: the same data gives the same bytes.
std::string WriteFontDescription(const FontSheetData& data);

}  // namespace AssetGen
