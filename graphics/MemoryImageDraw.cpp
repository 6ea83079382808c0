// Fills, lines, the normal and additive blits and the hand-over of textured
// geometry to the triangle rasterizer.
#include "graphics/BlitKernels.h"
#include "graphics/MemoryImage.h"
#include "graphics/MemoryImageSources.h"
#include "graphics/PixelMath.h"
#include "graphics/TriangleRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Korvo {

using namespace PixelMath;

namespace {

// The line walks do not clip to the image, so their plot functions ask this for each pixel before
// they write.
inline bool Inside(const MemoryImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.mWidth && y < image.mHeight;
}

// Needs mBits to be present and x, y to be inside the image, neither of which is checked here:
// callers run GetBits and clip first. The widening to size_t comes before the multiplication, so
// the index is not computed in int.
inline uint32_t& PixelRef(MemoryImage& image, int x, int y)
{
    return image.mBits[static_cast<size_t>(y) * static_cast<size_t>(image.mWidth) + static_cast<size_t>(x)];
}

// Cuts a blit to the source image and to the destination image, moving the
// destination position and the source rectangle together. False when
// nothing is left.
bool ClipBlit(int& x, int& y, Rect& src, const MemoryImage& source, const MemoryImage& dest)
{
    // Whatever the source image cuts off at the left or top also moves the destination. A source
    // rectangle at x -3, 10 wide, drawn at x 5 becomes 7 wide from source x 0, drawn at x 8.
    const Rect inSource = src.Intersection(Rect(0, 0, source.mWidth, source.mHeight));
    x += inSource.mX - src.mX;
    y += inSource.mY - src.mY;
    src = inSource;
    // A negative position skips that many source columns. With x = -4, a rectangle at source x 2,
    // 10 wide, becomes one at 6, 6 wide. x is set to 0 last because the two lines before still
    // need its old value.
    if (x < 0) {
        src.mX -= x;
        src.mWidth += x;
        x = 0;
    }
    if (y < 0) {
        src.mY -= y;
        src.mHeight += y;
        y = 0;
    }
    // When the destination starts beyond the right or bottom edge, these differences are zero or
    // negative, as a width can already be after the left cut. The final test turns both cases into
    // false.
    src.mWidth = std::min(src.mWidth, dest.mWidth - x);
    src.mHeight = std::min(src.mHeight, dest.mHeight - y);
    return src.mWidth > 0 && src.mHeight > 0;
}

// The Bresenham walk of the plain and additive lines. With subPixelStart the
// error starts with the fraction of the start point's minor coordinate.
template <typename Plot>
void WalkLine(double x1, double y1, double x2, double y2, bool subPixelStart, Plot&& plot)
{
    // The box of the two end points is taken before any swap and is not rounded. The walk uses it
    // to stop once a step on the minor axis has left the line's extent.
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    double dx = x2 - x1;
    double dy = y2 - y1;
    auto outside = [&](int px, int py) { return px < minX || px > maxX || py < minY || py > maxY; };

    // The longer axis is stepped one pixel at a time, so the line has no gaps. A line of exactly
    // 45 degrees goes to the other branch.
    if (std::fabs(dx) > std::fabs(dy)) {
        // The ends are swapped so that x always rises. The walk, and the fraction used by
        // subPixelStart, therefore start from the left end whichever way the caller gave the line.
        if (dx < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dx = -dx;
            dy = -dy;
        }
        int rowStep = 1;
        // The direction moves into rowStep and dy becomes positive, since the error terms below
        // assume a slope that is not negative.
        if (dy < 0) {
            rowStep = -1;
            dy = -dy;
        }
        int row = static_cast<int>(y1);
        plot(static_cast<int>(x1), row);
        // The error terms are whole numbers, with the fractions cut off. From (0,0) to (5,2):
        // straight 4, diagonal -6, base -1. The error goes -1, 3, -3, 1, -5, -1 and the rows at x
        // 1 to 5 are 0, 1, 1, 2, 2.
        const int straight = static_cast<int>(2 * dy);
        const int diagonal = static_cast<int>(2 * (dy - dx));
        const int base = static_cast<int>(2 * dy - dx);
        // A start lower within its pixel row raises the error, so the first row step can come
        // sooner. With straight 4 and base -1, a fraction of 0.5 starts the error at 1 instead of
        // -1.
        int error = subPixelStart ? static_cast<int>((y1 - static_cast<int>(y1)) * straight + base) : base;
        for (int x = static_cast<int>(x1 + 1); x <= x2; ++x) {
            if (error > 0) {
                row += rowStep;
                error += diagonal;
                // Only a row step can leave the box here, so the test is made just after one. It
                // ends the whole walk, not only this pixel.
                if (outside(x, row))
                    return;
            } else {
                error += straight;
            }
            plot(x, row);
        }
    } else {
        // The same walk with the axes exchanged: y always rises and the column is the coordinate
        // that steps now and then. If both ends are the same point, the loop does not run and one
        // pixel is plotted.
        if (dy < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dx = -dx;
            dy = -dy;
        }
        int colStep = 1;
        if (dx < 0) {
            colStep = -1;
            dx = -dx;
        }
        int col = static_cast<int>(x1);
        plot(col, static_cast<int>(y1));
        const int straight = static_cast<int>(2 * dx);
        const int diagonal = static_cast<int>(2 * (dx - dy));
        const int base = static_cast<int>(2 * dx - dy);
        int error = subPixelStart ? static_cast<int>((x1 - static_cast<int>(x1)) * straight + base) : base;
        for (int y = static_cast<int>(y1 + 1); y <= y2; ++y) {
            if (error > 0) {
                col += colStep;
                error += diagonal;
                if (outside(col, y))
                    return;
            } else {
                error += straight;
            }
            plot(col, y);
        }
    }
}

// Converting NaN or an infinity to int is undefined in C++, and the line code converts coordinates
// throughout, so each line method checks this before it does any conversion.
bool AllFinite(double a, double b, double c, double d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// --- The normal blit -------------------------------------------------------

template <typename Src>
inline void CopyRun(uint32_t* __restrict d, const Src& s, size_t at, int n)
{
    // For sources that are not plain words: each pixel is fetched through the source's index
    // operator.
    for (int k = 0; k < n; ++k)
        d[k] = s[at + static_cast<size_t>(k)];
}

// Plain words need no conversion, so an opaque run is copied as one block. memmove, unlike memcpy,
// allows the two ranges to overlap.
template <>
inline void CopyRun<BlitSources::Bits>(uint32_t* __restrict d, const BlitSources::Bits& s, size_t at, int n)
{
    std::memmove(d, s.bits + at, static_cast<size_t>(n) * sizeof(uint32_t));
}

// White colour onto an opaque destination: the source's run-length alpha
// table copies opaque runs whole, skips transparent ones and blends the rest
// with the row kernel.
template <typename Src>
void BlitRuns(uint32_t* dst, int dstWidth, const Src& src, int srcWidth, const uint8_t* runs, int x, int y,
              const Rect& r)
{
    uint32_t buffer[BlitSources::kWordSpan];
    for (int row = 0; row < r.mHeight; ++row) {
        // The table and the source share this index, so a blit may start in the middle of a run:
        // four pixels into a run of 10 the entry is 6.
        const size_t srcRow = static_cast<size_t>(r.mY + row) * static_cast<size_t>(srcWidth) +
                              static_cast<size_t>(r.mX);
        uint32_t* d = dst + static_cast<size_t>(y + row) * static_cast<size_t>(dstWidth) + static_cast<size_t>(x);
        const uint8_t* run = runs + srcRow;
        int i = 0;
        while (i < r.mWidth) {
            // The entry counts to the end of the run, which may lie beyond the rectangle, hence
            // the minimum. A run of 300 takes two steps: its first entry is capped at 255, and the
            // entry 255 pixels on says 45.
            const int n = std::min<int>(run[i], r.mWidth - i);
            // The first pixel's alpha decides for the whole run, because a run holds a single
            // class: clear, opaque or in between. In the last class the alphas may differ from
            // pixel to pixel, so the kernel still gets the words themselves.
            const uint32_t a = src[srcRow + static_cast<size_t>(i)] >> 24;
            if (a == 255)
                CopyRun(d + i, src, srcRow + static_cast<size_t>(i), n);
            else if (a != 0)
                BlitSources::ForWordSpans(src, srcRow + static_cast<size_t>(i), n, buffer,
                                          [&](int offset, const uint32_t* s, int count) {
                                              BlitKernels::OverOpaqueWhite(d + i + offset, s, count);
                                          });
            // A table entry is at least 1, so the loop always moves on.
            i += n;
        }
    }
}

// Whether the row kernels may read the source: not when an image is
// blitted onto itself, where source and destination rows may overlap.
inline bool KernelsMayRead(const MemoryImage& source, const MemoryImage& dest)
{
    return &source != &dest;
}

// Calls row(d, srcRowStart) for every row of the blit rectangle.
template <typename RowFn>
inline void ForEachBlitRow(uint32_t* dst, int dstWidth, int srcWidth, int x, int y, const Rect& r, RowFn&& row)
{
    for (int i = 0; i < r.mHeight; ++i) {
        // Each image is stepped by its own width, not by the width of the rectangle. The callback
        // gets the source as an index, since a source need not be an array of words.
        const size_t srcRow = static_cast<size_t>(r.mY + i) * static_cast<size_t>(srcWidth) +
                              static_cast<size_t>(r.mX);
        uint32_t* d = dst + static_cast<size_t>(y + i) * static_cast<size_t>(dstWidth) + static_cast<size_t>(x);
        row(d, srcRow);
    }
}

// The pixel function gets the destination by reference and the source by value, so it can return
// without writing and leave a transparent pixel's destination as it was.
template <typename Src, typename PixelFn>
inline void BlendRow(uint32_t* __restrict d, const Src& src, size_t at, int n, PixelFn&& pixel)
{
    for (int i = 0; i < n; ++i)
        pixel(d[i], src[at + static_cast<size_t>(i)]);
}

// The normal blit of one row: pieces whose destination pixels are all opaque
// take the branch-free kernel (N = 255 and w = a there), the others the
// general step.
template <typename Src, typename KernelFn, typename PixelFn>
inline void NormalRow(uint32_t* d, const Src& src, size_t at, int n, bool kernels, uint32_t* buffer,
                      KernelFn&& kernel, PixelFn&& pixel)
{
    if (!kernels)
        return BlendRow(d, src, at, n, pixel);
    // Opacity is tested for each span, not for the whole row, so one translucent destination pixel
    // sends only its own span to the slower general step.
    BlitSources::ForWordSpans(src, at, n, buffer, [&](int offset, const uint32_t* s, int count) {
        if (BlitKernels::RowIsOpaque(d + offset, count))
            kernel(d + offset, s, count);
        else
            BlendRow(d + offset, src, at + static_cast<size_t>(offset), count, pixel);
    });
}

// The additive blit of one row: the kernel wherever it may read the source.
template <typename Src, typename KernelFn, typename PixelFn>
inline void AddRow(uint32_t* d, const Src& src, size_t at, int n, bool kernels, uint32_t* buffer,
                   KernelFn&& kernel, PixelFn&& pixel)
{
    // No opacity test is needed as in NormalRow: the additive step does not use the destination's
    // alpha to compute a colour, and it keeps that alpha.
    if (!kernels)
        return BlendRow(d, src, at, n, pixel);
    BlitSources::ForWordSpans(src, at, n, buffer,
                              [&](int offset, const uint32_t* s, int count) { kernel(d + offset, s, count); });
}

// Picks the cheapest loop for the colour: run table, white, grey, then any colour. The rectangle
// must already be clipped by ClipBlit and the destination's mBits present, as nothing is checked
// here. The source is not const because its run table may be built on the way.
template <typename Src>
void NormalBlitPaths(MemoryImage& dest, MemoryImage& source, const Src& src, int x, int y, const Rect& r,
                     const Color& color)
{
    uint32_t* dst = dest.mBits;
    const int dw = dest.mWidth;
    const int sw = source.mWidth;
    const int n = r.mWidth;
    const bool kernels = KernelsMayRead(source, dest);
    uint32_t buffer[BlitSources::kWordSpan];

    if (color == Color::White && !dest.mHasTrans && !dest.mHasAlpha) {
        // Built on the first request and kept with the source, so later draws of the same
        // unchanged picture go straight to the runs.
        const uint8_t* runs = source.GetRLAlphaData();
        BlitRuns(dst, dw, src, sw, runs, x, y, r);
        return;
    }

    if (color == Color::White) {
        auto pixel = [](uint32_t& d, uint32_t S) {
            const uint32_t sa = S >> 24;
            if (sa == 0)
                return;
            const uint32_t D = d;
            uint32_t nn, w;
            // nn becomes the pixel's new alpha and w the source's weight. On an opaque destination
            // w is the source alpha: with alpha 128, a source red of 200 over 100 gives 50 + 100 =
            // 150.
            SourceOverWeights(D >> 24, sa, nn, w);
            const uint32_t iw = 256 - w;
            // Red and blue are weighted together in one word, 16 bits apart. As w and iw add up to
            // 256, the blue sum stays within 255 and cannot carry into red; the mask then removes
            // what red's product left between them.
            const uint32_t rb = ((((D & 0xFF00FF) * iw) >> 8) + (((S & 0xFF00FF) * w) >> 8)) & 0xFF00FF;
            const uint32_t g = (((D & 0xFF00) * iw + (S & 0xFF00) * w) >> 8) & 0xFF00;
            d = (nn << 24) | rb | g;
        };
        ForEachBlitRow(dst, dw, sw, x, y, r, [&](uint32_t* d, size_t at) {
            NormalRow(d, src, at, n, kernels, buffer,
                      [&](uint32_t* dd, const uint32_t* s, int count) { BlitKernels::OverOpaqueWhite(dd, s, count); }, pixel);
        });
        return;
    }

    const uint32_t ca = static_cast<uint32_t>(color.mAlpha);
    // With equal red, green and blue there is a single factor k, so red and blue can still be
    // multiplied together in one word.
    if (color.mRed == color.mGreen && color.mGreen == color.mBlue) {
        const uint32_t k = static_cast<uint32_t>(color.mRed);
        auto pixel = [ca, k](uint32_t& d, uint32_t S) {
            // The effective alpha is the product of the pixel's and the colour's: 128 with 128
            // gives 64.
            const uint32_t a = Div255((S >> 24) * ca);
            if (a == 0)
                return;
            const uint32_t D = d;
            uint32_t nn, w;
            SourceOverWeights(D >> 24, a, nn, w);
            const uint32_t iw = 256 - w;
            // The tint is applied before the weighting, with a shift in place of a division by
            // 255. Even k = 255 therefore lowers a full channel to 254.
            const uint32_t t = (((S & 0xFF00FF) * k) >> 8) & 0xFF00FF;
            const uint32_t rb = (((t * w) >> 8) + (((D & 0xFF00FF) * iw) >> 8)) & 0xFF00FF;
            // Both factors are applied before one shift by 16. The largest product, 0xFF00 x 256 x
            // 255, still fits in 32 bits.
            const uint32_t g = ((((S & 0xFF00) * w * k) >> 16) + (((D & 0xFF00) * iw) >> 8)) & 0xFF00;
            d = (nn << 24) | rb | g;
        };
        ForEachBlitRow(dst, dw, sw, x, y, r, [&](uint32_t* d, size_t at) {
            NormalRow(d, src, at, n, kernels, buffer,
                      [&](uint32_t* dd, const uint32_t* s, int count) { BlitKernels::OverOpaqueGrey(dd, s, count, k, ca); }, pixel);
        });
        return;
    }

    const uint32_t cr = static_cast<uint32_t>(color.mRed);
    const uint32_t cg = static_cast<uint32_t>(color.mGreen);
    const uint32_t cb = static_cast<uint32_t>(color.mBlue);
    auto pixel = [ca, cr, cg, cb](uint32_t& d, uint32_t S) {
        const uint32_t a = Div255((S >> 24) * ca);
        if (a == 0)
            return;
        const uint32_t D = d;
        uint32_t nn, w;
        SourceOverWeights(D >> 24, a, nn, w);
        const uint32_t iw = 256 - w;
        // The source term carries two factors and the destination term one, so the latter is
        // multiplied by 256 to match before the common shift. Source 200, w 128, tint 128 over
        // 100: 3276800 + 3276800, shifted by 16, is 100.
        const uint32_t red = (((S >> 16) & 0xFF) * w * cr + ((D >> 16) & 0xFF) * iw * 256) >> 16;
        const uint32_t green = (((S >> 8) & 0xFF) * w * cg + ((D >> 8) & 0xFF) * iw * 256) >> 16;
        // Blue rounds its two parts down separately, so it can end one lower than red or green.
        // With source 3, w 128, tint 128 over 3, blue gives 0 + 1 = 1 where red gives 2.
        const uint32_t blue = (((S & 0xFF) * w * cb) >> 16) + (((D & 0xFF) * iw) >> 8);
        d = (nn << 24) | (red << 16) | (green << 8) | blue;
    };
    ForEachBlitRow(dst, dw, sw, x, y, r, [&](uint32_t* d, size_t at) {
        NormalRow(d, src, at, n, kernels, buffer,
                  [&](uint32_t* dd, const uint32_t* s, int count) { BlitKernels::OverOpaqueTinted(dd, s, count, cr, cg, cb, ca); }, pixel);
    });
}

// --- The additive blit -----------------------------------------------------

template <typename Src>
void AdditiveBlitPaths(MemoryImage& dest, const MemoryImage& source, const Src& src, int x, int y,
                       const Rect& r, const Color& color)
{
    uint32_t* dst = dest.mBits;
    const int dw = dest.mWidth;
    const int sw = source.mWidth;
    const int n = r.mWidth;
    // After a commit, mHasAlpha means that some pixel lies strictly between clear and opaque. When
    // it is false, the paths below do not read the source's alpha and add its colour as stored.
    const bool srcAlpha = source.mHasAlpha;
    const bool kernels = KernelsMayRead(source, dest);
    uint32_t buffer[BlitSources::kWordSpan];

    // Adds the channels and stops each at 255, so 200 + 100 gives 255 and does not spill into the
    // next channel. The destination keeps its own alpha.
    auto add = [](uint32_t D, uint32_t tr, uint32_t tg, uint32_t tb) {
        const uint32_t red = Clamp255(((D >> 16) & 0xFF) + tr);
        const uint32_t green = Clamp255(((D >> 8) & 0xFF) + tg);
        const uint32_t blue = Clamp255((D & 0xFF) + tb);
        return (D & 0xFF000000u) | (red << 16) | (green << 8) | blue;
    };

    if (color == Color::White) {
        if (!srcAlpha) {
            ForEachBlitRow(dst, dw, sw, x, y, r, [&](uint32_t* d, size_t at) {
                AddRow(d, src, at, n, kernels, buffer,
                       [&](uint32_t* dd, const uint32_t* s, int count) { BlitKernels::AddWhite(dd, s, count); },
                       [&](uint32_t& p, uint32_t S) {
                    p = add(p, (S >> 16) & 0xFF, (S >> 8) & 0xFF, S & 0xFF);
                });
            });
        } else {
            ForEachBlitRow(dst, dw, sw, x, y, r, [&](uint32_t* d, size_t at) {
                AddRow(d, src, at, n, kernels, buffer,
                       [&](uint32_t* dd, const uint32_t* s, int count) { BlitKernels::AddWhiteAlpha(dd, s, count); },
                       [&](uint32_t& p, uint32_t S) {
                    const uint32_t sa = S >> 24;
                    // The colour is scaled by the pixel's alpha before it is added, with a shift
                    // for the division: 200 at alpha 128 adds 100.
                    p = add(p, (((S >> 16) & 0xFF) * sa) >> 8, (((S >> 8) & 0xFF) * sa) >> 8,
                            ((S & 0xFF) * sa) >> 8);
                });
            });
        }
        return;
    }

    const uint32_t ca = static_cast<uint32_t>(color.mAlpha);
    // The colour's alpha is the same for the whole blit, so it is folded into the three factors
    // once: red 200 at alpha 128 gives 100.
    const uint32_t kr = static_cast<uint32_t>(color.mRed) * ca / 255;
    const uint32_t kg = static_cast<uint32_t>(color.mGreen) * ca / 255;
    const uint32_t kb = static_cast<uint32_t>(color.mBlue) * ca / 255;
    if (!srcAlpha) {
        ForEachBlitRow(dst, dw, sw, x, y, r, [&](uint32_t* d, size_t at) {
            AddRow(d, src, at, n, kernels, buffer,
                   [&](uint32_t* dd, const uint32_t* s, int count) { BlitKernels::AddTinted(dd, s, count, kr, kg, kb); },
                   [&](uint32_t& p, uint32_t S) {
                p = add(p, (((S >> 16) & 0xFF) * kr) >> 8, (((S >> 8) & 0xFF) * kg) >> 8, ((S & 0xFF) * kb) >> 8);
            });
        });
    } else {
        ForEachBlitRow(dst, dw, sw, x, y, r, [&](uint32_t* d, size_t at) {
            AddRow(d, src, at, n, kernels, buffer,
                   [&](uint32_t* dd, const uint32_t* s, int count) { BlitKernels::AddTintedAlpha(dd, s, count, kr, kg, kb); },
                   [&](uint32_t& p, uint32_t S) {
                const uint32_t sa = S >> 24;
                // Red and green are shifted once after both factors, blue after each one, so blue
                // can come out lower. A source value of 3 with factor 128 and alpha 255 adds 1 to
                // red but 0 to blue.
                p = add(p, (((S >> 16) & 0xFF) * kr * sa) >> 16, (((S >> 8) & 0xFF) * kg * sa) >> 16,
                        ((((S & 0xFF) * kb) >> 8) * sa) >> 8);
            });
        });
    }
}

// An image that merely happens to be opaque still gets the format with alpha. Only flags set
// through SetImageMode count, because CommitBits leaves those alone.
int TrianglePixelFormat(const MemoryImage& dest)
{
    // A destination forced opaque takes the RGB fillers, which write alpha 0xFF.
    return (dest.mForced && !dest.mHasTrans && !dest.mHasAlpha) ? 0x888 : 0x8888;
}

} // namespace

// --- Fills ------------------------------------------------------------------

void MemoryImage::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    // Brings back mBits, which may have been given up for the palette form, the native cache or a
    // texture. The writes below go straight to mBits.
    GetBits();
    const Rect r = ClipToImage(rect);
    if (r.mWidth > 0 && r.mHeight > 0) {
        const uint32_t ca = static_cast<uint32_t>(color.mAlpha);
        const uint32_t cr = static_cast<uint32_t>(color.mRed);
        const uint32_t cg = static_cast<uint32_t>(color.mGreen);
        const uint32_t cb = static_cast<uint32_t>(color.mBlue);
        for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
            uint32_t* __restrict row = &PixelRef(*this, r.mX, y);
            // Any mode other than additive is treated as normal. The additive fill makes each
            // pixel it touches opaque, unlike the additive blit, which keeps the destination's
            // alpha.
            if (drawMode == DRAWMODE_ADDITIVE) {
                const uint32_t kr = ca * cr / 255, kg = ca * cg / 255, kb = ca * cb / 255;
                for (int i = 0; i < r.mWidth; ++i) {
                    const uint32_t D = row[i];
                    row[i] = 0xFF000000u | (Clamp255(((D >> 16) & 0xFF) + kr) << 16) |
                             (Clamp255(((D >> 8) & 0xFF) + kg) << 8) | Clamp255((D & 0xFF) + kb);
                }
            } else if (ca == 255) {
                // An opaque colour replaces the pixels without blending. With alpha 0 the normal
                // fill leaves them as they are.
                std::fill(row, row + r.mWidth, color.ToInt());
            } else if (ca != 0) {
                for (int i = 0; i < r.mWidth; ++i)
                    row[i] = SourceOver(row[i], cr, cg, cb, ca);
            }
        }
    }
    // GetBits may have rebuilt mBits from a native cache that still exists. Dropping the caches
    // here keeps later draws from using the pixels from before the fill. It runs even when the
    // rectangle was clipped away.
    BitsChanged();
}

// Writes zero words, transparent black, over whatever was there. A fill with alpha 0 could not do
// this, since it changes nothing.
void MemoryImage::ClearRect(const Rect& rect)
{
    GetBits();
    const Rect r = ClipToImage(rect);
    if (r.mWidth > 0 && r.mHeight > 0) {
        for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
            uint32_t* row = &PixelRef(*this, r.mX, y);
            std::fill(row, row + r.mWidth, 0u);
        }
    }
    BitsChanged();
}

// The draw mode is ignored: spans are always blended source over destination. coverX and coverY
// give the image position of the coverage map's top left corner, and the map has coverWidth bytes
// to a row.
void MemoryImage::FillScanLinesWithCoverage(const Span* spans, int count, const Color& color, int,
                                            const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                            int coverHeight)
{
    GetBits();
    const uint32_t ca = static_cast<uint32_t>(color.mAlpha);
    const uint32_t cr = static_cast<uint32_t>(color.mRed);
    const uint32_t cg = static_cast<uint32_t>(color.mGreen);
    const uint32_t cb = static_cast<uint32_t>(color.mBlue);
    for (int s = 0; s < count; ++s) {
        const Span& span = spans[s];
        const int y = span.mY;
        const int cy = y - coverY;
        // y is the same along a span, so a span outside the image or the map is dropped whole
        // before its pixels are looked at.
        if (y < 0 || y >= mHeight || cy < 0 || cy >= coverHeight)
            continue;
        for (int x = span.mX; x < span.mX + span.mWidth; ++x) {
            const int cx = x - coverX;
            // Pixels outside the image or the coverage map are not touched.
            if (x < 0 || x >= mWidth || cx < 0 || cx >= coverWidth)
                continue;
            const uint32_t cover = coverage[static_cast<size_t>(cy) * static_cast<size_t>(coverWidth) +
                                            static_cast<size_t>(cx)];
            // Adding 1 lets full coverage keep the colour's alpha exactly: ca x 256 >> 8 is ca.
            // Alpha 200 at coverage 127 gives 100, and coverage 0 gives 0 for any alpha.
            const uint32_t a = (ca * (cover + 1)) >> 8;
            if (a == 0)
                continue;
            uint32_t& d = PixelRef(*this, x, y);
            d = SourceOver(d, cr, cg, cb, a);
        }
    }
    BitsChanged();
}

// --- Lines ------------------------------------------------------------------

namespace {

// Horizontal and vertical lines, plain or anti-aliased, are filled rectangles.
bool FillAxisAlignedLine(MemoryImage& image, double startX, double startY, double endX, double endY,
                         const Color& color, int drawMode)
{
    // Both ends belong to the line, so x 2 to 5 fills 4 pixels. Two equal points also come here
    // and fill one pixel. The coordinates must be finite, as they are converted to int.
    if (startY == endY) {
        const int minX = static_cast<int>(std::min(startX, endX));
        const int maxX = static_cast<int>(std::max(startX, endX));
        image.FillRect(Rect(minX, static_cast<int>(startY), maxX - minX + 1, 1), color, drawMode);
        return true;
    }
    if (startX == endX) {
        const int minY = static_cast<int>(std::min(startY, endY));
        const int maxY = static_cast<int>(std::max(startY, endY));
        image.FillRect(Rect(static_cast<int>(startX), minY, 1, maxY - minY + 1), color, drawMode);
        return true;
    }
    return false;
}

} // namespace

void MemoryImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                           int drawMode)
{
    GetBits();
    // Must come before the axis-aligned test: two equal infinities compare equal there and would
    // then be converted to int.
    if (!AllFinite(startX, startY, endX, endY))
        return;
    // FillRect has already called BitsChanged, so returning here does not skip it.
    if (FillAxisAlignedLine(*this, startX, startY, endX, endY, color, drawMode))
        return;
    if (drawMode == DRAWMODE_NORMAL)
        NormalDrawLine(startX, startY, endX, endY, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        AdditiveDrawLine(startX, startY, endX, endY, color);
    BitsChanged();
}

void MemoryImage::DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                             int drawMode)
{
    GetBits();
    if (!AllFinite(startX, startY, endX, endY))
        return;
    if (FillAxisAlignedLine(*this, startX, startY, endX, endY, color, drawMode))
        return;
    // Slanted lines are drawn here in normal mode only. Horizontal and vertical ones have already
    // been filled above, in the mode the caller asked for.
    if (drawMode == DRAWMODE_NORMAL)
        DrawLineAAImpl(startX, startY, endX, endY, color);
    BitsChanged();
}

// Leaves BitsChanged to DrawLine. A direct caller must call it afterwards, or the caches keep the
// old pixels.
void MemoryImage::NormalDrawLine(double startX, double startY, double endX, double endY, const Color& color)
{
    uint32_t* bits = GetBits();
    if (!AllFinite(startX, startY, endX, endY))
        return;
    const uint32_t ca = static_cast<uint32_t>(color.mAlpha);
    const uint32_t ch[3] = {static_cast<uint32_t>(color.mRed), static_cast<uint32_t>(color.mGreen),
                            static_cast<uint32_t>(color.mBlue)};
    const size_t width = static_cast<size_t>(mWidth);

    if (ca == 255) {
        // An opaque line writes one ready-made word and does not read the destination. The
        // rounding takes a channel of 100 to 100 and one of 255 to 254.
        const uint32_t p = 0xFF000000u | (((255 * ch[0] + 127) >> 8) << 16) | (((255 * ch[1] + 127) >> 8) << 8) |
                           ((255 * ch[2] + 127) >> 8);
        WalkLine(startX, startY, endX, endY, true, [&](int x, int y) {
            if (Inside(*this, x, y))
                bits[static_cast<size_t>(y) * width + static_cast<size_t>(x)] = p;
        });
        return;
    }

    // The colour's share is the same at each pixel, so it is computed once. Channel 200 at alpha
    // 128 gives a term of 100; over a destination of 100, which keeps 50, the result is 150.
    uint32_t term[3];
    for (int c = 0; c < 3; ++c)
        term[c] = (255 * ((ch[c] * ca + 128) >> 8) + 127) >> 8;
    const uint32_t keep = 256 - ca;
    WalkLine(startX, startY, endX, endY, true, [&](int x, int y) {
        if (!Inside(*this, x, y))
            return;
        uint32_t& d = bits[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
        const uint32_t D = d;
        const uint32_t red = ((((D >> 16) & 0xFF) * keep + 127) >> 8) + term[0];
        const uint32_t green = ((((D >> 8) & 0xFF) * keep + 127) >> 8) + term[1];
        const uint32_t blue = (((D & 0xFF) * keep + 127) >> 8) + term[2];
        d = 0xFF000000u | (red << 16) | (green << 8) | blue;
    });
}

void MemoryImage::AdditiveDrawLine(double startX, double startY, double endX, double endY, const Color& color)
{
    uint32_t* bits = GetBits();
    if (!AllFinite(startX, startY, endX, endY))
        return;
    const uint32_t ca = static_cast<uint32_t>(color.mAlpha);
    const uint32_t kr = ca * static_cast<uint32_t>(color.mRed) / 255;
    const uint32_t kg = ca * static_cast<uint32_t>(color.mGreen) / 255;
    const uint32_t kb = ca * static_cast<uint32_t>(color.mBlue) / 255;
    const size_t width = static_cast<size_t>(mWidth);
    // The fraction of the start point is not used here, so an additive line can step at other
    // pixels than a normal line between the same ends. BitsChanged is left to the caller, as in
    // NormalDrawLine.
    WalkLine(startX, startY, endX, endY, false, [&](int x, int y) {
        if (!Inside(*this, x, y))
            return;
        uint32_t& d = bits[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
        const uint32_t D = d;
        d = 0xFF000000u | (Clamp255(((D >> 16) & 0xFF) + kr) << 16) | (Clamp255(((D >> 8) & 0xFF) + kg) << 8) |
            Clamp255((D & 0xFF) + kb);
    });
}

// Walks the longer axis and shares each step between two neighbouring pixels. e is the distance
// past the main pixel in 1/65536 of a pixel: its top 8 bits go to the neighbour as intensity, and
// 255 minus them to the main pixel.
void MemoryImage::DrawLineAAImpl(double startX, double startY, double endX, double endY, const Color& color)
{
    GetBits();
    if (!AllFinite(startX, startY, endX, endY))
        return;
    const uint32_t ca = static_cast<uint32_t>(color.mAlpha);
    const uint32_t cr = static_cast<uint32_t>(color.mRed);
    const uint32_t cg = static_cast<uint32_t>(color.mGreen);
    const uint32_t cb = static_cast<uint32_t>(color.mBlue);
    auto plot = [&](int x, int y, uint32_t intensity) {
        if (!Inside(*this, x, y))
            return;
        // Adding 1 to the alpha makes 255 an exact factor of one, so the shortcut for an opaque
        // colour gives the same result. Intensity 200 at alpha 127 becomes 100.
        const uint32_t a = ca == 255 ? intensity : (intensity * (ca + 1)) >> 8;
        if (a == 0)
            return;
        uint32_t& d = PixelRef(*this, x, y);
        d = SourceOver(d, cr, cg, cb, a);
    };

    double dx0 = startX, dy0 = startY, dx1 = endX, dy1 = endY;
    // The ends are ordered by whole rows, so the walk only goes down and iy is not negative. The
    // direction in x stays free and is held in xDir.
    if (static_cast<int>(dy1) < static_cast<int>(dy0)) {
        std::swap(dx0, dx1);
        std::swap(dy0, dy1);
    }
    int x0 = static_cast<int>(dx0), y0 = static_cast<int>(dy0);
    const int x1 = static_cast<int>(dx1), y1 = static_cast<int>(dy1);
    const int xDir = x1 >= x0 ? 1 : -1;
    const int ix = std::abs(x1 - x0);
    const int iy = y1 - y0;

    // Starts from the product of the start point's two fractions. From (0.5, 0.5) that is 16384,
    // so the first pixel gets 255 - 64 = 191; a start on whole coordinates gets the full 255. Both
    // fractions are below 1, so e stays below 0x10000.
    int32_t e = static_cast<int32_t>(std::fabs(dy0 - static_cast<int>(dy0)) * std::fabs(dx0 - static_cast<int>(dx0)) *
                                     65536.0);
    plot(x0, y0, 255 - static_cast<uint32_t>(e >> 8));

    const double deltaY = dy1 - dy0;
    const double deltaX = xDir < 0 ? -(dx1 - dx0) : (dx1 - dx0);
    if (ix < iy) {
        if (iy > 1) {
            // Columns per row, in 1/65536. For 3 columns in 6 rows g is 32768: from e = 0 the
            // first step gives 127 to the main pixel and 128 to its neighbour, the second moves
            // one column and returns to 255 and 0.
            const int32_t g = static_cast<int32_t>((deltaX / deltaY) * 65536.0);
            // The two end pixels are plotted outside the loop, so only the rows between them are
            // walked.
            for (int i = 1; i < iy; ++i) {
                e += g;
                if (static_cast<uint32_t>(e) >= 0x10000) {
                    x0 += xDir;
                    e &= 0xFFFF;
                }
                ++y0;
                plot(x0, y0, 255 - static_cast<uint32_t>(e >> 8));
                // The second pixel lies beside the first, on the side the line is moving towards.
                if (x0 < mWidth - 1 && x0 + xDir >= 0)
                    plot(x0 + xDir, y0, static_cast<uint32_t>(e >> 8));
            }
        }
    } else if (ix > 1) {
        // The flatter case, which includes equal extents: g is rows per column, and the second
        // pixel is the one below, because y only rises.
        const int32_t g = static_cast<int32_t>((deltaY / deltaX) * 65536.0);
        for (int i = 1; i < ix; ++i) {
            e += g;
            if (static_cast<uint32_t>(e) >= 0x10000) {
                ++y0;
                e &= 0xFFFF;
            }
            x0 += xDir;
            plot(x0, y0, 255 - static_cast<uint32_t>(e >> 8));
            if (y0 < mHeight - 1)
                plot(x0, y0 + 1, static_cast<uint32_t>(e >> 8));
        }
    }
    plot(x1, y1, 255 - static_cast<uint32_t>(e >> 8));
}

// --- Blits ------------------------------------------------------------------

void MemoryImage::Blit(Image* image, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    // Set before the type test, so an image of another kind is marked as drawn although nothing is
    // copied from it.
    image->mDrawn = true;
    if (dynamic_cast<MemoryImage*>(image) == nullptr)
        return;
    GetBits();
    if (drawMode == DRAWMODE_NORMAL)
        NormalBlit(image, x, y, srcRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        AdditiveBlit(image, x, y, srcRect, color);
    // Must follow the drawing: when an image is blitted onto itself, the blit may build this
    // image's own run table from the old pixels, and this drops it again.
    BitsChanged();
}

void MemoryImage::BlitF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                        const Color& color, int drawMode)
{
    // A position between pixels is handled as a rotated blit with angle 0.
    BlitRotated(image, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
}

void MemoryImage::NormalBlit(Image* image, int x, int y, const Rect& srcRect, const Color& color)
{
    image->mDrawn = true;
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr)
        return;
    GetBits();
    Rect r = srcRect;
    // Changes x, y and the copy r in place, so the row loops below need no bounds checks.
    if (!ClipBlit(x, y, r, *source, *this))
        return;
    // The source's pixels are handed over as a view with its own type, so the loops are compiled
    // for each form and do not ask about the form at each pixel.
    BlitSources::WithSource(source, [&](const auto& src) { NormalBlitPaths(*this, *source, src, x, y, r, color); });
}

void MemoryImage::AdditiveBlit(Image* image, int x, int y, const Rect& srcRect, const Color& color)
{
    image->mDrawn = true;
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr)
        return;
    GetBits();
    Rect r = srcRect;
    if (!ClipBlit(x, y, r, *source, *this))
        return;
    BlitSources::WithSource(source,
                            [&](const auto& src) { AdditiveBlitPaths(*this, *source, src, x, y, r, color); });
}

// --- Through the triangle rasterizer ---------------------------------------

void MemoryImage::BlitMatrix(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                             const Color& color, int drawMode, const Rect& srcRect, bool blend)
{
    image->mDrawn = true;
    BlitMatrixSW(image, x, y, matrix, clipRect, color, drawMode, srcRect, blend);
}

void MemoryImage::BlitTexturedTriangles(Image* image, const TriVertex (*triangles)[3], int numTriangles,
                                        const Rect& clipRect, const Color& color, int drawMode, float tx, float ty,
                                        bool blend)
{
    image->mDrawn = true;
    BlitTrianglesSW(image, triangles, numTriangles, clipRect, color, drawMode, tx, ty, blend);
}

void MemoryImage::BlitMatrixSW(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                               const Color& color, int drawMode, const Rect& srcRect, bool blend)
{
    uint32_t* bits = GetBits();
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    // An empty source would make the texture coordinates below divide by zero.
    if (source != nullptr && source->mWidth > 0 && source->mHeight > 0) {
        const float W = static_cast<float>(source->mWidth);
        const float H = static_cast<float>(source->mHeight);
        const float sx = static_cast<float>(srcRect.mX), sy = static_cast<float>(srcRect.mY);
        const float sw = static_cast<float>(srcRect.mWidth), sh = static_cast<float>(srcRect.mHeight);
        // Texture coordinates are fractions of the whole source image: a rectangle at x 16, 32
        // wide, in an image 64 wide runs from 0.25 to 0.75.
        const float uL = sx / W, uR = (sx + sw) / W;
        const float vT = sy / H, vB = (sy + sh) / H;
        // The corners lie around the rectangle's centre, so the matrix turns and scales about that
        // centre, and x, y says where the centre goes.
        TriVertex v[4] = {
            {-sw / 2, -sh / 2, uL, vT, 0xFFFFFFFFu},
            {sw / 2, -sh / 2, uR, vT, 0xFFFFFFFFu},
            {-sw / 2, sh / 2, uL, vB, 0xFFFFFFFFu},
            {sw / 2, sh / 2, uR, vB, 0xFFFFFFFFu},
        };
        for (TriVertex& vertex : v) {
            const FVector3 p = matrix.TransformVector(vertex.x, vertex.y, 1.0f);
            // The half pixel puts the whole-number positions at pixel centres. With no transform,
            // a source 4 wide at x = 10 spans 7.5 to 11.5, which takes in the positions 8 to 11.
            vertex.x = p.x + x - 0.5f;
            vertex.y = p.y + y - 0.5f;
        }
        // The rasterizer trusts its clip rectangle: keep it inside the image.
        const Rect clip = ClipToImage(clipRect);
        RasterizeTriangles(v, 4, source, color, drawMode, clip, bits, mWidth * 4, TrianglePixelFormat(*this), blend,
                           false);
    }
    BitsChanged();
}

void MemoryImage::BlitTrianglesSW(Image* image, const TriVertex (*triangles)[3], int numTriangles,
                                  const Rect& clipRect, const Color& color, int drawMode, float tx, float ty,
                                  bool blend)
{
    uint32_t* bits = GetBits();
    MemoryImage* texture = dynamic_cast<MemoryImage*>(image);
    const Rect clip = ClipToImage(clipRect);
    const int format = TrianglePixelFormat(*this);
    for (int t = 0; t < numTriangles; ++t) {
        TriVertex v[3];
        bool gouraud = false;
        for (int k = 0; k < 3; ++k) {
            // The vertex is copied before tx and ty are added, so the caller's triangles stay
            // unchanged.
            v[k] = triangles[t][k];
            v[k].x += tx;
            v[k].y += ty;
            // Decided for each triangle on its own: one vertex with a colour other than 0 turns on
            // vertex colours for all three corners.
            gouraud = gouraud || v[k].color != 0;
        }
        RasterizeTriangles(v, 3, texture, color, drawMode, clip, bits, mWidth * 4, format, blend, gouraud);
    }
    BitsChanged();
}

} // namespace Korvo
