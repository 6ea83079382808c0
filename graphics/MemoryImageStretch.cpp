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

// A 32-bit image row: the bits themselves, or the palette row expanded into
// the buffer.
inline const uint32_t* ImageRow(const BlitSources::Bits& src, size_t at, int, uint32_t*)
{
    return src.bits + at;
}

inline const uint32_t* ImageRow(const BlitSources::Palette& src, size_t at, int width, uint32_t* buffer)
{
    for (int k = 0; k < width; ++k)
        buffer[k] = src[at + static_cast<size_t>(k)];
    return buffer;
}

// The filtered stretch. False when the source span holds no whole column or
// row (nothing drawn).
//
// The horizontal pass turns a span row into cw cells of four sums in 257ths
// of a pixel; the vertical pass sums rows of cells in 256ths. Every integer
// weight is fixed by the column or row alone, so both are computed once per
// call, and each destination row pulls the few span rows it needs from a
// small cache instead of keeping both passes whole in memory: the sums are
// the same, only their order differs.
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

    // Horizontal weights. In a reduction span column j adds to the cells M
    // and N its interval covers; turned around, each cell sums a few columns
    // (tapJ, tapW), padded with weight 0 to the same count for every cell.
    const bool reduce = cw <= f.mWidth;
    std::vector<int32_t> tapJ, tapW, left, right, weight;
    int tapCount = 0;
    bool packed = true; // every channel sum of a cell fits 16 bits
    if (reduce) {
        const double o = cw / f.mWidth;
        const int32_t whole = static_cast<int32_t>(o * 257);
        std::vector<std::vector<std::pair<int32_t, int32_t>>> byCell(static_cast<size_t>(cw));
        auto add = [&](int cell, int j, int32_t w) {
            if (cell >= 0 && cell < cw)
                byCell[static_cast<size_t>(cell)].push_back({j, w});
        };
        for (int j = 0; j < nc; ++j) {
            const double t = o * (x0 + j - f.mX);
            const double m = std::floor(t), nn = std::floor(t + o);
            const int M = static_cast<int>(m), N = static_cast<int>(nn);
            if (M == N) {
                add(M, j, whole);
            } else {
                add(M, j, static_cast<int32_t>((nn - t) * 257));
                add(N, j, static_cast<int32_t>((t + o - nn) * 257));
            }
        }
        for (const auto& cell : byCell)
            tapCount = std::max(tapCount, static_cast<int>(cell.size()));
        tapCount = std::max(tapCount, 1);
        tapJ.assign(static_cast<size_t>(cw) * static_cast<size_t>(tapCount), 0);
        tapW.assign(static_cast<size_t>(cw) * static_cast<size_t>(tapCount), 0);
        for (int c = 0; c < cw; ++c) {
            const auto& cell = byCell[static_cast<size_t>(c)];
            int32_t sum = 0;
            for (size_t k = 0; k < cell.size(); ++k) {
                const size_t at = k * static_cast<size_t>(cw) + static_cast<size_t>(c);
                tapJ[at] = cell[k].first;
                tapW[at] = cell[k].second;
                packed = packed && cell[k].second >= 0;
                sum += cell[k].second;
            }
            packed = packed && sum <= 257;
        }
    } else {
        const double l = cw == 1 ? f.mWidth / cw : (f.mWidth - 1) / (cw - 1);
        left.resize(static_cast<size_t>(cw));
        right.resize(static_cast<size_t>(cw));
        weight.resize(static_cast<size_t>(cw));
        for (int n = 0; n < cw; ++n) {
            const double w = f.mX + l * n;
            const int a = static_cast<int>(w);
            weight[static_cast<size_t>(n)] = static_cast<int32_t>((1 - (w - a)) * 257);
            // The right neighbour never goes past the row's last pixel.
            left[static_cast<size_t>(n)] = std::clamp(a, 0, W - 1);
            right[static_cast<size_t>(n)] = std::clamp(a + 1, 0, W - 1);
        }
    }

    // Vertical weights: the span rows each destination row sums.
    struct Tap {
        int row;
        int32_t weight;
    };
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(ch));
    if (ch <= f.mHeight) {
        const double o = ch / f.mHeight;
        const int32_t whole = static_cast<int32_t>(o * 256);
        for (int i = 0; i < nr; ++i) {
            const double t = o * (y0 + i - f.mY);
            const double m = std::floor(t), nn = std::floor(t + o);
            const int M = static_cast<int>(m), N = static_cast<int>(nn);
            if (M == N) {
                if (M >= 0 && M < ch)
                    taps[static_cast<size_t>(M)].push_back({i, whole});
            } else {
                if (M >= 0 && M < ch)
                    taps[static_cast<size_t>(M)].push_back({i, static_cast<int32_t>((nn - t) * 256)});
                if (N >= 0 && N < ch)
                    taps[static_cast<size_t>(N)].push_back({i, static_cast<int32_t>((t + o - nn) * 256)});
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
            taps[static_cast<size_t>(n)].push_back({std::clamp(b, 0, nr - 1), wb});
            taps[static_cast<size_t>(n)].push_back({std::clamp(b + 1, 0, nr - 1), 256 - wb});
        }
    }

    // Horizontal rows on demand, the last few kept.
    const size_t cellInts = (static_cast<size_t>(cw) + 1) * 4;
    constexpr int kSlots = 4;
    int slotRow[kSlots] = {-1, -1, -1, -1};
    std::vector<int32_t> slotCells(cellInts * kSlots);
    int nextSlot = 0;
    std::vector<uint32_t> rowBuffer(static_cast<size_t>(W));
    std::vector<uint32_t> scratch(static_cast<size_t>(cw) * 2);
    auto horizontal = [&](int i) -> const int32_t* {
        for (int k = 0; k < kSlots; ++k)
            if (slotRow[k] == i)
                return &slotCells[cellInts * static_cast<size_t>(k)];
        const int k = nextSlot;
        nextSlot = (nextSlot + 1) % kSlots;
        slotRow[k] = i;
        int32_t* cells = &slotCells[cellInts * static_cast<size_t>(k)];
        const uint32_t* row =
            ImageRow(src, static_cast<size_t>(y0 + i) * static_cast<size_t>(W), W, rowBuffer.data());
        if (reduce && packed) {
            BlitKernels::ReduceRowPacked(cells, row + x0, tapJ.data(), tapW.data(), cw, tapCount, scratch.data(),
                                         scratch.data() + cw);
        } else if (reduce) {
            BlitKernels::ReduceRow(cells, row + x0, tapJ.data(), tapW.data(), cw, tapCount);
        } else {
            BlitKernels::EnlargeRow(cells, row, left.data(), right.data(), weight.data(), cw);
        }
        return cells;
    };

    std::vector<int32_t> acc(static_cast<size_t>(cw) * 4);
    for (int r = 0; r < ch; ++r) {
        const std::vector<Tap>& rowTaps = taps[static_cast<size_t>(r)];
        if (rowTaps.empty())
            continue; // nothing reaches this row: a = 0 leaves it
        std::fill(acc.begin(), acc.end(), 0);
        for (const Tap& tap : rowTaps)
            BlitKernels::AccumulateRow(acc.data(), horizontal(tap.row), cw * 4, tap.weight);
        uint32_t* out = dest.mBits + static_cast<size_t>(d.mY + r) * static_cast<size_t>(dest.mWidth) +
                        static_cast<size_t>(d.mX);
        BlitKernels::FilteredBlendRow(out, acc.data(), cw);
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
