/*
 * Checks a 3x3 float matrix that transforms column vectors: identity, product order, rounding,
 * rotation and the order in which steps combine. Multiply puts the other matrix on the left, which
 * is why a Scale or Translate added later acts on the point after the earlier ones. Results that
 * must match to the last bit are compared exactly, those that pass through sine and cosine with a
 * tolerance.
 */
#include "framework/util/Matrix3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace Tamo {
namespace {

// The default tolerance of 0 demands equal values. A failure prints row and column as two digits,
// so "12" is row 1, column 2.
void ExpectMatrix(const Matrix3& m, const float (&expected)[3][3], float tolerance = 0.0f) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.m[r][c], expected[r][c], tolerance) << r << c;
}

TEST(Matrix3Test, NewAndLoadIdentity) {
    const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Matrix3 m;
    ExpectMatrix(m, identity);
    // Moves the matrix away from identity first, so LoadIdentity has something to overwrite.
    m.Scale(3, 4);
    m.Translate(1, 2);
    m.LoadIdentity();
    ExpectMatrix(m, identity);
}

TEST(Matrix3Test, MultiplyIsOtherTimesThis) {
    Matrix3 a, b;
    const float av[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const float bv[3][3] = {{0, 1, 0}, {2, 0, 1}, {1, 1, 1}};
    a.Assign(av);
    b.Assign(bv);
    float out[3][3];
    a.Multiply(b, out);  // b x a
    // Row 0 of b is {0, 1, 0} and picks row 1 of a. Row 1 is twice a's row 0 plus its row 2: 2 * 1
    // + 7 = 9.
    const float expected[3][3] = {{4, 5, 6}, {9, 12, 15}, {12, 15, 18}};
    Matrix3 result;
    result.Assign(out);
    ExpectMatrix(result, expected);
}

TEST(Matrix3Test, MultiplyRoundsEveryPartialSumToFloat) {
    // 1 + 2^-24 is not a float, so the first partial sum rounds back to 1 and the
    // second term's -1 leaves exactly 0; an unrounded or fused sum would keep 2^-24.
    Matrix3 a, b;
    const float av[3][3] = {{1, 0, 0}, {0x1p-24f, 0, 0}, {-1, 0, 0}};
    // The row of ones makes out[0][0] the sum of a's first column, added from top to bottom.
    const float bv[3][3] = {{1, 1, 1}, {0, 1, 0}, {0, 0, 1}};
    a.Assign(av);
    b.Assign(bv);
    float out[3][3];
    a.Multiply(b, out);
    EXPECT_EQ(out[0][0], 0.0f);

    // (1 + 2^-12)^2 rounds to 1 + 2^-11, which the first term cancels; a fused
    // multiply-add would keep the product's 2^-24 tail.
    const float cv[3][3] = {{1 + 0x1p-11f, 0, 0}, {1 + 0x1p-12f, 0, 0}, {0, 0, 0}};
    const float dv[3][3] = {{-1, 1 + 0x1p-12f, 0}, {0, 1, 0}, {0, 0, 1}};
    a.Assign(cv);
    b.Assign(dv);
    a.Multiply(b, out);
    EXPECT_EQ(out[0][0], 0.0f);

    // Starting from +0 turns a lone -0 product into +0.
    const float zv[3][3] = {{-0.0f, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    a.Assign(zv);
    b.LoadIdentity();
    a.Multiply(b, out);
    EXPECT_FALSE(std::signbit(out[0][0]));
}

TEST(Matrix3Test, RotateQuarterTurn) {
    Matrix3 m;
    m.Rotate(static_cast<float>(std::numbers::pi / 2));
    // The float nearest pi/2 is not exact, so its cosine is only close to 0, while its sine rounds
    // to exactly 1.
    EXPECT_NEAR(m.m[0][0], 0.0f, 1e-7f);
    EXPECT_EQ(m.m[0][1], 1.0f);
    EXPECT_EQ(m.m[1][0], -1.0f);
    EXPECT_NEAR(m.m[1][1], 0.0f, 1e-7f);
    Vector2 p = m.TransformPoint(10, 0);
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, -10.0f, 1e-5f);
    Vector2 q = Matrix3().TransformPoint(3, 4);
    EXPECT_EQ(q.x, 3.0f);
    EXPECT_EQ(q.y, 4.0f);
}

TEST(Matrix3Test, CompositionAppliesNewestLast) {
    struct Case {
        const char* name;
        void (*build)(Matrix3&);
        float x, y;
    };
    // All cases move the point (1, 1). Scaling first gives (2, 2) and then (7, 9); translating
    // first gives (6, 8) and then (12, 16). The quarter turn sends (x, y) to (y, -x), so (2, 1)
    // becomes (1, -2).
    const Case cases[] = {
        {"scale then translate",
         [](Matrix3& m) {
             m.Scale(2, 2);
             m.Translate(5, 7);
         },
         7, 9},
        {"translate then scale",
         [](Matrix3& m) {
             m.Translate(5, 7);
             m.Scale(2, 2);
         },
         12, 16},
        {"translate then rotate",
         [](Matrix3& m) {
             m.Translate(1, 0);
             m.Rotate(static_cast<float>(std::numbers::pi / 2));
         },
         1, -2},
        {"non-uniform scale", [](Matrix3& m) { m.Scale(3, -1); }, 3, -1},
    };
    for (const Case& c : cases) {
        Matrix3 m;
        c.build(m);
        Vector2 p = m.TransformPoint(1, 1);
        EXPECT_NEAR(p.x, c.x, 1e-5f) << c.name;
        EXPECT_NEAR(p.y, c.y, 1e-5f) << c.name;
    }
}

TEST(Matrix3Test, TransformVectorUsesTheWholeMatrix) {
    Matrix3 m;
    const float v[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    m.Assign(v);
    // First row: 1 * 1 + 2 * -1 + 3 * 2 = 5.
    Vector3 r = m.TransformVector(1, -1, 2);
    EXPECT_EQ(r.x, 5.0f);
    EXPECT_EQ(r.y, 11.0f);
    EXPECT_EQ(r.z, 17.0f);
    Vector2 p = m.TransformPoint(1, -1);  // z = 1, bottom row ignored
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_EQ(p.y, 5.0f);
    Matrix3 copy;
    copy.Assign(m);
    ExpectMatrix(copy, v);
}

}  // namespace
}  // namespace Tamo
