// Rotated and sub-pixel blits into memory: inverse mapping in 16.16 fixed
// point with a per-row span clip, bilinear sampling and normal or additive
// compositing.
#include "graphics/MemoryImage.h"
#include "graphics/MemoryImageSources.h"
#include "graphics/PixelMath.h"

#include <algorithm>
#include <cmath>

namespace Korvo {

using namespace PixelMath;

namespace {

constexpr float kBoundsLimit = 10000000.0f;

struct RotateSetup {
    double c, s;          // cosine and sine in double precision
    int32_t dU, dV;       // per-pixel steps
    int x0;               // first destination column
    int lastOffset;       // last column offset L
    int y0;               // first destination row
    double rows;          // rows drawn while k < rows
    double x, y, cx, cy;  // position and centre
    int srcX, srcY, srcW, srcH, imageW;
};

struct Sample {
    uint32_t t, s[3]; // coverage T and the sums S_r, S_g, S_b
};

template <bool Modulated, typename Src>
inline Sample Bilinear(const Src& src, size_t at, size_t rowStride, int32_t U, int32_t V, uint32_t colorAlpha)
{
    const uint32_t fx = (static_cast<uint32_t>(U) & 0xFFFE) + 1;
    const uint32_t fy = (static_cast<uint32_t>(V) & 0xFFFE) + 1;
    const uint32_t w00 = ((65536 - fx) * (65536 - fy)) >> 16;
    const uint32_t w10 = (fx * (65536 - fy)) >> 16;
    const uint32_t w01 = ((65536 - fx) * fy) >> 16;
    const uint32_t w11 = (fx * fy) >> 16;
    const uint32_t p00 = src[at], p10 = src[at + 1], p01 = src[at + rowStride], p11 = src[at + rowStride + 1];
    uint32_t a00 = (w00 * (p00 >> 24)) >> 16;
    uint32_t a10 = (w10 * (p10 >> 24)) >> 16;
    uint32_t a01 = (w01 * (p01 >> 24)) >> 16;
    uint32_t a11 = (w11 * (p11 >> 24)) >> 16;
    if (Modulated) {
        a00 = (a00 * colorAlpha) >> 8;
        a10 = (a10 * colorAlpha) >> 8;
        a01 = (a01 * colorAlpha) >> 8;
        a11 = (a11 * colorAlpha) >> 8;
    }
    Sample out;
    out.t = a00 + a10 + a01 + a11;
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        out.s[c] = ((p00 >> shift) & 0xFF) * a00 + ((p10 >> shift) & 0xFF) * a10 + ((p01 >> shift) & 0xFF) * a01 +
                   ((p11 >> shift) & 0xFF) * a11;
    }
    return out;
}

// Colour factors of the compositing rules.
struct Tint {
    uint32_t r, g, b, a;       // the colour (normal mode)
    uint32_t addR, addG, addB; // channel x alpha / 255 (additive mode)
};

template <bool Additive, bool White>
inline void Composite(uint32_t& pixel, const Sample& smp, const Tint& tint)
{
    if (smp.t == 0)
        return;
    const uint32_t d = pixel;
    if (Additive) {
        uint32_t add[3];
        if (White) {
            add[0] = smp.s[0] >> 8;
            add[1] = smp.s[1] >> 8;
            add[2] = smp.s[2] >> 8;
        } else {
            add[0] = ((smp.s[0] >> 8) * tint.addR) >> 8;
            add[1] = (smp.s[1] * tint.addG) >> 16;
            add[2] = (smp.s[2] * tint.addB) >> 16;
        }
        const uint32_t r = Clamp255(((d >> 16) & 0xFF) + add[0]);
        const uint32_t g = Clamp255(((d >> 8) & 0xFF) + add[1]);
        const uint32_t b = Clamp255((d & 0xFF) + add[2]);
        pixel = (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
        return;
    }
    uint32_t c[3];
    if (White) {
        c[0] = smp.s[0] >> 8;
        c[1] = smp.s[1] >> 8;
        c[2] = smp.s[2] >> 8;
    } else {
        c[0] = (smp.s[0] * (tint.r + 1)) >> 16;
        c[1] = ((smp.s[1] >> 8) * (tint.g + 1)) >> 8;
        c[2] = ((smp.s[2] >> 8) * (tint.b + 1)) >> 8;
    }
    if (smp.t >= 251) {
        pixel = 0xFF000000u | (c[0] << 16) | (c[1] << 8) | c[2];
        return;
    }
    const uint32_t da = d >> 24;
    const uint32_t inv = 256 - smp.t;
    const uint32_t n = 256 - (((256 - da) * inv) >> 8);
    uint32_t out[3];
    for (int k = 0; k < 3; ++k) {
        const uint32_t dc = (d >> (16 - 8 * k)) & 0xFF;
        out[k] = ((256 * c[k] + ((dc * da) >> 8) * inv) / n) & 0xFF;
    }
    pixel = ((n - 1) << 24) | (out[0] << 16) | (out[1] << 8) | out[2];
}

// Narrows [start, end] so that every sample has its four texels inside a
// source extent of the given size; false when the row draws nothing there.
inline bool ClipAxis(int64_t pos, int64_t step, int64_t size, int64_t& start, int64_t& end)
{
    const int64_t whole = size * 65536;
    if (step <= -1) {
        if (pos < 0)
            return false;
        start = std::max(start, (whole - pos - 0x27FFF) / step);
        end = std::min(end, (0x7FFF - pos) / step);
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

template <bool Additive, bool White, typename Src>
void RotateRows(MemoryImage& dest, const Src& src, const RotateSetup& r, const Tint& tint)
{
    constexpr bool Modulated = !Additive && !White;
    const size_t stride = static_cast<size_t>(r.imageW);
    for (int k = 0; k < r.rows; ++k) {
        const int yk = r.y0 + k;
        const double dx = r.x0 - r.cx - r.x;
        const double dy = yk - r.cy - r.y;
        int64_t U = static_cast<int64_t>((r.c * dx - r.s * dy + r.cx) * 65536);
        int64_t V = static_cast<int64_t>((r.c * dy + r.s * dx + r.cy) * 65536);
        int64_t start = 0, end = r.lastOffset;
        // Never outside the destination either.
        start = std::max<int64_t>(start, -r.x0);
        end = std::min<int64_t>(end, dest.mWidth - 1 - r.x0);
        if (yk < 0 || yk >= dest.mHeight)
            continue;
        if (!ClipAxis(U, r.dU, r.srcW, start, end) || !ClipAxis(V, r.dV, r.srcH, start, end) || start > end)
            continue;
        U += start * r.dU;
        V += start * r.dV;
        int32_t u = static_cast<int32_t>(U), v = static_cast<int32_t>(V);
        uint32_t* __restrict out = dest.mBits + static_cast<size_t>(yk) * static_cast<size_t>(dest.mWidth) +
                                   static_cast<size_t>(r.x0);
        for (int64_t n = start; n <= end; ++n) {
            const size_t at = static_cast<size_t>(r.srcY + (v >> 16)) * stride + static_cast<size_t>(r.srcX + (u >> 16));
            const Sample smp = Bilinear<Modulated>(src, at, stride, u, v, tint.a);
            Composite<Additive, White>(out[n], smp, tint);
            u += r.dU;
            v += r.dV;
        }
    }
}

template <typename Src>
void RotateDispatch(MemoryImage& dest, const Src& src, const RotateSetup& r, const Tint& tint, bool additive,
                    bool white)
{
    if (additive) {
        if (white)
            RotateRows<true, true>(dest, src, r, tint);
        else
            RotateRows<true, false>(dest, src, r, tint);
    } else {
        if (white)
            RotateRows<false, true>(dest, src, r, tint);
        else
            RotateRows<false, false>(dest, src, r, tint);
    }
}

} // namespace

bool MemoryImage::GetRotatedBounds(float x, float y, const Rect& srcRect, const Rect& clipRect, double angle,
                                   FRect& bounds, float centerX, float centerY)
{
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));
    const float w = static_cast<float>(srcRect.mWidth), h = static_cast<float>(srcRect.mHeight);
    const float corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const float px = corners[i][0] - centerX, py = corners[i][1] - centerY;
        float X = x + centerX + px * c + py * s;
        float Y = y + centerY + py * c - px * s;
        X = std::clamp(X, -kBoundsLimit, kBoundsLimit);
        Y = std::clamp(Y, -kBoundsLimit, kBoundsLimit);
        if (i == 0 || X < minX)
            minX = X;
        if (i == 0 || X > maxX)
            maxX = X;
        if (i == 0 || Y < minY)
            minY = Y;
        if (i == 0 || Y > maxY)
            maxY = Y;
    }
    const FRect box(minX, minY, static_cast<double>(maxX) - minX, static_cast<double>(maxY) - minY);
    const FRect clipped = box.Intersection(FRect(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight));
    if (clipped.mWidth <= 0 || clipped.mHeight <= 0)
        return false;
    bounds = clipped;
    return true;
}

void MemoryImage::BlitRotated(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                              const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    image->mDrawn = true;
    FRect box;
    // The clip is kept inside the image so that no row or column lies outside it.
    if (!GetRotatedBounds(x, y, srcRect, ClipToImage(clipRect), angle, box, centerX, centerY))
        return;
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr)
        return;

    GetBits();
    // Samples never leave the source rectangle, so a rectangle inside the
    // source image keeps every read inside it.
    const bool inside = srcRect.mX >= 0 && srcRect.mY >= 0 && srcRect.mWidth >= 0 && srcRect.mHeight >= 0 &&
                        int64_t(srcRect.mX) + srcRect.mWidth <= source->mWidth &&
                        int64_t(srcRect.mY) + srcRect.mHeight <= source->mHeight;
    if (inside) {
        RotateSetup r;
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
        r.imageW = source->mWidth;

        Tint tint;
        tint.r = static_cast<uint32_t>(color.mRed);
        tint.g = static_cast<uint32_t>(color.mGreen);
        tint.b = static_cast<uint32_t>(color.mBlue);
        tint.a = static_cast<uint32_t>(color.mAlpha);
        tint.addR = tint.r * tint.a / 255;
        tint.addG = tint.g * tint.a / 255;
        tint.addB = tint.b * tint.a / 255;
        const bool additive = drawMode != DRAWMODE_NORMAL;
        const bool white = color == Color::White;
        BlitSources::WithSource(source,
                                [&](const auto& src) { RotateDispatch(*this, src, r, tint, additive, white); });
    }
    BitsChanged();
}

} // namespace Korvo
