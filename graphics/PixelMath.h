// Integer helpers of the software blitters. Each gives exactly the result
// of the plain division it replaces, for the ranges noted.
#pragma once

#include <cstdint>

namespace Korvo::PixelMath {

// x / 255 for 0 <= x <= 65534 (the blitters divide at most 255 * 255).
inline constexpr uint32_t Div255(uint32_t x)
{
    return (x + 1 + (x >> 8)) >> 8;
}

// ceil(2^32 / n) for n = 1 ... 256 (entry 0 unused).
struct Reciprocals {
    uint64_t value[257];
    constexpr Reciprocals() : value()
    {
        for (uint64_t n = 1; n <= 256; ++n)
            value[n] = ((uint64_t(1) << 32) + n - 1) / n;
    }
};
inline constexpr Reciprocals kReciprocals{};

// x / n for 0 <= x <= 65535 and 1 <= n <= 256.
inline uint32_t DivSmall(uint32_t x, uint32_t n)
{
    return static_cast<uint32_t>((uint64_t(x) * kReciprocals.value[n]) >> 32);
}

inline constexpr uint32_t Clamp255(uint32_t v)
{
    return v < 255 ? v : 255;
}

// The source-over step: mixes the colour (r, g, b) into the pixel d with an
// effective alpha a of 1 ... 255. The new alpha is
// N = Da + (255 - Da) * a / 255 and the colour weight w = a * 255 / N.
inline uint32_t SourceOver(uint32_t d, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    const uint32_t da = d >> 24;
    uint32_t n, w;
    if (da == 255) {
        n = 255;
        w = a;
    } else {
        n = da + Div255((255 - da) * a);
        w = DivSmall(a * 255, n);
    }
    const uint32_t iw = 256 - w;
    const uint32_t nr = (r * w + ((d >> 16) & 0xFF) * iw) >> 8;
    const uint32_t ng = (g * w + ((d >> 8) & 0xFF) * iw) >> 8;
    const uint32_t nb = (b * w + (d & 0xFF) * iw) >> 8;
    return (n << 24) | (nr << 16) | (ng << 8) | nb;
}

// N and w of the source-over step for destination alpha da and alpha a.
inline void SourceOverWeights(uint32_t da, uint32_t a, uint32_t& n, uint32_t& w)
{
    if (da == 255) {
        n = 255;
        w = a;
    } else {
        n = da + Div255((255 - da) * a);
        w = DivSmall(a * 255, n);
    }
}

} // namespace Korvo::PixelMath
