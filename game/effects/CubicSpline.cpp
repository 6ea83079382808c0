/*
 * Builds cubic segments in two stages: first the derivative D at each value is solved from a
 * tridiagonal system, then each neighbouring pair of values and derivatives is turned into four
 * coefficients. The open and closed forms differ in their end rows and in whether the last segment
 * leads back to the first value. The integer entry point only converts to float and uses the open
 * form.
 */
#include "game/effects/CubicSpline.h"

namespace effects {

std::vector<float> OpenSplineCoefficients(const std::vector<float>& w)
{
    // n counts the segments, one less than the values. Values {0, 1} give D = {1, 1} and the
    // coefficients 0, 1, 0, 0, a straight line.
    const int n = static_cast<int>(w.size()) - 1;
    if (n < 1)
        return {};
    std::vector<float> gamma(static_cast<std::size_t>(n) + 1);
    std::vector<float> delta(static_cast<std::size_t>(n) + 1);
    std::vector<float> D(static_cast<std::size_t>(n) + 1);
    gamma[0] = 0.5f;
    for (int i = 1; i < n; ++i)
        gamma[i] = 1.0f / (4.0f - gamma[i - 1]);
    // The end rows have 2 on the diagonal instead of 4, which makes the second derivative zero at
    // both ends.
    gamma[n] = 1.0f / (2.0f - gamma[n - 1]);
    delta[0] = 3.0f * (w[1] - w[0]) * gamma[0];
    for (int i = 1; i < n; ++i)
        delta[i] = (3.0f * (w[i + 1] - w[i - 1]) - delta[i - 1]) * gamma[i];
    delta[n] = (3.0f * (w[n] - w[n - 1]) - delta[n - 1]) * gamma[n];
    D[n] = delta[n];
    for (int i = n - 1; i >= 0; --i)
        D[i] = delta[i] - gamma[i] * D[i + 1];

    std::vector<float> coefs(static_cast<std::size_t>(n) * 4);
    for (int i = 0; i < n; ++i) {
        float* c = &coefs[static_cast<std::size_t>(i) * 4];
        c[0] = w[i];
        c[1] = D[i];
        c[2] = 3.0f * (w[i + 1] - w[i]) - 2.0f * D[i] - D[i + 1];
        c[3] = 2.0f * (w[i] - w[i + 1]) + D[i] + D[i + 1];
    }
    return coefs;
}

// The derivatives solve the cyclic tridiagonal system (4 on the diagonal, 1
// beside it, 1 in the corners) by the usual elimination with a second
// column carried for the corner terms.
std::vector<float> ClosedSplineCoefficients(const std::vector<float>& p)
{
    const int n = static_cast<int>(p.size()) - 1;
    if (n < 2)
        return {};
    const std::size_t size = static_cast<std::size_t>(n) + 1;
    std::vector<float> v(size), w(size), y(size), D(size);
    float z = 0.25f;
    v[1] = w[1] = z;
    y[0] = z * 3.0f * (p[1] - p[n]);
    // H, F and G carry the last row through the elimination: its diagonal, its right side and its
    // coefficient on the unknown being eliminated next.
    float H = 4.0f;
    float F = 3.0f * (p[0] - p[n - 1]);
    float G = 1.0f;
    for (int k = 1; k < n; ++k) {
        z = 1.0f / (4.0f - v[k]);
        v[k + 1] = z;
        w[k + 1] = -z * w[k];
        y[k] = z * (3.0f * (p[k + 1] - p[k - 1]) - y[k - 1]);
        H -= G * w[k];
        F -= G * y[k - 1];
        G = -v[k] * G;
    }
    // The last row's own 1 beside the diagonal falls on the same unknown as G, hence G + 1.
    H -= (G + 1.0f) * (v[n] + w[n]);
    y[n] = F - (G + 1.0f) * y[n - 1];
    D[n] = y[n] / H;
    D[n - 1] = y[n - 1] - (v[n] + w[n]) * D[n];
    for (int k = n - 2; k >= 0; --k)
        D[k] = y[k] - v[k + 1] * D[k + 1] - w[k + 1] * D[n];

    std::vector<float> coefs(size * 4);
    for (int k = 0; k <= n; ++k) {
        const int next = k < n ? k + 1 : 0;
        float* c = &coefs[static_cast<std::size_t>(k) * 4];
        c[0] = p[k];
        c[1] = D[k];
        c[2] = 3.0f * (p[next] - p[k]) - 2.0f * D[k] - D[next];
        c[3] = 2.0f * (p[k] - p[next]) + D[k] + D[next];
    }
    return coefs;
}

} // namespace effects

std::vector<float> CubicSplineCoefficients(int n, const int* values)
{
    // The caller must supply n + 1 readable integers, since the loop includes index n.
    if (n < 1 || values == nullptr)
        return {};
    std::vector<float> w(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
        w[static_cast<std::size_t>(i)] = static_cast<float>(values[i]);
    return effects::OpenSplineCoefficients(w);
}
