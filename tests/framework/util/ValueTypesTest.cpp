/*
 * Checks the value types for colours, rectangles and fractions against worked numbers. Most of the
 * tests run a table of inputs through one call and compare the result with the expected members,
 * so a new case is usually one more row. The tests share no state; each builds its own values. The
 * expected numbers also pin edge behaviour: zero alpha, components outside a byte, rectangles that
 * only touch, edges near the int limit and zero denominators.
 */
#include <gtest/gtest.h>

#include "framework/util/Color.h"
#include "framework/util/Fraction.h"
#include "framework/util/Rect.h"

namespace Tamo {
namespace {

struct ArgbCase {
    uint32_t packed;
    Color expected;
};

// An alpha byte of 0 is read as 255, while 1 is kept as it is. So 0x00FF0000 and 0xFFFF0000 unpack
// to the same colour.
TEST(ColorTest, FromArgbTreatsZeroAlphaAsOpaque) {
    const ArgbCase cases[] = {
        {0x00FF0000u, Color(255, 0, 0, 255)}, {0x80FF0000u, Color(255, 0, 0, 128)},
        {0x00000000u, Color(0, 0, 0, 255)},   {0x01123456u, Color(0x12, 0x34, 0x56, 1)},
        {0xFFFF0000u, Color(255, 0, 0, 255)}, {0x00ABCDEFu, Color(0xAB, 0xCD, 0xEF, 255)},
    };
    for (const ArgbCase& c : cases) {
        Color got = Color::FromArgb(c.packed);
        EXPECT_EQ(got, c.expected) << std::hex << c.packed;
    }
}

TEST(ColorTest, ToArgbPacksAndRoundTrips) {
    EXPECT_EQ(Color(255, 0, 0, 255).ToArgb(), 0xFFFF0000u);
    EXPECT_EQ(Color(0x12, 0x34, 0x56, 0x78).ToArgb(), 0x78123456u);
    // The round trip holds only for a non-zero alpha byte: 0x00ABCDEF would come back as
    // 0xFFABCDEF, so such a value cannot join this list.
    for (uint32_t packed : {0xFFFF0000u, 0x80102030u, 0x01FFFFFFu}) {
        EXPECT_EQ(Color::FromArgb(packed).ToArgb(), packed);
    }
}

TEST(ColorTest, ToArgbLetsOutOfRangeComponentsSpill) {
    // No masking: 256 in blue reaches green's lowest bit; -1 fills every byte.
    EXPECT_EQ(Color(0, 0, 256, 0).ToArgb(), 0x00000100u);
    EXPECT_EQ(Color(0, 0, -1, 0).ToArgb(), 0xFFFFFFFFu);
    // 0x1FF shifted left by 8 is 0x0001FF00, so green's ninth bit lands in red's lowest bit.
    EXPECT_EQ(Color(0, 0x1FF, 0, 0).ToArgb(), 0x0001FF00u);
    EXPECT_EQ(Color(0, 0, 0, 256).ToArgb(), 0x00000000u);  // shifted out of the word
}

TEST(ColorTest, ConstructorsComparisonAndWhite) {
    EXPECT_EQ(Color(), Color(0, 0, 0, 255));
    EXPECT_EQ(Color(1, 2, 3), Color(1, 2, 3, 255));
    EXPECT_EQ(Color::OpaqueCopy(Color(1, 2, 3, 4)), Color(1, 2, 3, 255));
    Color c(10, 20, 30, 40);
    EXPECT_EQ(c.RedComponent(), 10);
    EXPECT_EQ(c.GreenComponent(), 20);
    EXPECT_EQ(c.BlueComponent(), 30);
    EXPECT_EQ(c.AlphaComponent(), 40);

    EXPECT_TRUE(Color::NotEqual(Color(1, 2, 3, 4), Color(1, 2, 3, 5)));
    EXPECT_TRUE(Color::NotEqual(Color(1, 2, 3, 4), Color(0, 2, 3, 4)));
    EXPECT_FALSE(Color::NotEqual(Color(1, 2, 3, 4), Color(1, 2, 3, 4)));
    EXPECT_TRUE(Color(255, 255, 255, 255).IsWhite());
    EXPECT_FALSE(Color(255, 255, 255, 254).IsWhite());
    EXPECT_FALSE(Color(255, 255, 254, 255).IsWhite());
}

struct OverlapCase {
    Rect a, b, expected;
};

TEST(RectTest, OverlapRect) {
    const OverlapCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},       // contained
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},     // touching: zero width kept
        {{0, 0, 10, 10}, {0, 10, 5, 5}, {0, 10, 5, 0}},     // touching below
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},      // apart
        {{0, 0, 10, 10}, {5, 12, 5, 5}, {0, 0, 0, 0}},      // x overlaps, y apart
        {{-5, -5, 10, 10}, {-10, 0, 8, 2}, {-5, 0, 3, 2}},  // negative coordinates
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(Rect::OverlapRect(c.a, c.b), c.expected);
        // The overlap must not depend on the order of the arguments, so each row is run both ways.
        EXPECT_EQ(Rect::OverlapRect(c.b, c.a), c.expected);
    }
}

TEST(RectTest, OverlapRectNearIntLimitsDoesNotOverflow) {
    // The right edge, 0x7FFFFFF0 + 0x7FFFFFFF, does not fit in an int. Were it to wrap to a
    // negative number, the two rectangles would seem to lie apart.
    Rect wide(0x7FFFFFF0, 0, 0x7FFFFFFF, 10);
    EXPECT_EQ(Rect::OverlapRect(wide, Rect(0x7FFFFFF8, 2, 4, 4)), Rect(0x7FFFFFF8, 2, 4, 4));
}

TEST(RectDTest, OverlapRect) {
    EXPECT_EQ(RectD::OverlapRect(RectD(0.5, 0, 1, 1), RectD(1.0, 0, 1, 1)), RectD(1.0, 0, 0.5, 1));
    EXPECT_EQ(RectD::OverlapRect(RectD(0, 0, 1, 1), RectD(1.5, 0, 1, 1)), RectD());
    EXPECT_EQ(RectD::OverlapRect(RectD(0, 0, 1, 1), RectD(0.25, 3, 1, 1)), RectD());
    // Touching at a corner keeps the position with zero size, unlike rectangles that lie apart,
    // which give a default RectD.
    EXPECT_EQ(RectD::OverlapRect(RectD(0, 0, 1, 1), RectD(1, 1, 1, 1)), RectD(1, 1, 0, 0));
}

struct FractionCase {
    int n, d, numerator, denominator;
};

TEST(FractionTest, SetReduces) {
    EXPECT_EQ(Fraction(), (Fraction{}));
    EXPECT_EQ(Fraction().numerator, 1);
    EXPECT_EQ(Fraction().denominator, 1);
    // 800/600 is divided by 200. For -800/600 the truncating remainders end at -200, which moves
    // the minus sign to the denominator. The lowest int is written as a subtraction because
    // 2147483648 is not an int literal.
    const FractionCase cases[] = {
        {800, 600, 4, 3},
        {1280, 1024, 5, 4},
        {1680, 1050, 8, 5},
        {1920, 1080, 16, 9},
        {7, 13, 7, 13},
        {5, 0, 1, 0},
        {0, 7, 0, 1},
        {0, 0, 0, 1},
        {-800, 600, 4, -3},  // signs as the signed remainders leave them
        {-2147483647 - 1, -1, -2147483647 - 1, 1},
    };
    for (const FractionCase& c : cases) {
        Fraction f;
        f.Set(c.n, c.d);
        EXPECT_EQ(f.numerator, c.numerator) << c.n << "/" << c.d;
        EXPECT_EQ(f.denominator, c.denominator) << c.n << "/" << c.d;
    }
}

}  // namespace
}  // namespace Tamo
