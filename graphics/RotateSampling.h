// The sampling side of the rotated blits, shared by the loops that draw into
// memory bits and those that draw onto locked display surfaces: the inverse
// mapping in 16.16 fixed point, the per-row span that keeps every sample's
// four texels inside the source rectangle, and the bilinear sample with its
// coverage.
#pragma once

#include "graphics/Rect.h"
#include "graphics/VectorLanes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Korvo::RotateSampling {

struct Setup {
    double c = 0, s = 0;      // cosine and sine in double precision
    int32_t dU = 0, dV = 0;   // per-pixel steps
    int x0 = 0;               // first destination column
    int lastOffset = 0;       // last column offset L
    int y0 = 0;               // first destination row
    double rows = 0;          // rows are drawn while k < rows
    double x = 0, y = 0, cx = 0, cy = 0; // position and centre
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    int imageW = 0;           // rows of the source are this many texels apart

    bool operator==(const Setup&) const = default;
};

// The mapping of a blit whose destination box is box.
inline Setup MakeSetup(const FRect& box, float x, float y, const Rect& srcRect, int imageWidth, double angle,
                       float centerX, float centerY)
{
    Setup r;
    r.c = std::cos(angle);
    r.s = std::sin(angle);
    r.dU = static_cast<int32_t>(r.c * 65536);
    r.dV = static_cast<int32_t>(r.s * 65536);
    r.x0 = static_cast<int>(box.mX);
    r.lastOffset = static_cast<int>(box.mWidth - 1.0);
    r.y0 = static_cast<int>(box.mY);
    r.rows = box.mHeight;
    r.x = x;
    r.y = y;
    r.cx = centerX;
    r.cy = centerY;
    r.srcX = srcRect.mX;
    r.srcY = srcRect.mY;
    r.srcW = srcRect.mWidth;
    r.srcH = srcRect.mHeight;
    r.imageW = imageWidth;
    return r;
}

// Samples never leave the source rectangle, so a rectangle inside the source
// image keeps every read inside it.
inline bool SourceRectInside(const Rect& srcRect, int imageWidth, int imageHeight)
{
    return srcRect.mX >= 0 && srcRect.mY >= 0 && srcRect.mWidth >= 0 && srcRect.mHeight >= 0 &&
           int64_t(srcRect.mX) + srcRect.mWidth <= imageWidth && int64_t(srcRect.mY) + srcRect.mHeight <= imageHeight;
}

// Narrows [start, end] so that every sample has its four texels inside a
// source extent of the given size; false when the row draws nothing there.
// Stepping backwards the two axes end differently: a horizontal span stops
// while the position is still at least half a texel in, a vertical one at
// the last position that is not below zero.
inline bool ClipAxis(int64_t pos, int64_t step, int64_t size, bool vertical, int64_t& start, int64_t& end)
{
    const int64_t whole = size * 65536;
    if (step <= -1) {
        if (pos < 0)
            return false;
        start = std::max(start, (whole - pos - 0x27FFF) / step);
        end = std::min(end, vertical ? -(pos / step) : (0x7FFF - pos) / step);
    } else if (step >= 1) {
        if ((pos >> 16) >= size - 1)
            return false;
        start = std::max(start, (0x10000 - pos) / step);
        end = std::min(end, (whole - pos - 0x17FFF) / step);
    } else if (pos < 0 || pos >= whole - 0x10000) {
        return false;
    }
    return true;
}

// One destination row of the blit.
struct Row {
    int y;               // destination row
    int64_t start, end;  // column offsets from x0, both drawn
    int64_t u, v;        // source position of the first drawn pixel
};

// Row k of the blit, limited to destination columns and rows 0 ... width - 1
// and 0 ... height - 1; false when it draws nothing.
inline bool RowSpan(const Setup& r, int k, int width, int height, Row& row)
{
    row.y = r.y0 + k;
    if (row.y < 0 || row.y >= height)
        return false;
    const double dx = r.x0 - r.cx - r.x;
    const double dy = row.y - r.cy - r.y;
    const double uD = (r.c * dx - r.s * dy + r.cx) * 65536;
    const double vD = (r.c * dy + r.s * dx + r.cy) * 65536;
    // Positions this far out (or not numbers at all) sample nothing and
    // would not fit the fixed-point form.
    constexpr double kFar = 4.0e18;
    if (!(std::fabs(uD) < kFar && std::fabs(vD) < kFar))
        return false;
    int64_t U = static_cast<int64_t>(uD);
    int64_t V = static_cast<int64_t>(vD);
    int64_t start = std::max<int64_t>(0, -int64_t(r.x0));
    int64_t end = std::min<int64_t>(r.lastOffset, int64_t(width) - 1 - r.x0);
    if (!ClipAxis(U, r.dU, r.srcW, false, start, end) || !ClipAxis(V, r.dV, r.srcH, true, start, end) ||
        start > end)
        return false;
    row.start = start;
    row.end = end;
    row.u = U + start * r.dU;
    row.v = V + start * r.dV;
    return true;
}

// Offset of the top-left texel of the sample at (u, v) in the source image.
inline size_t TexelAt(const Setup& r, int64_t u, int64_t v)
{
    return static_cast<size_t>(r.srcY + (v >> 16)) * static_cast<size_t>(r.imageW) +
           static_cast<size_t>(r.srcX + (u >> 16));
}

struct Sample {
    uint32_t t;    // coverage T, 0 ... 255
    uint32_t s[3]; // the sums S_r, S_g, S_b of channel x alpha-weight
};

// The bilinear weights of the four texels around (U, V): top-left, top-right,
// bottom-left, bottom-right, each below 65536.
inline void BilinearWeights(int64_t U, int64_t V, uint32_t (&w)[4])
{
    const uint32_t fx = (static_cast<uint32_t>(U) & 0xFFFE) + 1;
    const uint32_t fy = (static_cast<uint32_t>(V) & 0xFFFE) + 1;
    w[0] = ((65536 - fx) * (65536 - fy)) >> 16;
    w[1] = (fx * (65536 - fy)) >> 16;
    w[2] = ((65536 - fx) * fy) >> 16;
    w[3] = (fx * fy) >> 16;
}

// The bilinear sample of the texels p (as BilinearWeights orders them) one
// channel at a time; with Modulated the alpha-weights carry the colour
// alpha. The form every other one must match.
template <bool Modulated>
inline Sample BilinearOf(const uint32_t (&p)[4], const uint32_t (&w)[4], uint32_t colorAlpha)
{
    uint32_t a[4];
    for (int i = 0; i < 4; ++i) {
        a[i] = (w[i] * (p[i] >> 24)) >> 16;
        if (Modulated)
            a[i] = (a[i] * colorAlpha) >> 8;
    }
    Sample out;
    out.t = a[0] + a[1] + a[2] + a[3];
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        out.s[c] = ((p[0] >> shift) & 0xFF) * a[0] + ((p[1] >> shift) & 0xFF) * a[1] +
                   ((p[2] >> shift) & 0xFF) * a[2] + ((p[3] >> shift) & 0xFF) * a[3];
    }
    return out;
}

#ifdef KORVO_VECTOR_LANES
// The same sample with the four texels' channels side by side in 16-bit
// lanes. Every value fits them: (w x alpha) >> 16 is the high half of one
// 16 x 16 product, the alpha-weights add up to T (at most 255, the weights
// summing to at most 65536), so each channel's sum is at most 255 x 255.
template <bool Modulated>
inline Sample BilinearLanes(const uint32_t (&p)[4], const uint32_t (&w)[4], uint32_t colorAlpha)
{
    using Lanes::U16x8;
    using Lanes::U32x4;
    // Put together from the values (the callers have them in registers;
    // stored and read back as one, they would stall).
    const U32x4 weights = {w[0], w[1], w[2], w[3]};
    const U32x4 pixels = {p[0], p[1], p[2], p[3]};
    // The four alpha-weights at once, in the low halves of 32-bit lanes: each
    // weight is below 65536 and each alpha within 0 ... 255, so the high
    // halves are 0 on both sides.
    U16x8 weighted = Lanes::MulHigh((U16x8)weights, (U16x8)(pixels >> 24));
    if (Modulated)
        weighted = (weighted * uint16_t(colorAlpha)) >> 8;
    // Each in both halves of its 32-bit lane, then in all four lanes of its
    // texel: shuffles of 32-bit lanes, which GCC makes one instruction each.
    const U32x4 pairs = (U32x4)weighted | (U32x4)weighted << 16;
    const U16x8 aTop = (U16x8)__builtin_shufflevector(pairs, pairs, 0, 0, 1, 1);
    const U16x8 aBottom = (U16x8)__builtin_shufflevector(pairs, pairs, 2, 2, 3, 3);
    // Every alpha counted as 1, so that the alpha lanes sum to T.
    const Lanes::U8x16 texels = (Lanes::U8x16)((pixels & 0xFFFFFF) | 0x1000000);
    const U16x8 sums = Lanes::WidenLow(texels) * aTop + Lanes::WidenHigh(texels) * aBottom;
    const U16x8 s = sums + __builtin_shufflevector(sums, sums, 4, 5, 6, 7, 0, 1, 2, 3);
    Sample out;
    out.t = s[3];
    out.s[0] = s[2];
    out.s[1] = s[1];
    out.s[2] = s[0];
    return out;
}
#endif

// The bilinear sample of the texels p with the weights w, in the fastest
// form at hand.
template <bool Modulated>
inline Sample BilinearSample(const uint32_t (&p)[4], const uint32_t (&w)[4], uint32_t colorAlpha)
{
#ifdef KORVO_VECTOR_LANES
    return BilinearLanes<Modulated>(p, w, colorAlpha);
#else
    return BilinearOf<Modulated>(p, w, colorAlpha);
#endif
}

// The bilinear sample of the four texels from at; with Modulated the
// alpha-weights carry the colour alpha.
template <bool Modulated, typename Src>
inline Sample Bilinear(const Src& src, size_t at, size_t rowStride, int64_t U, int64_t V, uint32_t colorAlpha)
{
    uint32_t w[4];
    BilinearWeights(U, V, w);
    const uint32_t p[4] = {src[at], src[at + 1], src[at + rowStride], src[at + rowStride + 1]};
    return BilinearSample<Modulated>(p, w, colorAlpha);
}

// A blit neither turned nor placed between texels (a picture drawn at a float
// place that is a whole pixel, as the level list's previews are) has, on every
// pixel of a row, the weights of that row's first: the top-left texel's alone,
// the other three 0. Its samples are then that texel's share alone.
inline bool OneTexelWeights(const uint32_t (&w)[4])
{
    return w[1] == 0 && w[2] == 0 && w[3] == 0;
}

// The sample of BilinearOf with only the top-left weight w0: the same sums,
// for the other texels add 0 to them.
template <bool Modulated>
inline Sample OneTexel(uint32_t p, uint32_t w0, uint32_t colorAlpha)
{
    uint32_t a = (w0 * (p >> 24)) >> 16;
    if (Modulated)
        a = (a * colorAlpha) >> 8;
    Sample out;
    out.t = a;
    for (int c = 0; c < 3; ++c)
        out.s[c] = ((p >> (16 - 8 * c)) & 0xFF) * a;
    return out;
}

// The top-left weight of a blit at a whole pixel, neither turned nor scaled:
// its only weight on every pixel.
inline uint32_t WholePixelWeight()
{
    uint32_t w[4];
    BilinearWeights(0, 0, w);
    return w[0];
}

// Calls each(sample) for the row's pixels from its start to its end, in
// order, with their bilinear samples; a row whose pixels all take one texel
// each reads only that texel.
template <bool Modulated, typename Src, typename Each>
inline void SampleRow(const Src& src, const Setup& r, const Row& row, uint32_t colorAlpha, Each&& each)
{
    if (r.dU == 65536 && r.dV == 0) {
        uint32_t w[4];
        BilinearWeights(row.u, row.v, w);
        if (OneTexelWeights(w)) {
            size_t at = TexelAt(r, row.u, row.v);
            for (int64_t n = row.start; n <= row.end; ++n)
                each(OneTexel<Modulated>(src[at++], w[0], colorAlpha));
            return;
        }
    }
    const size_t stride = static_cast<size_t>(r.imageW);
    int64_t u = row.u, v = row.v;
    for (int64_t n = row.start; n <= row.end; ++n) {
        each(Bilinear<Modulated>(src, TexelAt(r, u, v), stride, u, v, colorAlpha));
        u += r.dU;
        v += r.dV;
    }
}

// The samples of a blit that is drawn again and again the same way: a still
// picture at a sub-pixel place (the level list's previews) pays for its
// bilinear sampling once, and then only for the blend onto what lies under
// it. A source image keeps the samples of its last such blit and drops them
// when its pixels change. Each sample is kept as T << 24 and each S >> 8
// below it (S / 256 is under 255, for the weights of a sample add up to T,
// at most 255): only for blends that read no more of S than that.
struct KeptSamples {
    Setup setup;                // the blit they belong to
    int width = 0, height = 0;  // the destination's size, which cuts its rows
    bool full = false;          // packed holds every drawn pixel of that blit
    std::vector<uint32_t> packed;
    // Made ahead for blits at a whole pixel, neither turned nor scaled
    // (MemoryImage::KeepWholePixelSamples): one sample per texel of the
    // image, each the texel's share for the one weight texelWeight that such
    // a blit gives every pixel. Any such blit reads its rows from here,
    // wherever it lands, from its first draw on.
    std::vector<uint32_t> texels;
    uint32_t texelWeight = 0;

    bool Of(const Setup& r, int destWidth, int destHeight) const
    {
        return setup == r && width == destWidth && height == destHeight;
    }
    // A blit met for the first time: remembered, nothing kept yet.
    void Meet(const Setup& r, int destWidth, int destHeight)
    {
        setup = r;
        width = destWidth;
        height = destHeight;
        full = false;
        packed.clear();
    }
    static uint32_t Pack(const Sample& s)
    {
        return s.t << 24 | (s.s[0] >> 8) << 16 | (s.s[1] >> 8) << 8 | (s.s[2] >> 8);
    }
    static Sample Unpack(uint32_t p)
    {
        Sample s;
        s.t = p >> 24;
        s.s[0] = ((p >> 16) & 0xFF) << 8;
        s.s[1] = ((p >> 8) & 0xFF) << 8;
        s.s[2] = (p & 0xFF) << 8;
        return s;
    }
};

} // namespace Korvo::RotateSampling
