/*
 * Builds up a 2-D transform in one matrix and applies it to points and vectors. Translate, Rotate
 * and Scale each put their own terms into an identity matrix and hand it to CombineFromLeft, so
 * call order matters: Scale(2, 2) then Translate(10, 0) takes (1, 1) to (12, 2), the reverse order
 * to (22, 2).
 */
#include "framework/util/Matrix3.h"

#include <cmath>

namespace Tamo {

void Matrix3::LoadIdentity() {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

void Matrix3::Assign(const float values[3][3]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = values[r][c];
}

void Matrix3::Multiply(const Matrix3& other, float out[3][3]) const {
    // Accumulated in float variables, term by term in this order; the build forbids
    // fused multiply-add, so every partial sum is rounded as the renderer expects.
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i) {
            float sum = 0.0f;
            sum = sum + other.m[k][0] * m[0][i];
            sum = sum + other.m[k][1] * m[1][i];
            sum = sum + other.m[k][2] * m[2][i];
            out[k][i] = sum;
        }
    }
}

void Matrix3::CombineFromLeft(const Matrix3& other) {
    // The product goes to a temporary because Multiply still reads m while it writes; storing
    // straight into m would mix new terms into later sums.
    float result[3][3];
    Multiply(other, result);
    Assign(result);
}

void Matrix3::Translate(float tx, float ty) {
    Matrix3 t;
    t.m[0][2] = tx;
    t.m[1][2] = ty;
    CombineFromLeft(t);
}

void Matrix3::Rotate(float angle) {
    double a = static_cast<double>(angle);
    float c = static_cast<float>(std::cos(a));
    float s = static_cast<float>(std::sin(a));
    Matrix3 r;
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    CombineFromLeft(r);
}

void Matrix3::Scale(float sx, float sy) {
    Matrix3 s;
    s.m[0][0] = sx;
    s.m[1][1] = sy;
    CombineFromLeft(s);
}

// The third row is left out and no division follows, which is exact as long as that row stays 0,
// 0, 1.
Vector2 Matrix3::TransformPoint(float x, float y) const {
    return Vector2{m[0][0] * x + m[0][1] * y + m[0][2], m[1][0] * x + m[1][1] * y + m[1][2]};
}

Vector3 Matrix3::TransformVector(float x, float y, float z) const {
    return Vector3{m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
                   m[2][0] * x + m[2][1] * y + m[2][2] * z};
}

}  // namespace Tamo
