// The 4 x 4 projection that the sound library uses to place 3D positions.
// A point is the row vector (x, y, z, 1) multiplied from the left (p x M).
#pragma once

namespace Math {

// Thrown by ProjectPointChecked when the point's w is (nearly) zero.
class InvalidSecondArgument_e {};

struct Vector3 {
    float x;
    float y;
    float z;
};

struct Matrix4 {
    float m[4][4]; // m[row][column]
};

// (x, y, z, 1) x M divided by w. A w of exactly 0 gives FLT_MAX in all three
// coordinates.
Vector3 ProjectPoint(const Vector3& p, const Matrix4& m);

// The same, but throws InvalidSecondArgument_e when |w| is below the square
// root of FLT_EPSILON or w is not a number.
Vector3 ProjectPointChecked(const Vector3& p, const Matrix4& m);

} // namespace Math
