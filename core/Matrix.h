// 3 x 3 matrices in homogeneous coordinates for the 2D drawing path.
// Points are column vectors (x, y, 1) and a matrix applies as M x p.
#pragma once

namespace Korvo {

struct FVector2 {
    float x;
    float y;
};

struct FVector3 {
    float x;
    float y;
    float z;
};

class Matrix3 {
public:
    // The nine values are left as they are: callers fill them or call
    // LoadIdentity. Use Matrix3{} for a zero matrix.
    Matrix3() = default;

    void LoadIdentity();

    // this x other. Each sum is carried in extended precision and rounded to
    // float once, when it is stored.
    Matrix3 operator*(const Matrix3& other) const;

    // (m00 x + m01 y + m02, m10 x + m11 y + m12); the third row is ignored,
    // there is no division.
    FVector2 TransformPoint(float x, float y) const;
    // The full product M x (x, y, z).
    FVector3 TransformVector(float x, float y, float z) const;

    float m[3][3]; // m[row][column]
};

// A Matrix3 that starts as the identity; each builder multiplies its own
// matrix onto the left (M = B x M), so builders apply in the order called.
class TransformMatrix : public Matrix3 {
public:
    TransformMatrix();

    // M = [[1, 0, tx], [0, 1, ty], [0, 0, 1]] x M
    void Translate(float tx, float ty);
    // M = [[cos a, sin a, 0], [-sin a, cos a, 0], [0, 0, 1]] x M.
    // With y pointing down the screen, a positive angle turns points
    // counter-clockwise as seen on screen.
    void RotateRad(float angle);
    // M = diag(sx, sy, 1) x M
    void Scale(float sx, float sy);
};

} // namespace Korvo
