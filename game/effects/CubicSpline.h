// Natural cubic splines in derivative form. A spline over the values
// w_0 .. w_n is n segments (n + 1 for a closed one) of four coefficients
// a, b, c, d each; segment i has the value a + u (b + u (c + u d)) at u in
// [0, 1], runs from w_i to w_(i+1) and joins its neighbours with equal first
// and second derivatives. Trajectories, paths and motion lines all rest on
// these.
#pragma once

#include <cstddef>
#include <vector>

// The open natural spline over n + 1 integer values: 4n floats, empty for
// n < 1. All arithmetic in float.
std::vector<float> CubicSplineCoefficients(int n, const int* values);

namespace effects {

// The same over float values; fewer than two values give no segment.
std::vector<float> OpenSplineCoefficients(const std::vector<float>& values);
// The closed spline through the values and back to the first: one segment
// per value; fewer than three values give no segment.
std::vector<float> ClosedSplineCoefficients(const std::vector<float>& values);

// Segment i's value at u; i must name a segment.
inline float SplineValue(const std::vector<float>& coefs, int i, float u)
{
    const float* c = &coefs[static_cast<std::size_t>(i) * 4];
    return c[0] + u * (c[1] + u * (c[2] + u * c[3]));
}
// Its derivative by u.
inline float SplineSlope(const std::vector<float>& coefs, int i, float u)
{
    const float* c = &coefs[static_cast<std::size_t>(i) * 4];
    return c[1] + u * (2.0f * c[2] + 3.0f * c[3] * u);
}

} // namespace effects
