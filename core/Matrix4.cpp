/*
 * Projects a point through a 4 x 4 matrix: w is worked out first, tested, and then divides the x,
 * y and z sums. The two public functions differ only in the test and its outcome.
 */
#include "core/Matrix4.h"

#include <cfloat>
#include <cmath>

namespace Math {

namespace {

using Wide = long double;

float ProjectedW(const Vector3& p, const Matrix4& m)
{
    return static_cast<float>(Wide(p.x) * m.m[0][3] + Wide(p.y) * m.m[1][3] + Wide(p.z) * m.m[2][3] +
                              m.m[3][3]);
}

Vector3 Divide(const Vector3& p, const Matrix4& m, float w)
{
    Vector3 r;
    r.x = static_cast<float>(
        (Wide(p.x) * m.m[0][0] + Wide(p.y) * m.m[1][0] + Wide(p.z) * m.m[2][0] + m.m[3][0]) / w);
    r.y = static_cast<float>(
        (Wide(p.x) * m.m[0][1] + Wide(p.y) * m.m[1][1] + Wide(p.z) * m.m[2][1] + m.m[3][1]) / w);
    r.z = static_cast<float>(
        (Wide(p.x) * m.m[0][2] + Wide(p.y) * m.m[1][2] + Wide(p.z) * m.m[2][2] + m.m[3][2]) / w);
    return r;
}

} // namespace

Vector3 ProjectPoint(const Vector3& p, const Matrix4& m)
{
    const float w = ProjectedW(p, m);
    // A w of -0.0 compares equal to 0.0 and is caught too.
    if (w == 0.0f)
        return Vector3{FLT_MAX, FLT_MAX, FLT_MAX};
    return Divide(p, m, w);
}

Vector3 ProjectPointChecked(const Vector3& p, const Matrix4& m)
{
    const float w = ProjectedW(p, m);
    // A NaN makes the less-than comparison false, so it needs its own test. The limit is about
    // 0.000345.
    if (std::isnan(w) || std::fabs(w) < std::sqrt(FLT_EPSILON))
        throw InvalidSecondArgument_e();
    return Divide(p, m, w);
}

} // namespace Math
