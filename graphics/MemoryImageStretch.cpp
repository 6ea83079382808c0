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

// Rows of cells made on demand, the last few kept. A row asked for while
// drawing one destination row is never given up before that row is drawn,
// so there must be a slot for each row a destination row sums.
template <typename Cell>
class RowCache {
public:
    RowCache(int slots, size_t cellsPerRow)
        : mCellsPerRow(cellsPerRow), mRow(static_cast<size_t>(slots), -1), mUsed(static_cast<size_t>(slots), 0),
          mCells(cellsPerRow * static_cast<size_t>(slots))
    {
    }

    // Starts a destination row: the rows it asks for stay until the next.
    void NextRow() { ++mStamp; }

    template <typename Make>
    const Cell* Get(int row, Make&& make)
    {
        size_t victim = mRow.size();
        for (size_t k = 0; k < mRow.size(); ++k) {
            if (mRow[k] == row) {
                mUsed[k] = mStamp;
                return &mCells[mCellsPerRow * k];
            }
            if (mUsed[k] < mStamp && (victim == mRow.size() || mUsed[k] < mUsed[victim]))
                victim = k;
        }
        mRow[victim] = row;
        mUsed[victim] = mStamp;
        Cell* cells = &mCells[mCellsPerRow * victim];
        make(cells, row);
        return cells;
    }

private:
    size_t mCellsPerRow;
    std::vector<int> mRow;
    std::vector<uint64_t> mUsed;
    std::vector<Cell> mCells;
    uint64_t mStamp = 1;
};

// The span of an image row from at, n texels, readable up to at + reach:
// the bits themselves when they reach that far, else a copy in the buffer,
// whose words past n stay 0.
inline const uint32_t* SpanRow(const BlitSources::Bits& src, size_t at, int n, size_t reach, size_t end,
                               uint32_t* buffer)
{
    if (at + reach <= end)
        return src.bits + at;
    std::copy(src.bits + at, src.bits + at + static_cast<size_t>(n), buffer);
    return buffer;
}

inline const uint32_t* SpanRow(const BlitSources::Palette& src, size_t at, int n, size_t, size_t, uint32_t* buffer)
{
    return ImageRow(src, at, n, buffer);
}

// The filtered stretch. False when the source span holds no whole column or
// row (nothing drawn).
//
// The horizontal pass turns a span row into cw cells of four sums in 257ths
// of a pixel; the vertical pass sums rows of cells in 256ths. Every integer
// weight is fixed by the column or row alone, so both are computed once per
// call, and each destination row pulls the few span rows it needs from a
// small cache instead of keeping both passes whole in memory: the sums are
// exact integers, so only their order differs.
//
// When every sum of a call fits 16 bits (weights not negative, each cell's
// horizontal weights summing to at most 257, each row's vertical weights to
// at most 256, which is so unless the source rectangle lies partly left of
// or above the image) the cells are 16-bit and the vertical pass and the
// blend run as one; otherwise cells are 32-bit.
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

    // Rows of cells are padded to whole groups of four cells; the padding
    // cells read column 0 with weight 0.
    const int cells = (cw + 3) & ~3;
    const size_t cellCount = static_cast<size_t>(cells);
    bool fits16 = true;

    // Horizontal weights. In a reduction span column j adds to the cells M
    // and N its interval covers; turned around, each cell sums a few columns
    // (tapJ, tapW), padded with weight 0 to the same count for every cell.
    const bool reduce = cw <= f.mWidth;
    std::vector<int32_t> tapJ, tapW, left, right, weight;
    std::vector<uint16_t> weight16;
    int tapCount = 0, blocks = 0;
    std::vector<int32_t> firstColumn;
    if (reduce) {
        const double o = cw / f.mWidth;
        const int32_t whole = static_cast<int32_t>(o * 257);
        auto columnTaps = [&](auto&& add) {
            for (int j = 0; j < nc; ++j) {
                const double t = o * (x0 + j - f.mX);
                const double m = std::floor(t), nn = std::floor(t + o);
                const int M = static_cast<int>(m), N = static_cast<int>(nn);
                if (M == N) {
                    if (M >= 0 && M < cw)
                        add(M, j, whole);
                } else {
                    if (M >= 0 && M < cw)
                        add(M, j, static_cast<int32_t>((nn - t) * 257));
                    if (N >= 0 && N < cw)
                        add(N, j, static_cast<int32_t>((t + o - nn) * 257));
                }
            }
        };
        std::vector<int> filled(cellCount, 0);
        std::vector<int32_t> sum(cellCount, 0);
        columnTaps([&](int c, int, int32_t w) {
            tapCount = std::max(tapCount, ++filled[static_cast<size_t>(c)]);
            sum[static_cast<size_t>(c)] += w;
            fits16 = fits16 && w >= 0 && sum[static_cast<size_t>(c)] <= 257;
        });
        tapCount = std::max(tapCount, 1);
        tapJ.assign(cellCount * static_cast<size_t>(tapCount), 0);
        tapW.assign(cellCount * static_cast<size_t>(tapCount), 0);
        std::fill(filled.begin(), filled.end(), 0);
        columnTaps([&](int c, int j, int32_t w) {
            const size_t at = static_cast<size_t>(filled[static_cast<size_t>(c)]++) * cellCount + static_cast<size_t>(c);
            tapJ[at] = j;
            tapW[at] = w;
        });
        // The 16-bit form: each cell's columns run from its first one, in
        // blocks of four.
        if (fits16) {
            blocks = (tapCount + 3) / 4;
            firstColumn.assign(cellCount, nc);
            for (size_t k = 0; k < tapJ.size(); ++k)
                if (tapW[k] != 0)
                    firstColumn[k % cellCount] = std::min(firstColumn[k % cellCount], tapJ[k]);
            weight16.assign(cellCount * static_cast<size_t>(blocks) * 16, 0);
            for (size_t k = 0; k < tapJ.size(); ++k) {
                const size_t c = k % cellCount;
                if (tapW[k] == 0)
                    continue;
                const int m = tapJ[k] - firstColumn[c];
                if (m >= 4 * blocks) {
                    fits16 = false; // not consecutive
                    break;
                }
                std::fill_n(&weight16[(c * static_cast<size_t>(blocks) * 4 + static_cast<size_t>(m)) * 4], 4,
                            static_cast<uint16_t>(tapW[k]));
            }
            for (int32_t& j : firstColumn)
                j = std::min(j, nc);
        }
    } else {
        const double l = cw == 1 ? f.mWidth / cw : (f.mWidth - 1) / (cw - 1);
        left.assign(cellCount, 0);
        right.assign(cellCount, 0);
        weight.assign(cellCount, 0);
        for (int n = 0; n < cw; ++n) {
            const double w = f.mX + l * n;
            const int a = static_cast<int>(w);
            const int32_t wa = static_cast<int32_t>((1 - (w - a)) * 257);
            weight[static_cast<size_t>(n)] = wa;
            fits16 = fits16 && wa >= 0 && wa <= 257;
            // The right neighbour never goes past the row's last pixel.
            left[static_cast<size_t>(n)] = std::clamp(a, 0, W - 1);
            right[static_cast<size_t>(n)] = std::clamp(a + 1, 0, W - 1);
        }
        if (fits16) {
            weight16.resize(cellCount * 4);
            for (size_t n = 0; n < cellCount; ++n)
                std::fill_n(&weight16[4 * n], 4, static_cast<uint16_t>(weight[n]));
        }
    }

    // Vertical weights: the span rows each destination row sums, as runs
    // (rowFirst[r] ... rowFirst[r + 1]) of tapRow and tapWeight.
    auto rowTaps = [&](auto&& add) {
        if (ch <= f.mHeight) {
            const double o = ch / f.mHeight;
            const int32_t whole = static_cast<int32_t>(o * 256);
            for (int i = 0; i < nr; ++i) {
                const double t = o * (y0 + i - f.mY);
                const double m = std::floor(t), nn = std::floor(t + o);
                const int M = static_cast<int>(m), N = static_cast<int>(nn);
                if (M == N) {
                    if (M >= 0 && M < ch)
                        add(M, i, whole);
                } else {
                    if (M >= 0 && M < ch)
                        add(M, i, static_cast<int32_t>((nn - t) * 256));
                    if (N >= 0 && N < ch)
                        add(N, i, static_cast<int32_t>((t + o - nn) * 256));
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
                add(n, std::clamp(b, 0, nr - 1), wb);
                add(n, std::clamp(b + 1, 0, nr - 1), 256 - wb);
            }
        }
    };
    std::vector<size_t> rowFirst(static_cast<size_t>(ch) + 1, 0);
    {
        std::vector<int32_t> sum(static_cast<size_t>(ch), 0);
        rowTaps([&](int r, int, int32_t w) {
            ++rowFirst[static_cast<size_t>(r) + 1];
            sum[static_cast<size_t>(r)] += w;
            fits16 = fits16 && w >= 0 && sum[static_cast<size_t>(r)] <= 256;
        });
    }
    int maxRowTaps = 1;
    for (size_t r = 0; r < static_cast<size_t>(ch); ++r) {
        maxRowTaps = std::max(maxRowTaps, static_cast<int>(rowFirst[r + 1]));
        rowFirst[r + 1] += rowFirst[r];
    }
    std::vector<int> tapRow(rowFirst.back());
    std::vector<int32_t> tapWeight(rowFirst.back());
    {
        std::vector<size_t> next(rowFirst.begin(), rowFirst.end() - 1);
        rowTaps([&](int r, int i, int32_t w) {
            const size_t at = next[static_cast<size_t>(r)]++;
            tapRow[at] = i;
            tapWeight[at] = w;
        });
    }

    std::vector<uint32_t> rowBuffer(static_cast<size_t>(W));
    // The reduction reads up to four columns a block past a cell's first
    // one, where the weights are 0: in the image's bits that may run into
    // the next row, but never past the last one.
    int32_t lastFirst = 0;
    for (int32_t j : firstColumn)
        lastFirst = std::max(lastFirst, j);
    const size_t spanReach = static_cast<size_t>(lastFirst) + 4 * static_cast<size_t>(blocks);
    std::vector<uint32_t> spanBuffer(reduce ? std::max(spanReach, static_cast<size_t>(nc)) : 0, 0);
    const size_t imageEnd = static_cast<size_t>(W) * static_cast<size_t>(H);
    auto destRow = [&](int r) {
        return dest.mBits + static_cast<size_t>(d.mY + r) * static_cast<size_t>(dest.mWidth) +
               static_cast<size_t>(d.mX);
    };

    if (fits16) {
        std::vector<uint16_t> weights(static_cast<size_t>(maxRowTaps));
        std::vector<const uint16_t*> rows(static_cast<size_t>(maxRowTaps));
        RowCache<uint16_t> cache(maxRowTaps, cellCount * 4);
        auto make = [&](uint16_t* out, int i) {
            const size_t at = static_cast<size_t>(y0 + i) * static_cast<size_t>(W);
            if (reduce) {
                const uint32_t* span = SpanRow(src, at + static_cast<size_t>(x0), nc, spanReach, imageEnd,
                                               spanBuffer.data());
                BlitKernels::ReduceRow16(out, span, firstColumn.data(), weight16.data(), cells, blocks);
            } else {
                BlitKernels::EnlargeRow16(out, ImageRow(src, at, W, rowBuffer.data()), left.data(), right.data(),
                                          weight16.data(), cells);
            }
        };
        for (int r = 0; r < ch; ++r) {
            const size_t first = rowFirst[static_cast<size_t>(r)], count = rowFirst[static_cast<size_t>(r) + 1] - first;
            if (count == 0)
                continue; // nothing reaches this row: a = 0 leaves it
            cache.NextRow();
            for (size_t k = 0; k < count; ++k) {
                rows[k] = cache.Get(tapRow[first + k], make);
                weights[k] = static_cast<uint16_t>(tapWeight[first + k]);
            }
            BlitKernels::FilteredRow16(destRow(r), rows.data(), weights.data(), static_cast<int>(count), cw);
        }
        return true;
    }

    RowCache<int32_t> cache(maxRowTaps, cellCount * 4);
    auto make = [&](int32_t* out, int i) {
        const size_t at = static_cast<size_t>(y0 + i) * static_cast<size_t>(W);
        const uint32_t* row = ImageRow(src, at, W, rowBuffer.data());
        if (reduce)
            BlitKernels::ReduceRow(out, row + x0, tapJ.data(), tapW.data(), cells, tapCount);
        else
            BlitKernels::EnlargeRow(out, row, left.data(), right.data(), weight.data(), cells);
    };
    std::vector<int32_t> acc(cellCount * 4);
    for (int r = 0; r < ch; ++r) {
        const size_t first = rowFirst[static_cast<size_t>(r)], count = rowFirst[static_cast<size_t>(r) + 1] - first;
        if (count == 0)
            continue;
        cache.NextRow();
        std::fill(acc.begin(), acc.end(), 0);
        for (size_t k = 0; k < count; ++k)
            BlitKernels::AccumulateRow(acc.data(), cache.Get(tapRow[first + k], make), cw * 4, tapWeight[first + k]);
        BlitKernels::FilteredBlendRow(destRow(r), acc.data(), cw);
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
