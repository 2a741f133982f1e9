#pragma once
// A 3 x 3 single-precision matrix, row-major, acting on column vectors: a point
// (x, y) is (x, y, 1). Translate, Rotate and Scale multiply from the left, so each
// one applies after those already combined.

namespace Tamo {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class Matrix3 {
public:
    float m[3][3];

    Matrix3() { LoadIdentity(); }

    void LoadIdentity();
    void Assign(const float values[3][3]);
    void Assign(const Matrix3& other) { Assign(other.m); }

    // out = other x this, every partial sum rounded to float; out must not alias
    // either matrix.
    void Multiply(const Matrix3& other, float out[3][3]) const;

    void Translate(float tx, float ty);
    // Radians; (1, 0) goes to (cos a, -sin a), counter-clockwise on a y-down screen.
    void Rotate(float angle);
    void Scale(float sx, float sy);

    Vector2 TransformPoint(float x, float y) const;
    Vector3 TransformVector(float x, float y, float z) const;

private:
    void CombineFromLeft(const Matrix3& other);
};

}  // namespace Tamo
