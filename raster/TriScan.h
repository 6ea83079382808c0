// Scan conversion and texel sampling shared by every span filler, and the one
// template from which all fillers are made. Internal to the rasterizer.
//
// Arithmetic is 16.16 fixed point on wrapping 32-bit values with 64-bit
// intermediates. Pixel (X, Y) takes the values at the point (X, Y) itself:
// rows ceil(top) to ceil(bottom) - 1 and columns ceil(left) to
// ceil(right) - 1, so an edge shared by two triangles is drawn by exactly one.
#pragma once

#include "graphics/RotateSampling.h"
#include "raster/TriRecords.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace Korvo::tri {

// Field numbers of a set-up vertex taken as an array.
enum Field { kX, kY, kA, kR, kG, kB, kU, kV, kFieldCount };

// Filler kinds, as the bits of a table index within one format block.
enum Kind : unsigned {
    kSmooth = 1,
    kColorize = 2,
    kGouraud = 4,
    kBlend = 8,
    kTextured = 16,
};

constexpr int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
constexpr int32_t Sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
constexpr int32_t IntToFixed(int32_t i) { return int32_t(uint32_t(i) << 16); }
// ceil of a 16.16 value, as an integer.
constexpr int32_t CeilToInt(int32_t p) { return Add(p, 0xFFFF) >> 16; }
// 2^48 / d, truncated toward zero; d is never 0.
constexpr int64_t Reciprocal(int32_t d) { return (int64_t(1) << 48) / d; }
// The high 32 bits of the 64-bit product, taken modulo 2^64: delta / d as a
// 16.16 value for a reciprocal of d.
constexpr int32_t TimesReciprocal(int64_t delta, int64_t reciprocal)
{
    return int32_t(int64_t(uint64_t(delta) * uint64_t(reciprocal)) >> 32);
}
// (p * q) >> 16 in 64 bits, keeping the low 32 bits.
constexpr int32_t ScaledStep(int32_t p, int32_t q) { return int32_t((int64_t(p) * q) >> 16); }

constexpr uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF); }

// The texel nearest (u, v); positions outside the texture read as 0.
inline uint32_t FetchTexel(const TriTextureInfo& tex, int32_t u, int32_t v)
{
    const uint32_t index = (uint32_t(v) >> 16) * uint32_t(tex.width) + (uint32_t(u) >> 16);
    return index < tex.texelCount ? tex.bits[index] : 0;
}

inline uint32_t TexelAt(const TriTextureInfo& tex, uint32_t index)
{
    return index < tex.texelCount ? tex.bits[index] : 0;
}

// Bilinear sample around (u, v), half a texel back. The result's colour is
// weighted by alpha. Indices run on across row ends; below the last row and
// before the first texel they read as 0. The weights and sums are those of
// the rotated blits' sample (at most 255 in all, so the alpha fits its byte).
inline uint32_t SampleSmooth(const TriTextureInfo& tex, int32_t u, int32_t v)
{
    const uint32_t su = uint32_t(u) - 0x8000;
    const uint32_t sv = uint32_t(v) - 0x8000;
    const int32_t iu = int32_t(su) >> 16;
    const int32_t iv = int32_t(sv) >> 16;

    const uint32_t width = uint32_t(tex.width);
    const uint32_t index = uint32_t(iv) * width + uint32_t(iu);
    const uint32_t texel[4] = {TexelAt(tex, index), TexelAt(tex, index + 1), TexelAt(tex, index + width),
                               TexelAt(tex, index + width + 1)};
    uint32_t weight[4];
    RotateSampling::BilinearWeights(su, sv, weight);
    const RotateSampling::Sample s = RotateSampling::BilinearSample<false>(texel, weight, 255);
    return (s.t & 0xFF) << 24 | Rgb(s.s[0] >> 8, s.s[1] >> 8, s.s[2] >> 8);
}

// value + step * count with the wrapping of count additions of step.
constexpr int32_t Stepped(int32_t value, int32_t step, int32_t count)
{
    return Add(value, int32_t(uint32_t(step) * uint32_t(count)));
}

// Walks the triangle of the three vertices (fields as in Field) row by row
// and calls shade(pixel, values) for every covered pixel inside the clip,
// values holding the interpolated fields kLo to kHi - 1 at that pixel.
//
// The covered pixels and their values are worked out as if every row and
// column were walked, whatever the clip: rows and columns before the clip
// are stepped over by as many steps at once, which gives the same bits as
// taking them one by one. So the clip only decides which pixels are written.
//
// Every span is also kept within the columns of the leftmost and rightmost
// vertex. An edge that moves 32768 pixels or more per row has a step that a
// 16.16 value cannot hold, and its x on a row is then meaningless; the limit
// keeps such rows inside the triangle's box. For any other edge the limit
// changes nothing: rounding keeps edges within half a pixel of their exact
// place, and never right of it.
template <class Pixel, int kLo, int kHi, class Shade>
void ScanTriangle(const int32_t (&vertex)[3][kFieldCount], void* pixels, uint32_t pitch, const TriPixelClip& clip,
                  const Shade& shade)
{
    const int32_t* top = vertex[0];
    const int32_t* mid = vertex[1];
    const int32_t* bottom = vertex[2];
    if (top[kY] > mid[kY])
        std::swap(top, mid);
    if (mid[kY] > bottom[kY])
        std::swap(mid, bottom);
    if (top[kY] > mid[kY])
        std::swap(top, mid);

    const int32_t yTop = CeilToInt(top[kY]);
    const int32_t yMid = CeilToInt(mid[kY]);
    const int32_t yBottom = CeilToInt(bottom[kY]);
    if (yTop == yBottom)
        return;

    // The long edge, top to bottom.
    const int64_t longReciprocal = Reciprocal(Sub(bottom[kY], top[kY]));
    const int32_t longStep = TimesReciprocal(Sub(bottom[kX], top[kX]), longReciprocal);
    int32_t rowStep[kFieldCount] = {};
    for (int f = kLo; f < kHi; ++f)
        rowStep[f] = TimesReciprocal(Sub(bottom[f], top[f]), longReciprocal);

    const int32_t midDy = Sub(mid[kY], top[kY]);
    const int32_t longAtMid = Add(top[kX], ScaledStep(longStep, midDy));
    if (longAtMid == mid[kX])
        return;
    const bool longIsLeft = longAtMid < mid[kX];

    // Steps along x, constant over the triangle.
    const int64_t widthReciprocal = Reciprocal(Sub(mid[kX], longAtMid));
    int32_t columnStep[kFieldCount] = {};
    for (int f = kLo; f < kHi; ++f) {
        const int64_t difference = int64_t(mid[f]) - top[f] - ScaledStep(rowStep[f], midDy);
        columnStep[f] = TimesReciprocal(difference, widthReciprocal);
    }

    int32_t minX = top[kX], maxX = top[kX];
    for (const int32_t* v : {mid, bottom}) {
        minX = v[kX] < minX ? v[kX] : minX;
        maxX = v[kX] > maxX ? v[kX] : maxX;
    }
    const int32_t firstColumn = minX >> 16;
    const int32_t endColumn = CeilToInt(maxX);

    const int32_t prestep = Sub(IntToFixed(yTop), top[kY]);
    int32_t longX = Add(top[kX], ScaledStep(longStep, prestep));
    int32_t longValue[kFieldCount] = {};
    for (int f = kLo; f < kHi; ++f)
        longValue[f] = Add(top[f], ScaledStep(rowStep[f], prestep));

    const ptrdiff_t stride = ptrdiff_t(pitch & ~uint32_t(sizeof(Pixel) - 1));
    unsigned char* const base = static_cast<unsigned char*>(pixels);

    auto skipRows = [&](int32_t count, int32_t& shortX, int32_t shortStep) {
        longX = Stepped(longX, longStep, count);
        shortX = Stepped(shortX, shortStep, count);
        for (int f = kLo; f < kHi; ++f)
            longValue[f] = Stepped(longValue[f], rowStep[f], count);
    };
    auto drawRows = [&](int32_t yFrom, int32_t yTo, int32_t shortX, int32_t shortStep) {
        const int32_t from = clip.top < yFrom ? yFrom : (clip.top > yTo ? yTo : clip.top);
        const int32_t to = clip.bottom < from ? from : (clip.bottom > yTo ? yTo : clip.bottom);
        skipRows(from - yFrom, shortX, shortStep);
        for (int32_t y = from; y < to; ++y) {
            int32_t start = CeilToInt(longIsLeft ? longX : shortX);
            int32_t end = CeilToInt(longIsLeft ? shortX : longX);
            start = start < firstColumn ? firstColumn : start;
            end = end > endColumn ? endColumn : end;
            const int32_t first = start < clip.left ? clip.left : start;
            const int32_t last = end > clip.right ? clip.right : end;
            if (last > first) {
                int32_t value[kFieldCount];
                const int32_t offset = Sub(IntToFixed(start), longX);
                for (int f = kLo; f < kHi; ++f)
                    value[f] = Stepped(Add(longValue[f], ScaledStep(columnStep[f], offset)), columnStep[f],
                                       first - start);
                Pixel* pixel = reinterpret_cast<Pixel*>(base + ptrdiff_t(y) * stride) + first;
                if constexpr (requires { shade.Span(pixel, last - first, value, columnStep); }) {
                    shade.Span(pixel, last - first, value, columnStep);
                } else {
                    for (int32_t n = last - first; n > 0; --n, ++pixel) {
                        shade(*pixel, value);
                        for (int f = kLo; f < kHi; ++f)
                            value[f] = Add(value[f], columnStep[f]);
                    }
                }
            }
            skipRows(1, shortX, shortStep);
        }
        // The rows below the clip, so that the long edge reaches the next
        // part of the triangle where the whole walk would have it.
        skipRows(yTo - to, shortX, shortStep);
    };

    if (yMid != yTop) {
        const int32_t shortStep = TimesReciprocal(Sub(mid[kX], top[kX]), Reciprocal(midDy));
        drawRows(yTop, yMid, Add(top[kX], ScaledStep(shortStep, prestep)), shortStep);
    }
    if (yBottom != yMid) {
        const int32_t shortStep = TimesReciprocal(Sub(bottom[kX], mid[kX]), Reciprocal(Sub(bottom[kY], mid[kY])));
        const int32_t shortX = Add(mid[kX], ScaledStep(shortStep, Sub(IntToFixed(yMid), mid[kY])));
        drawRows(yMid, yBottom, shortX, shortStep);
    }
}

} // namespace Korvo::tri
