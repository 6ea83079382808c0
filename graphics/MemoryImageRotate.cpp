// Rotated and sub-pixel blits into memory: inverse mapping in 16.16 fixed
// point with a per-row span clip, bilinear sampling and normal or additive
// compositing.
#include "graphics/MemoryImage.h"
#include "graphics/MemoryImageSources.h"
#include "graphics/PixelMath.h"
#include "graphics/RotateSampling.h"

#include <algorithm>
#include <cmath>

namespace Korvo {

using namespace PixelMath;

namespace {

// Corner coordinates are held to this range either side of zero, which fits easily in a 32-bit
// integer.
constexpr float kBoundsLimit = 10000000.0f;

using RotateSampling::Sample;

// Colour factors of the compositing rules.
struct Tint {
    uint32_t r, g, b, a;       // the colour (normal mode)
    uint32_t addR, addG, addB; // channel x alpha / 255 (additive mode)
};

// Merges one sample into a destination pixel. The channels in s carry eight fraction bits and are
// already scaled by coverage, so normal mode never multiplies them by t. Both flags are
// compile-time constants, so each instantiation keeps a single path.
template <bool Additive, bool White>
inline void Composite(uint32_t& pixel, const Sample& smp, const Tint& tint)
{
    if (smp.t == 0)
        return;
    const uint32_t d = pixel;
    if (Additive) {
        uint32_t add[3];
        // White skips the factor because multiplying by 255 and shifting by 8 would darken a full
        // channel from 255 to 254.
        if (White) {
            add[0] = smp.s[0] >> 8;
            add[1] = smp.s[1] >> 8;
            add[2] = smp.s[2] >> 8;
        } else {
            // Red drops its fraction before the multiply, green and blue after it. With s = 511
            // and a factor of 255, red adds 0 and the others add 1, so folding the three lines
            // into one loop would change the output.
            add[0] = ((smp.s[0] >> 8) * tint.addR) >> 8;
            add[1] = (smp.s[1] * tint.addG) >> 16;
            add[2] = (smp.s[2] * tint.addB) >> 16;
        }
        const uint32_t r = Clamp255(((d >> 16) & 0xFF) + add[0]);
        const uint32_t g = Clamp255(((d >> 8) & 0xFF) + add[1]);
        const uint32_t b = Clamp255((d & 0xFF) + add[2]);
        // Additive drawing keeps the destination's alpha and changes only its colour.
        pixel = (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
        return;
    }
    uint32_t c[3];
    if (White) {
        c[0] = smp.s[0] >> 8;
        c[1] = smp.s[1] >> 8;
        c[2] = smp.s[2] >> 8;
    } else {
        // Adding 1 makes a tint of 255 multiply by 256, which leaves the channel unchanged.
        c[0] = (smp.s[0] * (tint.r + 1)) >> 16;
        c[1] = ((smp.s[1] >> 8) * (tint.g + 1)) >> 8;
        c[2] = ((smp.s[2] >> 8) * (tint.b + 1)) >> 8;
    }
    // Near-full coverage counts as opaque: the destination is ignored and alpha becomes 255.
    if (smp.t >= 251) {
        pixel = 0xFF000000u | (c[0] << 16) | (c[1] << 8) | c[2];
        return;
    }
    const uint32_t da = d >> 24;
    const uint32_t inv = 256 - smp.t;
    // n is the combined alpha on a 1 to 256 scale; t is nonzero here, so the division below never
    // sees zero. For c = 50 and t = 128, an empty destination gives n = 128, colour 100 and alpha
    // 127. An opaque destination of 100 gives n = 256, colour 99 and alpha 255.
    const uint32_t n = 256 - (((256 - da) * inv) >> 8);
    uint32_t out[3];
    for (int k = 0; k < 3; ++k) {
        const uint32_t dc = (d >> (16 - 8 * k)) & 0xFF;
        out[k] = ((256 * c[k] + ((dc * da) >> 8) * inv) / n) & 0xFF;
    }
    pixel = ((n - 1) << 24) | (out[0] << 16) | (out[1] << 8) | out[2];
}

template <bool Additive, bool White, typename Src>
void RotateRows(MemoryImage& dest, const Src& src, const RotateSampling::Setup& r, const Tint& tint)
{
    // Only tinted normal drawing modulates while sampling; additive drawing has the colour's alpha
    // folded into its add factors instead.
    constexpr bool Modulated = !Additive && !White;
    const size_t stride = static_cast<size_t>(r.imageW);
    RotateSampling::Row row;
    for (int k = 0; k < r.rows; ++k) {
        if (!RotateSampling::RowSpan(r, k, dest.mWidth, dest.mHeight, row))
            continue;
        int32_t u = static_cast<int32_t>(row.u), v = static_cast<int32_t>(row.v);
        // The pointer starts at column x0 of the box, so span positions are relative to x0, not to
        // the image edge.
        uint32_t* __restrict out = dest.mBits + static_cast<size_t>(row.y) * static_cast<size_t>(dest.mWidth) +
                                   static_cast<size_t>(r.x0);
        // The span's end is inclusive.
        for (int64_t n = row.start; n <= row.end; ++n) {
            const Sample smp =
                RotateSampling::Bilinear<Modulated>(src, RotateSampling::TexelAt(r, u, v), stride, u, v, tint.a);
            Composite<Additive, White>(out[n], smp, tint);
            u += r.dU;
            v += r.dV;
        }
    }
}

// Turns the run-time mode flags into template arguments once per blit, so the pixel loop does not
// test them.
template <typename Src>
void RotateDispatch(MemoryImage& dest, const Src& src, const RotateSampling::Setup& r, const Tint& tint, bool additive,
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

void MemoryImage::KeepWholePixelSamples()
{
    CommitBits();
    if (mWidth <= 0 || mHeight <= 0 || (!BlitSources::HasPaletteForm(this) && GetBits() == nullptr))
        return;
    RotateSampling::KeptSamples& kept = KeptSamples();
    kept.texelWeight = RotateSampling::WholePixelWeight();
    // One entry per pixel, in the same index order as the source.
    kept.texels.resize(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight));
    BlitSources::WithSource(this, [&](const auto& src) {
        for (size_t i = 0; i < kept.texels.size(); ++i)
            kept.texels[i] =
                RotateSampling::KeptSamples::Pack(RotateSampling::OneTexel<false>(src[i], kept.texelWeight, 0));
    });
}

// Rotates the four corners about the centre and clips their bounding box; bounds is written only
// when true is returned. Positive angles turn counter-clockwise on screen. A 10 by 4 rectangle at
// the origin, turned a quarter about (5, 2), spans x 3 to 7 and y -3 to 7.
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
        // The first corner seeds all four limits; otherwise the zero start values would stretch
        // the box to the origin.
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

    // RotateRows writes through mBits directly, so this call comes first although its result is
    // not used.
    GetBits();
    if (RotateSampling::SourceRectInside(srcRect, source->mWidth, source->mHeight)) {
        const RotateSampling::Setup r =
            RotateSampling::MakeSetup(box, x, y, srcRect, source->mWidth, angle, centerX, centerY);

        Tint tint;
        tint.r = static_cast<uint32_t>(color.mRed);
        tint.g = static_cast<uint32_t>(color.mGreen);
        tint.b = static_cast<uint32_t>(color.mBlue);
        tint.a = static_cast<uint32_t>(color.mAlpha);
        // Folds alpha into the additive factor: red 200 at alpha 128 gives 100.
        tint.addR = tint.r * tint.a / 255;
        tint.addG = tint.g * tint.a / 255;
        tint.addB = tint.b * tint.a / 255;
        // Every draw mode other than normal is drawn as additive.
        const bool additive = drawMode != DRAWMODE_NORMAL;
        const bool white = color == Color::White;
        BlitSources::WithSource(source,
                                [&](const auto& src) { RotateDispatch(*this, src, r, tint, additive, white); });
    }
    BitsChanged();
}

} // namespace Korvo
