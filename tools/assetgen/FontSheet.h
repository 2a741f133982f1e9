#pragma once
// Renders a face's glyphs with FreeType as 8-bit coverage and packs them into one
// sheet: bytes 32-126 and 0xA0-0xFF always, and the defined bytes 0x80-0x9F
// (curly quotes, dashes, the euro sign) when the face has them.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/FontDescriptionWriter.h"
#include "tools/assetgen/FontRecipe.h"

namespace AssetGen {

struct FontSheet {
    // Glyphs, kerning, ascent and default point size; the caller names the image.
    FontSheetData data;
    int width = 0;
    int height = 0;
    // One coverage byte per pixel, rows top to bottom.
    std::vector<uint8_t> coverage;
    // The line height a reader derives: the lowest glyph bottom below the line top.
    int lineHeight = 0;
};

// The file in `folders` (searched in order, files in name order) whose face has
// this family and style name. False with a message when there is none.
bool FindFaceFile(const std::vector<std::string>& folders, const std::string& family,
                  const std::string& style, std::string& path, std::string& error);

bool RenderFontSheet(const std::string& faceFile, const FontRecipe& recipe, FontSheet& sheet,
                     std::string& error);

}  // namespace AssetGen
