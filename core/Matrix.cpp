/*
 * Builds 2D transforms by matrix multiplication and applies them to points. Each builder fills a
 * temporary matrix from the identity and hands it to MultiplyLeft, which replaces the current
 * matrix with the product. Sums run in long double and become float only when stored.
 */
#include "core/Matrix.h"

#include <cmath>

namespace Korvo {

namespace {

using Wide = long double;

void MultiplyLeft(Matrix3& target, const Matrix3& left)
{
    // operator* fills a separate result, so target can be read and replaced in one statement. The
    // newest step acts last: Translate(10, 0) then Scale(2, 2) takes (1, 0) to (22, 0), the
    // reverse order to (12, 0).
    target = left * target;
}

} // namespace

void Matrix3::LoadIdentity()
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = (r == c) ? 1.0f : 0.0f;
}

Matrix3 Matrix3::operator*(const Matrix3& other) const
{
    Matrix3 result;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            Wide sum = Wide(m[r][0]) * other.m[0][c] + Wide(m[r][1]) * other.m[1][c] +
                       Wide(m[r][2]) * other.m[2][c];
            result.m[r][c] = static_cast<float>(sum);
        }
    }
    return result;
}

FVector2 Matrix3::TransformPoint(float x, float y) const
{
    FVector2 p;
    p.x = static_cast<float>(Wide(m[0][0]) * x + Wide(m[0][1]) * y + m[0][2]);
    p.y = static_cast<float>(Wide(m[1][0]) * x + Wide(m[1][1]) * y + m[1][2]);
    return p;
}

FVector3 Matrix3::TransformVector(float x, float y, float z) const
{
    FVector3 p;
    p.x = static_cast<float>(Wide(m[0][0]) * x + Wide(m[0][1]) * y + Wide(m[0][2]) * z);
    p.y = static_cast<float>(Wide(m[1][0]) * x + Wide(m[1][1]) * y + Wide(m[1][2]) * z);
    p.z = static_cast<float>(Wide(m[2][0]) * x + Wide(m[2][1]) * y + Wide(m[2][2]) * z);
    return p;
}

TransformMatrix::TransformMatrix()
{
    LoadIdentity();
}

void TransformMatrix::Translate(float tx, float ty)
{
    Matrix3 t;
    t.LoadIdentity();
    t.m[0][2] = tx;
    t.m[1][2] = ty;
    MultiplyLeft(*this, t);
}

void TransformMatrix::RotateRad(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix3 r;
    r.LoadIdentity();
    r.m[0][0] = c;
    // At a quarter turn c is about 0 and s is 1, so (1, 0) goes to about (0, -1).
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    MultiplyLeft(*this, r);
}

void TransformMatrix::Scale(float sx, float sy)
{
    Matrix3 s;
    s.LoadIdentity();
    s.m[0][0] = sx;
    s.m[1][1] = sy;
    MultiplyLeft(*this, s);
}

} // namespace Korvo
