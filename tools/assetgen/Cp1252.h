#pragma once
// The program's 8-bit text is Windows-1252; glyphs are looked up in the faces by
// the Unicode code point of each byte.
#include <cstdint>

namespace AssetGen {

// The code point of byte b, or 0 for the five bytes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D). Control bytes map to themselves.
uint32_t Cp1252ToUnicode(uint8_t b);

}  // namespace AssetGen
