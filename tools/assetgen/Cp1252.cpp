#include "tools/assetgen/Cp1252.h"

#include "platform/system/Encoding.h"

namespace AssetGen {

uint32_t Cp1252ToUnicode(uint8_t b) {
    // The program's own table, except that the five undefined bytes, which it keeps
    // as the C1 controls of the same number for the round trip, have no glyph.
    const char32_t codePoint = Platform::Cp1252ToCodePoint(b);
    if (b >= 0x80 && b < 0xA0 && codePoint == b)
        return 0;
    return codePoint;
}

}  // namespace AssetGen
