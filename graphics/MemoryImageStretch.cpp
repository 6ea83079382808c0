// Stretched blits into memory: nearest-pixel sampling, and a separable
// area-averaging (reduction) and linear (enlargement) resampler.
#include "graphics/BlitKernels.h"
#include "graphics/MemoryImage.h"
#include "graphics/MemoryImageSources.h"
#include "graphics/PixelMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Korvo {

using namespace PixelMath;

namespace {

// Blue, green, red and alpha sums. A fully covered cell sums a channel to
// about c x 257 (horizontally) x 256 (vertically).
struct Cell {
    int32_t b, g, r, a;
};

inline void AddTexel(Cell& cell, uint32_t texel, int32_t weight)
{
    cell.b += int32_t(texel & 0xFF) * weight;
    cell.g += int32_t((texel >> 8) & 0xFF) * weight;
    cell.r += int32_t((texel >> 16) & 0xFF) * weight;
    cell.a += int32_t(texel >> 24) * weight;
}

inline void AddCell(Cell& cell, const Cell& from, int32_t weight)
{
    cell.b += from.b * weight;
    cell.g += from.g * weight;
    cell.r += from.r * weight;
    cell.a += from.a * weight;
}

inline uint32_t Channel(int32_t sum)
{
    const int32_t v = sum >> 16;
    return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The 32-bit source row that the picking kernel reads, or null for the
// palette form.
inline const uint32_t* PickRow(const BlitSources::Bits& src, size_t at)
{
    return src.bits + at;
}

inline const uint32_t* PickRow(const BlitSources::Palette&, size_t)
{
    return nullptr;
}

template <typename Src>
void NearestStretch(MemoryImage& dest, const MemoryImage& source, const Src& src, const Rect& d, const FRect& f)
{
    const int W = source.mWidth, H = source.mHeight;
    // Source columns and rows by accumulated positions, looked up once per call.
    std::vector<int> cols(static_cast<size_t>(d.mWidth));
    const double xStep = f.mWidth / d.mWidth;
    double sx = f.mX;
    for (int& col : cols) {
        col = std::clamp(static_cast<int>(sx), 0, W - 1);
        sx += xStep;
    }
    // Each row's texels are picked into a row of their own, then blended:
    // rows whose destination pixels are all opaque take the branch-free kernel.
    std::vector<uint32_t> picked(static_cast<size_t>(d.mWidth));
    const double yStep = f.mHeight / d.mHeight;
    double sy = f.mY;
    for (int r = 0; r < d.mHeight; ++r, sy += yStep) {
        const size_t srcRow = static_cast<size_t>(std::clamp(static_cast<int>(sy), 0, H - 1)) * static_cast<size_t>(W);
        uint32_t* __restrict out = dest.mBits + static_cast<size_t>(d.mY + r) * static_cast<size_t>(dest.mWidth) +
                                   static_cast<size_t>(d.mX);
        const int* __restrict col = cols.data();
        const bool opaqueRow = BlitKernels::RowIsOpaque(out, d.mWidth);
        if (opaqueRow) {
            if (const uint32_t* rowBits = PickRow(src, srcRow)) {
                BlitKernels::StretchPickOverOpaque(out, rowBits, col, d.mWidth);
                continue;
            }
        }
        uint32_t* __restrict texels = picked.data();
        for (int n = 0; n < d.mWidth; ++n)
            texels[n] = src[srcRow + static_cast<size_t>(col[n])];
        if (opaqueRow) {
            BlitKernels::StretchOverOpaque(out, texels, d.mWidth);
            continue;
        }
        for (int n = 0; n < d.mWidth; ++n) {
            const uint32_t C = texels[n];
            const uint32_t ca = C >> 24;
            if (ca == 0)
                continue;
            const uint32_t B = out[n];
            uint32_t alpha, e;
            SourceOverWeights(B >> 24, ca, alpha, e);
            const uint32_t ie = 256 - e;
            const uint32_t red = ((((B >> 16) & 0xFF) * ie) >> 8) + ((((C >> 16) & 0xFF) * e) >> 8);
            const uint32_t green = ((((B >> 8) & 0xFF) * ie) >> 8) + ((((C >> 8) & 0xFF) * e) >> 8);
            const uint32_t blue = (((B & 0xFF) * ie) >> 8) + (((C & 0xFF) * e) >> 8);
            out[n] = (alpha << 24) | (red << 16) | (green << 8) | blue;
        }
    }
}

// The filtered stretch. False when the source span holds no whole column or
// row (nothing drawn).
template <typename Src>
bool FilteredStretch(MemoryImage& dest, const MemoryImage& source, const Src& src, const Rect& d, const FRect& f)
{
    const int W = source.mWidth, H = source.mHeight;
    const int cw = d.mWidth, ch = d.mHeight;

    int x0 = static_cast<int>(std::floor(f.mX));
    int y0 = static_cast<int>(std::floor(f.mY));
    int nc = static_cast<int>(std::ceil(f.mX - x0 + f.mWidth));
    int nr = static_cast<int>(std::ceil(f.mY - y0 + f.mHeight));
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    nc = std::min(nc, W - x0);
    nr = std::min(nr, H - y0);
    if (nc < 1 || nr < 1 || cw < 1 || ch < 1)
        return false;

    const size_t stride = static_cast<size_t>(cw) + 4;
    std::vector<Cell> across(static_cast<size_t>(nr) * stride, Cell{0, 0, 0, 0});
    std::vector<Cell> down((static_cast<size_t>(ch) + 4) * stride, Cell{0, 0, 0, 0});

    // Horizontal pass: each span row into cw cells.
    if (cw <= f.mWidth) {
        const double o = cw / f.mWidth;
        const int32_t whole = static_cast<int32_t>(o * 257);
        for (int i = 0; i < nr; ++i) {
            const size_t srcRow = static_cast<size_t>(y0 + i) * static_cast<size_t>(W);
            Cell* cells = &across[static_cast<size_t>(i) * stride];
            for (int j = 0; j < nc; ++j) {
                const uint32_t texel = src[srcRow + static_cast<size_t>(x0 + j)];
                const double t = o * (x0 + j - f.mX);
                const double m = std::floor(t), nn = std::floor(t + o);
                const int M = static_cast<int>(m), N = static_cast<int>(nn);
                if (M == N) {
                    if (M >= 0 && M < cw)
                        AddTexel(cells[M], texel, whole);
                } else {
                    if (M >= 0 && M < cw)
                        AddTexel(cells[M], texel, static_cast<int32_t>((nn - t) * 257));
                    if (N >= 0 && N < cw)
                        AddTexel(cells[N], texel, static_cast<int32_t>((t + o - nn) * 257));
                }
            }
        }
    } else {
        const double l = cw == 1 ? f.mWidth / cw : (f.mWidth - 1) / (cw - 1);
        // The two columns and the weight of each cell, the same on every row.
        std::vector<int> left(static_cast<size_t>(cw)), right(static_cast<size_t>(cw));
        std::vector<int32_t> weight(static_cast<size_t>(cw));
        for (int n = 0; n < cw; ++n) {
            const double w = f.mX + l * n;
            const int a = static_cast<int>(w);
            weight[static_cast<size_t>(n)] = static_cast<int32_t>((1 - (w - a)) * 257);
            // The right neighbour never goes past the row's last pixel.
            left[static_cast<size_t>(n)] = std::clamp(a, 0, W - 1);
            right[static_cast<size_t>(n)] = std::clamp(a + 1, 0, W - 1);
        }
        for (int i = 0; i < nr; ++i) {
            const size_t srcRow = static_cast<size_t>(y0 + i) * static_cast<size_t>(W);
            Cell* cells = &across[static_cast<size_t>(i) * stride];
            for (int n = 0; n < cw; ++n) {
                const int32_t wa = weight[static_cast<size_t>(n)];
                AddTexel(cells[n], src[srcRow + static_cast<size_t>(left[static_cast<size_t>(n)])], wa);
                AddTexel(cells[n], src[srcRow + static_cast<size_t>(right[static_cast<size_t>(n)])], 257 - wa);
            }
        }
    }

    // Vertical pass: the nr rows of cells into ch rows.
    auto addRow = [&](int to, int from, int32_t w) {
        Cell* out = &down[static_cast<size_t>(to) * stride];
        const Cell* in = &across[static_cast<size_t>(from) * stride];
        for (int n = 0; n < cw; ++n)
            AddCell(out[n], in[n], w);
    };
    if (ch <= f.mHeight) {
        const double o = ch / f.mHeight;
        const int32_t whole = static_cast<int32_t>(o * 256);
        for (int i = 0; i < nr; ++i) {
            const double t = o * (y0 + i - f.mY);
            const double m = std::floor(t), nn = std::floor(t + o);
            const int M = static_cast<int>(m), N = static_cast<int>(nn);
            if (M == N) {
                if (M >= 0 && M < ch)
                    addRow(M, i, whole);
            } else {
                if (M >= 0 && M < ch)
                    addRow(M, i, static_cast<int32_t>((nn - t) * 256));
                if (N >= 0 && N < ch)
                    addRow(N, i, static_cast<int32_t>((t + o - nn) * 256));
            }
        }
    } else {
        const double u = ch == 1 ? f.mHeight / ch : (f.mHeight - 1) / (ch - 1);
        const double frac = f.mY - std::trunc(f.mY);
        for (int n = 0; n < ch; ++n) {
            const double v = frac + u * n;
            const int b = static_cast<int>(v);
            const int32_t wb = static_cast<int32_t>((1 - (v - b)) * 256);
            // The last span row stands in for the row below it.
            const int top = std::clamp(b, 0, nr - 1);
            const int below = std::clamp(b + 1, 0, nr - 1);
            addRow(n, top, wb);
            addRow(n, below, 256 - wb);
        }
    }

    // Blend: the channels are filtered independently of alpha.
    for (int r = 0; r < ch; ++r) {
        const Cell* cells = &down[static_cast<size_t>(r) * stride];
        uint32_t* __restrict out = dest.mBits + static_cast<size_t>(d.mY + r) * static_cast<size_t>(dest.mWidth) +
                                   static_cast<size_t>(d.mX);
        for (int n = 0; n < cw; ++n) {
            const uint32_t a = Channel(cells[n].a);
            if (a == 0)
                continue;
            const uint32_t D = out[n];
            const uint32_t da = D >> 24;
            const uint32_t ia = 256 - a;
            const uint32_t red = ((a * Channel(cells[n].r)) >> 8) + ((((D >> 16) & 0xFF) * ia) >> 8);
            const uint32_t green = ((a * Channel(cells[n].g)) >> 8) + ((((D >> 8) & 0xFF) * ia) >> 8);
            const uint32_t blue = ((a * Channel(cells[n].b)) >> 8) + (((D & 0xFF) * ia) >> 8);
            const uint32_t alpha = da + Div255((255 - da) * a);
            out[n] = (alpha << 24) | (red << 16) | (green << 8) | blue;
        }
    }
    return true;
}

} // namespace

bool MemoryImage::ClipStretchRects(const Rect& srcRect, const Rect& clipRect, const Rect& destRect, FRect& srcOut,
                                   Rect& destOut)
{
    // An empty destination shows nothing (and would divide by zero).
    if (destRect.mWidth <= 0 || destRect.mHeight <= 0)
        return false;
    destOut = destRect.Intersection(clipRect);
    const double kx = static_cast<double>(srcRect.mWidth) / destRect.mWidth;
    const double ky = static_cast<double>(srcRect.mHeight) / destRect.mHeight;
    srcOut.mX = srcRect.mX + (destOut.mX - destRect.mX) * kx;
    srcOut.mY = srcRect.mY + (destOut.mY - destRect.mY) * ky;
    srcOut.mWidth = srcRect.mWidth + (destOut.mWidth - destRect.mWidth) * kx;
    srcOut.mHeight = srcRect.mHeight + (destOut.mHeight - destRect.mHeight) * ky;
    return srcOut.mWidth > 0 && srcOut.mHeight > 0;
}

void MemoryImage::StretchBlit(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                              const Color& color, int drawMode, bool fastStretch)
{
    image->mDrawn = true;
    FRect f;
    Rect d;
    // Never write outside the image, whatever the clip says.
    if (!ClipStretchRects(srcRect, ClipToImage(clipRect), destRect, f, d))
        return;
    if (fastStretch)
        FastStretchBlit(image, d, f, color, drawMode);
    else
        SlowStretchBlit(image, d, f, color, drawMode);
}

void MemoryImage::FastStretchBlit(Image* image, const Rect& destRect, const FRect& srcRect, const Color& color, int)
{
    image->mDrawn = true;
    GetBits();
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    const Rect d = ClipToImage(destRect);
    if (source != nullptr && color == Color::White && d.mHeight > 0 && d.mWidth > 0 && d == destRect &&
        source->mWidth > 0 && source->mHeight > 0) {
        BlitSources::WithSource(source, [&](const auto& src) { NearestStretch(*this, *source, src, d, srcRect); });
    }
    BitsChanged();
}

void MemoryImage::SlowStretchBlit(Image* image, const Rect& destRect, const FRect& srcRect, const Color&, int)
{
    image->mDrawn = true;
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr)
        return;
    const Rect d = ClipToImage(destRect);
    if (d != destRect)
        return;
    GetBits();
    bool drawn = false;
    BlitSources::WithSource(source, [&](const auto& src) { drawn = FilteredStretch(*this, *source, src, d, srcRect); });
    if (drawn)
        BitsChanged();
}

} // namespace Korvo
