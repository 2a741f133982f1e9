#include "platform/system/Encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Platform;

TEST(Encoding, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = Cp1252ToCodePoint(static_cast<unsigned char>(b));
        EXPECT_EQ(CodePointToCp1252(cp), b) << "byte " << b;
    }
}

struct Pair {
    unsigned char byte;
    char32_t codePoint;
    const char* utf8;
};

TEST(Encoding, CharactersOfTheCodePage) {
    const Pair pairs[] = {
        {0x41, U'A', "A"},
        {0x80, 0x20AC, "\xE2\x82\xAC"},  // euro sign
        {0x8A, 0x0160, "\xC5\xA0"},
        {0x99, 0x2122, "\xE2\x84\xA2"},  // trade mark
        {0x9F, 0x0178, "\xC5\xB8"},
        {0x81, 0x0081, "\xC2\x81"},  // unassigned: kept as its C1 code
                                     // point
        {0x9D, 0x009D, "\xC2\x9D"},
        {0xA0, 0x00A0, "\xC2\xA0"},
        {0xE9, 0x00E9, "\xC3\xA9"},
        {0xFF, 0x00FF, "\xC3\xBF"},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(static_cast<int>(p.byte));
        EXPECT_EQ(Cp1252ToCodePoint(p.byte), p.codePoint);
        EXPECT_EQ(CodePointToCp1252(p.codePoint), p.byte);
        EXPECT_EQ(Cp1252ToUtf8(std::string(1, static_cast<char>(p.byte))), p.utf8);
        EXPECT_EQ(Utf8ToCp1252(p.utf8), std::string(1, static_cast<char>(p.byte)));
    }
}

TEST(Encoding, CodePointsWithoutAByte) {
    // The C1 points that the code page gives to printable characters have no byte.
    for (char32_t cp : {char32_t{0x80}, char32_t{0x8A}, char32_t{0x9F}, char32_t{0x100},
                        char32_t{0x20AD}, char32_t{0x1F600}, char32_t{0x110000}})
        EXPECT_EQ(CodePointToCp1252(cp), -1) << static_cast<unsigned>(cp);
}

TEST(Encoding, Utf8WithoutAByteOrMalformedIsDropped) {
    const struct {
        std::string utf8;
        std::string cp1252;
    } cases[] = {
        {"a\xE6\x97\xA5z", "az"},      // CJK has no byte
        {"x\xF0\x9F\x98\x80y", "xy"},  // 4-byte emoji
        {"a\x80z", "az"},              // lone continuation byte
        {"a\xC0\xAFz", "az"},          // overlong '/'
        {"a\xED\xA0\x80z", "az"},      // surrogate
        {"a\xF4\x90\x80\x80z", "az"},  // beyond U+10FFFF
        {"a\xC3", "a"},                // cut off at the end
        {"a\xE2\x82z", "az"},          // cut off before an ASCII byte
        {"\xFF\xFEok", "ok"},          // never valid in UTF-8
        {std::string("nul\0in", 6), std::string("nul\0in", 6)},
        {"caf\xC3\xA9 \xE2\x82\xAC"
         "5",
         "caf\xE9 \x80"
         "5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
}

}  // namespace
