// The routines that draw straight into a DDImage's locked surface, in the
// surface's own pixel format: fills, plain, additive and anti-aliased lines,
// the coverage fill, and the normal, additive and mirrored blits.
//
// 16-bit surfaces are worked through their channel masks; the 565 and 555
// layouts also have a "spread" form (green in the upper half of a 32-bit
// word, red and blue in the lower half) that scales all three channels with
// one multiplication at 5-bit weight precision. 32-bit surfaces have 8-bit
// channels at shifts 16, 8 and 0 and mix red and blue together. Each routine
// keeps its own rounding; they are part of what a picture looks like.
//
// Blit sources are read from their derived caches, never from a surface:
// the native values (colour premultiplied by alpha, in the display format,
// alpha in the top byte) and the run-length tables that let opaque runs be
// copied and transparent runs be skipped whole.
//
// Every routine clips to the locked surface, and a lock that fails (or a
// surface of another depth) draws nothing and reports nothing as drawn.
#include "graphics/BlitKernels.h"
#include "graphics/display/DDImage.h"

#include "graphics/display/DDInterface.h"
#include "platform/display/DDSurface.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Korvo {

using namespace platform;

namespace {

// --- Pixels and formats -------------------------------------------------------

// Surface rows may sit at any pitch: pixels are read and written bytewise
// (this compiles to plain moves).
template <typename P>
inline P Load(const uint8_t* p)
{
    P v;
    std::memcpy(&v, p, sizeof(P));
    return v;
}

template <typename P>
inline void Store(uint8_t* p, uint32_t v)
{
    const P narrow = static_cast<P>(v);
    std::memcpy(p, &narrow, sizeof(P));
}

constexpr uint32_t kSpread565 = 0x07E0F81Fu;
constexpr uint32_t kSpread555 = 0x03E07C1Fu;

inline uint32_t Spread(uint32_t v, uint32_t spreadMask)
{
    return (v | (v << 16)) & spreadMask;
}

inline uint32_t Fold(uint32_t x)
{
    return (x | (x >> 16)) & 0xFFFFu;
}

inline uint32_t Channel8(int v)
{
    return static_cast<uint32_t>(std::clamp(v, 0, 255));
}

// The colour's channels (red, green, blue) and alpha, each 0 to 255.
struct ColorChannels {
    explicit ColorChannels(const Color& color)
        : c{Channel8(color.mRed), Channel8(color.mGreen), Channel8(color.mBlue)}, a(Channel8(color.mAlpha))
    {
    }
    uint32_t c[3];
    uint32_t a;
};

// The locked surface as the routines see it.
struct Target {
    uint8_t* base = nullptr;
    ptrdiff_t pitch = 0;
    int width = 0;
    int height = 0;
    int bits = 0;
    uint32_t mask[3] = {};
    // The spread mask of a 565 or 555 surface; 0 for other 16-bit layouts.
    uint32_t spread = 0;

    uint8_t* Row(int y) const { return base + ptrdiff_t(y) * pitch; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rect Clip(const Rect& r) const { return r.Intersection(Rect(0, 0, width, height)); }
};

// Locks the image's surface; false, with nothing left locked, when the lock
// fails or the surface is not one the routines can draw into.
bool LockTarget(DDImage& image, Target& t)
{
    if (!image.LockSurface())
        return false;
    const DDSurfaceDesc& desc = image.mLockedDesc;
    const DDPixelFormat& pf = desc.pixelFormat;
    if (desc.surface == nullptr || (pf.bitCount != 16 && pf.bitCount != 32)) {
        image.UnlockSurface();
        return false;
    }
    t.base = static_cast<uint8_t*>(desc.surface);
    t.pitch = desc.pitch;
    t.width = int(std::min<uint32_t>(desc.width, INT_MAX));
    t.height = int(std::min<uint32_t>(desc.height, INT_MAX));
    t.bits = int(pf.bitCount);
    t.mask[0] = pf.redMask;
    t.mask[1] = pf.greenMask;
    t.mask[2] = pf.blueMask;
    if (t.bits == 16 && pf.greenMask == 0x7E0)
        t.spread = kSpread565;
    else if (t.bits == 16 && pf.greenMask == 0x3E0)
        t.spread = kSpread555;
    return true;
}

// Saturating channel arithmetic through the display's tables.
struct AddChannel {
    uint32_t mask;
    int shift;
    int bits;
    const int* table; // 2 x max + 1 entries
};

// The tables fit the surface only when its masks are the display's; a
// surface of another layout gets no additive drawing.
bool AdditiveChannels(const DDInterface& display, const Target& t, AddChannel out[3])
{
    const int* tables[3] = {display.mRedAddTable, display.mGreenAddTable, display.mBlueAddTable};
    const uint32_t masks[3] = {uint32_t(display.mRedMask), uint32_t(display.mGreenMask),
                               uint32_t(display.mBlueMask)};
    const int shifts[3] = {display.mRedShift, display.mGreenShift, display.mBlueShift};
    const int bits[3] = {display.mRedBitCount, display.mGreenBitCount, display.mBlueBitCount};
    for (int c = 0; c < 3; ++c) {
        if (tables[c] == nullptr || masks[c] != t.mask[c] || bits[c] < 1 || bits[c] > 8 || shifts[c] < 0 ||
            shifts[c] + bits[c] > t.bits)
            return false;
        out[c] = AddChannel{masks[c], shifts[c], bits[c], tables[c]};
    }
    return true;
}

// Locks the image's surface for additive drawing; false, with nothing left
// locked, when the lock fails or the display's tables do not fit the surface.
bool LockAdditiveTarget(DDImage& image, Target& t, AddChannel (&ch)[3])
{
    if (!LockTarget(image, t))
        return false;
    if (!AdditiveChannels(*image.mDisplay, t, ch)) {
        image.UnlockSurface();
        return false;
    }
    return true;
}

// Runs body.template operator()<P>() with P the surface's pixel type.
template <typename Body>
void ForPixelType(const Target& t, Body&& body)
{
    if (t.bits == 16)
        body(uint16_t{});
    else
        body(uint32_t{});
}

// Coordinates beyond this are not walked: a line from so far away is not a
// line of this surface, and its arithmetic would leave the int range.
constexpr double kLineLimit = double(1 << 24);

bool LineInRange(double x1, double y1, double x2, double y2)
{
    for (double v : {x1, y1, x2, y2})
        if (!(v > -kLineLimit && v < kLineLimit))
            return false;
    return true;
}

// --- Lines ----------------------------------------------------------------------

// The Bresenham walk of the plain and additive lines: from the end with the
// smaller major coordinate, the error starting with the fraction of the start
// point's minor coordinate, stopping where a minor step would leave the
// bounding box of the end points.
template <typename Plot>
void WalkLine(double x1, double y1, double x2, double y2, Plot&& plot)
{
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    const bool xMajor = std::fabs(x2 - x1) > std::fabs(y2 - y1);
    // (major, minor) of the start and end in walking order.
    double sMaj = xMajor ? x1 : y1, sMin = xMajor ? y1 : x1;
    double eMaj = xMajor ? x2 : y2, eMin = xMajor ? y2 : x2;
    if (eMaj < sMaj) {
        std::swap(sMaj, eMaj);
        std::swap(sMin, eMin);
    }
    const double majorDelta = std::fabs(eMaj - sMaj);
    const double minorDelta = std::fabs(eMin - sMin);
    const int minorDir = eMin - sMin < 0 ? -1 : 1;

    int major = int(sMaj);
    int minor = int(sMin);
    const int straight = int(2 * minorDelta);
    const int diagonal = int(2 * (minorDelta - majorDelta));
    const double frac = sMin - int(sMin);
    int error = int(frac * straight + int(2 * minorDelta - majorDelta));

    auto draw = [&](int maj, int min) {
        if (xMajor)
            plot(maj, min);
        else
            plot(min, maj);
    };
    draw(major, minor);
    for (++major; major <= eMaj; ++major) {
        if (error < 1) {
            error += straight;
        } else {
            minor += minorDir;
            error += diagonal;
            const double px = xMajor ? major : minor;
            const double py = xMajor ? minor : major;
            if (px < minX || px > maxX || py < minY || py > maxY)
                return;
        }
        draw(major, minor);
    }
}

// The pixel value of a plain line: the opaque colour, or colour term plus
// destination term for a colour with alpha.
struct LinePixel {
    LinePixel(const Target& t, const ColorChannels& cc) : a(cc.a)
    {
        for (int k = 0; k < 3; ++k) {
            m[k] = t.mask[k];
            const uint32_t c = a == 255 ? cc.c[k] : (a * cc.c[k] + 128) >> 8;
            term += ((c * m[k] + (m[k] >> 1)) >> 8) & m[k];
        }
    }
    uint32_t operator()(uint32_t d) const
    {
        if (a == 255)
            return term;
        uint32_t v = term;
        for (int k = 0; k < 3; ++k)
            v += (((d & m[k]) * (256 - a) + (m[k] >> 1)) >> 8) & m[k];
        return v;
    }
    uint32_t a;
    uint32_t m[3];
    uint32_t term = 0;
};

// The additive step of fills and lines: per channel the premultiplied colour
// at the channel's precision, added with saturation.
struct AddPixel {
    AddPixel(const AddChannel (&ch)[3], const ColorChannels& cc)
    {
        for (int k = 0; k < 3; ++k) {
            c[k] = ch[k];
            addend[k] = (cc.c[k] * cc.a / 255) >> (8 - ch[k].bits);
        }
    }
    uint32_t operator()(uint32_t d) const
    {
        uint32_t v = 0;
        for (int k = 0; k < 3; ++k)
            v |= uint32_t(c[k].table[addend[k] + ((d & c[k].mask) >> c[k].shift)]) << c[k].shift;
        return v;
    }
    AddChannel c[3];
    uint32_t addend[3];
};

// Mixes the colour term into d with weight w (0 to 256), the rounding of the
// anti-aliased line and the coverage fill.
struct WeightedPixel {
    WeightedPixel(const Target& t, const ColorChannels& cc) : spread(t.spread), is32(t.bits == 32)
    {
        for (int k = 0; k < 3; ++k) {
            m[k] = t.mask[k];
            term[k] = ((cc.c[k] * m[k]) >> 8) & m[k];
            colour += term[k];
        }
    }
    // The anti-aliased line: red and blue together on 32-bit surfaces, the
    // spread form on 16-bit ones.
    uint32_t Line(uint32_t d, uint32_t w) const
    {
        if (is32) {
            const uint32_t iw = 256 - w;
            return (((colour & 0xFF00FFu) * w + (d & 0xFF00FFu) * iw) >> 8 & 0xFF00FFu) |
                   (((colour & 0xFF00u) * w + (d & 0xFF00u) * iw) >> 8 & 0xFF00u);
        }
        const uint32_t sm = spread != 0 ? spread : kSpread565;
        return Fold(((Spread(colour, sm) * (w >> 3)) >> 5) & sm) +
               Fold(((Spread(d, sm) * ((256 - w) >> 3)) >> 5) & sm);
    }
    // The coverage fill: every channel through its mask.
    uint32_t Cover(uint32_t d, uint32_t w) const
    {
        uint32_t v = 0;
        for (int k = 0; k < 3; ++k)
            v += ((term[k] * w + (d & m[k]) * (256 - w)) >> 8) & m[k];
        return v;
    }
    uint32_t spread;
    bool is32;
    uint32_t m[3];
    uint32_t term[3];
    uint32_t colour = 0;
};

// --- Blits ----------------------------------------------------------------------

// Cuts a blit to the source image and to the locked surface, moving the
// destination and the source rectangle together. A mirrored blit writes
// source column i of the rectangle to x + width - 1 - i. False when nothing
// is left.
bool ClipBlit(int& x, int& y, Rect& src, const MemoryImage& source, const Target& t, bool mirror)
{
    const Rect inSource = src.Intersection(Rect(0, 0, source.mWidth, source.mHeight));
    if (inSource.mWidth <= 0 || inSource.mHeight <= 0)
        return false;
    // Columns cut from the left of the source move the destination's left
    // edge in a plain blit and its right edge in a mirrored one.
    const int64_t cutLeft = int64_t(inSource.mX) - src.mX;
    const int64_t cutRight = (int64_t(src.mX) + src.mWidth) - (int64_t(inSource.mX) + inSource.mWidth);
    int64_t dx = int64_t(x) + (mirror ? cutRight : cutLeft);
    int64_t dy = int64_t(y) + (int64_t(inSource.mY) - src.mY);
    int64_t sx = inSource.mX, sy = inSource.mY;
    int64_t w = inSource.mWidth, h = inSource.mHeight;

    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    h = std::min<int64_t>(h, t.height - dy);
    // Destination columns [dx, dx + w): those left of 0 and right of the
    // surface are cut from the source's start or end by the direction.
    const int64_t offLeft = dx < 0 ? -dx : 0;
    const int64_t offRight = std::max<int64_t>(0, dx + w - t.width);
    if (mirror) {
        // The destination's left columns show the source's right columns.
        sx += offRight;
    } else {
        sx += offLeft;
    }
    w -= offLeft + offRight;
    dx += offLeft;
    if (w <= 0 || h <= 0)
        return false;
    x = int(dx);
    y = int(dy);
    src = Rect(int(sx), int(sy), int(w), int(h));
    return true;
}

// A source pixel's native value: through the palette indices for the
// palette form, else per pixel.
struct Words {
    const uint32_t* words;
    uint32_t operator[](size_t i) const { return words[i]; }
};
struct Indexed {
    const uint8_t* indices;
    const uint32_t* table;
    uint32_t operator[](size_t i) const { return table[indices[i]]; }
};

// The source's own words when it has them to copy from, else null.
template <typename Src>
const uint32_t* WordsOf(const Src& source)
{
    if constexpr (std::is_same_v<Src, Words>)
        return source.words;
    else
        return nullptr;
}

bool HasPaletteForm(const MemoryImage& image)
{
    return image.mPalette != nullptr && image.mPaletteIndices != nullptr;
}

// Calls body with the source's native reader; false when the source has no
// native values (no display to convert for).
template <typename Body>
bool WithNative(MemoryImage& source, DDInterface* display, Body&& body)
{
    const uint32_t* native = source.GetNativeAlphaData(display);
    if (native == nullptr)
        return false;
    if (HasPaletteForm(source))
        body(Indexed{source.mPaletteIndices, native});
    else
        body(Words{native});
    return true;
}

// Walks the rows of a blit by the runs of a run-length table, calling
// run(d, src, at, n) for each: d the surface address of the run's first
// pixel, at the source index. A mirrored walk fills each row from its right
// end leftwards.
template <bool Mirror, typename P, typename Src, typename RunFn>
void WalkRuns(const Target& t, int x, int y, const Rect& r, int srcWidth, const Src& src, const uint8_t* runs,
              RunFn&& run)
{
    constexpr ptrdiff_t step = Mirror ? -ptrdiff_t(sizeof(P)) : ptrdiff_t(sizeof(P));
    for (int row = 0; row < r.mHeight; ++row) {
        const size_t at = size_t(r.mY + row) * size_t(srcWidth) + size_t(r.mX);
        uint8_t* d = t.Row(y + row) + ptrdiff_t(Mirror ? x + r.mWidth - 1 : x) * ptrdiff_t(sizeof(P));
        int i = 0;
        while (i < r.mWidth) {
            const int n = std::clamp<int>(runs[at + size_t(i)], 1, r.mWidth - i);
            run(d + ptrdiff_t(i) * step, src, at + size_t(i), n);
            i += n;
        }
    }
}

// The colour of a normal blit, as the per-pixel work needs it.
struct BlitColour {
    explicit BlitColour(const Color& color, const Target& t) : cc(color)
    {
        white = color == Color::White;
        for (int k = 0; k < 3; ++k)
            kk[k] = cc.c[k] * cc.a / 255;
        grey = kk[0] == kk[1] && kk[1] == kk[2] && (t.bits == 32 || t.spread != 0);
    }
    // The destination's weight for a pixel of alpha a.
    uint32_t Keep(uint32_t a) const { return 256 - a * cc.a / 255; }
    ColorChannels cc;
    bool white;
    bool grey;
    uint32_t kk[3]; // k' per channel
};

// Calls body(i, n) for every stretch of a row's pixels [i, i + n) that
// holds no transparent run, by the runs of the row's run-length table (the
// row starts at source index at).
template <typename Src, typename Body>
void VisibleStretches(const Src& src, const uint8_t* runs, size_t at, int width, Body&& body)
{
    auto runAt = [&](int i) { return std::clamp<int>(runs[at + size_t(i)], 1, width - i); };
    int i = 0;
    while (i < width) {
        if (src[at + size_t(i)] < 0x1000000u) {
            i += runAt(i);
            continue;
        }
        const int start = i;
        do
            i += runAt(i);
        while (i < width && src[at + size_t(i)] >= 0x1000000u);
        body(start, i - start);
    }
}

// Whether rows of P pixels can be addressed as P words.
template <typename P>
bool RowsAligned(const Target& t)
{
    return (reinterpret_cast<uintptr_t>(t.base) | uintptr_t(t.pitch)) % alignof(P) == 0;
}

// The normal white blit of word sources onto an aligned 565 or 555
// surface: one branch-free pass over each stretch of visible runs, which
// gives the opaque and the soft pixels alike. False, drawing nothing, for
// rows the 16-bit kernel cannot address.
bool WhiteRows16(const Target& t, int x, int y, const Rect& r, int srcWidth, const uint32_t* words,
                 const uint8_t* runs)
{
    if (!RowsAligned<uint16_t>(t))
        return false;
    for (int row = 0; row < r.mHeight; ++row) {
        const size_t at = size_t(r.mY + row) * size_t(srcWidth) + size_t(r.mX);
        uint16_t* d = reinterpret_cast<uint16_t*>(t.Row(y + row)) + x;
        VisibleStretches(Words{words}, runs, at, r.mWidth, [&](int start, int n) {
            BlitKernels::OverWhite16(d + start, words + at + size_t(start), n, t.spread);
        });
    }
    return true;
}

// Whether the surface has the 8-bit channels at 16, 8 and 0 that the 32-bit
// row kernels blend, and rows they can address.
bool Kernel32Fits(const Target& t)
{
    return RowsAligned<uint32_t>(t) && t.bits == 32 && t.mask[0] == 0xFF0000u && t.mask[1] == 0xFF00u &&
           t.mask[2] == 0xFFu;
}

// Whether the source is an alpha mask (a white picture in the palette form,
// one byte of alpha a pixel) that the solid-colour kernels draw onto a
// 32-bit surface of a display of 8-bit channels, where the native white of
// alpha a is a in every byte: they give every pixel what the per-pixel steps
// below would.
bool MaskFits(const Target& t, const MemoryImage& source, const DDInterface& display)
{
    return source.mAlphaMask && HasPaletteForm(source) && Kernel32Fits(t) && uint32_t(display.mRedMask) == 0xFF0000u &&
           uint32_t(display.mGreenMask) == 0xFF00u && uint32_t(display.mBlueMask) == 0xFFu;
}

// The normal blit of such a mask, the whole rectangle in one kernel call.
// The pixels right of it on the surface's rows and the mask's bytes right of
// it on the mask's rows are the kernel's room (it may write those pixels
// back as they are).
void MaskRect32(const Target& t, int x, int y, const Rect& r, const MemoryImage& source, const BlitColour& col)
{
    const uint8_t* mask = source.mPaletteIndices + size_t(r.mY) * size_t(source.mWidth) + size_t(r.mX);
    uint32_t* d = reinterpret_cast<uint32_t*>(t.Row(y)) + x;
    const ptrdiff_t pitch = t.pitch / ptrdiff_t(sizeof(uint32_t));
    const int room = std::min(t.width - (x + r.mWidth), source.mWidth - (r.mX + r.mWidth));
    if (col.white)
        BlitKernels::OverMaskWhite32Rect(d, pitch, mask, source.mWidth, r.mWidth, r.mHeight, room);
    else
        BlitKernels::OverMaskColour32Rect(d, pitch, mask, source.mWidth, r.mWidth, r.mHeight, room, col.kk[0],
                                          col.kk[1], col.kk[2], col.cc.a);
}

// The normal blits of an alpha mask through the solid-colour kernels; false,
// drawing nothing, for any other source, display or surface.
bool MaskRows32(const Target& t, int x, int y, const Rect& r, const MemoryImage& source, const DDInterface& display,
                const BlitColour& col)
{
    if (!MaskFits(t, source, display))
        return false;
    MaskRect32(t, x, y, r, source, col);
    return true;
}

// The normal blits onto an aligned 32-bit surface of the display's layout,
// through the row kernels, which give every pixel what the per-pixel steps
// below would. White word sources copy their opaque runs whole and blend
// the other visible runs; the other sources, palette ones too, blend every
// visible stretch. False, drawing nothing, for a surface the kernels cannot
// address.
template <typename Src>
bool NormalRows32(const Target& t, int x, int y, const Rect& r, int srcWidth, const Src& src, const uint8_t* runs,
                  const BlitColour& col)
{
    if (!Kernel32Fits(t))
        return false;
    const uint32_t kr = col.kk[0], kg = col.kk[1], kb = col.kk[2], ca = col.cc.a;
    for (int row = 0; row < r.mHeight; ++row) {
        const size_t at = size_t(r.mY + row) * size_t(srcWidth) + size_t(r.mX);
        uint32_t* d = reinterpret_cast<uint32_t*>(t.Row(y + row)) + x;
        if constexpr (std::is_same_v<Src, Indexed>) {
            // Glows and sparkles are mostly transparent: their runs are
            // skipped as a word source's are, and each stretch between them
            // (opaque pixels too, which the kernels replace) is one call.
            VisibleStretches(src, runs, at, r.mWidth, [&](int start, int n) {
                const uint8_t* indices = src.indices + at + size_t(start);
                if (col.white)
                    BlitKernels::OverIndexedWhite32(d + start, indices, src.table, n);
                else
                    BlitKernels::OverIndexedColour32(d + start, indices, src.table, n, kr, kg, kb, ca);
            });
        } else if (col.white) {
            // (A library call for the copies: inlined string moves start
            // slowly on runs this short.)
            int i = 0;
            while (i < r.mWidth) {
                const int n = std::clamp<int>(runs[at + size_t(i)], 1, r.mWidth - i);
                const uint32_t first = src.words[at + size_t(i)];
                if (first >= 0xFF000000u)
                    std::memmove(d + i, src.words + at + size_t(i), size_t(n) * 4);
                else if (first >= 0x1000000u)
                    BlitKernels::OverNativeWhite32(d + i, src.words + at + size_t(i), n);
                i += n;
            }
        } else {
            VisibleStretches(src, runs, at, r.mWidth, [&](int start, int n) {
                BlitKernels::OverNativeColour32(d + start, src.words + at + size_t(start), n, kr, kg, kb, ca);
            });
        }
    }
    return true;
}

// The run-length road of the normal blits onto P pixels.
template <typename P, bool Mirror, typename Src>
void NormalRuns(const Target& t, int x, int y, const Rect& r, int srcWidth, const Src& src, const uint8_t* runs,
                const BlitColour& col)
{
    constexpr bool is32 = sizeof(P) == 4;
    const bool opaqueColour = col.cc.a == 255;
    const uint32_t sm = t.spread;
    const uint32_t* m = t.mask;

    if constexpr (is32 && !Mirror) {
        if (NormalRows32(t, x, y, r, srcWidth, src, runs, col))
            return;
    }

    // Opaque runs take opaque(s), the others blend(d, s, alpha) per pixel;
    // transparent runs are skipped.
    constexpr ptrdiff_t step = Mirror ? -ptrdiff_t(sizeof(P)) : ptrdiff_t(sizeof(P));
    // With copyOpaque, opaque(s) is s itself: 32-bit rows read left to right
    // from per-pixel values then copy opaque runs whole.
    auto walk = [&](auto copyOpaque, auto&& opaque, auto&& blend) {
        constexpr bool copy = decltype(copyOpaque)::value && is32 && !Mirror && std::is_same_v<Src, Words>;
        WalkRuns<Mirror, P>(t, x, y, r, srcWidth, src, runs, [&](uint8_t* d, const Src& s, size_t at, int n) {
            const uint32_t first = s[at];
            if (first < 0x1000000u)
                return;
            if (first >= 0xFF000000u && opaqueColour) {
                if constexpr (copy) {
                    // (A library call: inlined string moves start slowly on
                    // runs this short.)
                    std::memmove(d, WordsOf(s) + at, size_t(n) * 4);
                } else {
                    for (int k = 0; k < n; ++k)
                        Store<P>(d + k * step, opaque(s[at + size_t(k)]));
                }
            } else {
                for (int k = 0; k < n; ++k) {
                    const uint32_t v = s[at + size_t(k)];
                    Store<P>(d + k * step, blend(uint32_t(Load<P>(d + k * step)), v, v >> 24));
                }
            }
        });
    };

    if (col.white) {
        if constexpr (is32) {
            walk(std::true_type{}, [](uint32_t s) { return s; },
                 [](uint32_t d, uint32_t s, uint32_t a) {
                     const uint32_t iw = 256 - a;
                     return s + ((((d & 0xFF00FFu) * iw) >> 8) & 0xFF00FFu) + ((((d & 0xFF00u) * iw) >> 8) & 0xFF00u);
                 });
        } else if (sm != 0) {
            if constexpr (!Mirror && std::is_same_v<Src, Words>) {
                if (WhiteRows16(t, x, y, r, srcWidth, WordsOf(src), runs))
                    return;
            }
            walk(std::false_type{}, [](uint32_t s) { return s & 0xFFFFu; },
                 [sm](uint32_t d, uint32_t s, uint32_t a) {
                     return (s & 0xFFFFu) + Fold(((Spread(d, sm) * ((256 - a) >> 3)) >> 5) & sm);
                 });
        } else {
            walk(std::false_type{}, [](uint32_t s) { return s & 0xFFFFu; },
                 [m](uint32_t d, uint32_t s, uint32_t a) {
                     uint32_t v = s & 0xFFFFu;
                     for (int k = 0; k < 3; ++k)
                         v += (((d & m[k]) * (256 - a)) >> 8) & m[k];
                     return v;
                 });
        }
        return;
    }

    if (col.grey) {
        const uint32_t grey = col.kk[0];
        if constexpr (is32) {
            walk(
                std::false_type{},
                [grey](uint32_t s) {
                    return ((((s & 0xFF00u) * grey) >> 8) & 0xFF00u) | ((((s & 0xFF00FFu) * grey) >> 8) & 0xFF00FFu);
                },
                [grey, &col](uint32_t d, uint32_t s, uint32_t a) {
                    const uint32_t w = col.Keep(a);
                    return ((((d & 0xFF00u) * w + (s & 0xFF00u) * grey) >> 8) & 0xFF00u) |
                           ((((d & 0xFF00FFu) * w + (s & 0xFF00FFu) * grey) >> 8) & 0xFF00FFu);
                });
        } else {
            const uint32_t g = grey >> 3;
            walk(std::false_type{}, [g, sm](uint32_t s) { return Fold(((Spread(s & 0xFFFFu, sm) * g) >> 5) & sm); },
                 [g, sm, &col](uint32_t d, uint32_t s, uint32_t a) {
                     return Fold(((Spread(s & 0xFFFFu, sm) * g + Spread(d, sm) * (col.Keep(a) >> 3)) >> 5) & sm);
                 });
        }
        return;
    }

    // Every sum stays below 2^32: a destination weight of at most
    // 257 - alpha x A / 255 and a source channel of at most alpha x A / 255
    // of its maximum add up to at most 65535 times the channel's unit.
    const uint32_t m0 = m[0], m1 = m[1], m2 = m[2];
    const uint32_t k0 = col.kk[0], k1 = col.kk[1], k2 = col.kk[2];
    walk(
        std::false_type{},
        [=](uint32_t s) {
            return (((s & m0) * k0 >> 8) & m0) + (((s & m1) * k1 >> 8) & m1) + (((s & m2) * k2 >> 8) & m2);
        },
        [=, &col](uint32_t d, uint32_t s, uint32_t a) {
            const uint32_t w = col.Keep(a);
            return ((((d & m0) * w + (s & m0) * k0) >> 8) & m0) + ((((d & m1) * w + (s & m1) * k1) >> 8) & m1) +
                   ((((d & m2) * w + (s & m2) * k2) >> 8) & m2);
        });
}

// The channel layouts of the display's formats, known when compiling so that
// the additive loops can work without table look-ups: each table entry i is
// min(i, maximum), so a saturating add gives the same value.
struct Layout888 {
    static constexpr uint32_t mask[3] = {0xFF0000u, 0xFF00u, 0xFFu};
    static constexpr int shift[3] = {16, 8, 0};
};
struct Layout565 {
    static constexpr uint32_t mask[3] = {0xF800u, 0x7E0u, 0x1Fu};
    static constexpr int shift[3] = {11, 5, 0};
};
struct Layout555 {
    static constexpr uint32_t mask[3] = {0x7C00u, 0x3E0u, 0x1Fu};
    static constexpr int shift[3] = {10, 5, 0};
};
// Any other layout reads the tables.
struct LayoutTables {};

template <typename L>
bool LayoutFits(const AddChannel (&ch)[3])
{
    if constexpr (std::is_same_v<L, LayoutTables>) {
        return true;
    } else {
        for (int k = 0; k < 3; ++k)
            if (ch[k].mask != L::mask[k] || ch[k].shift != L::shift[k])
                return false;
        return true;
    }
}

// The additive blits onto P pixels: runs with colour are added with
// saturation, runs without are skipped.
template <typename P, bool Mirror, typename L, typename Src>
void AdditiveRuns(const Target& t, int x, int y, const Rect& r, int srcWidth, const Src& src, const uint8_t* runs,
                  const AddChannel (&ch)[3], const Color& color)
{
    const bool white = color == Color::White;
    const ColorChannels cc(color);
    uint32_t kk[3];
    for (int k = 0; k < 3; ++k)
        kk[k] = cc.c[k] * cc.a / 255;
    constexpr ptrdiff_t step = Mirror ? -ptrdiff_t(sizeof(P)) : ptrdiff_t(sizeof(P));
    auto walk = [&](auto&& add) {
        WalkRuns<Mirror, P>(t, x, y, r, srcWidth, src, runs, [&](uint8_t* d, const Src& s, size_t at, int n) {
            if ((s[at] & 0xFFFFFFu) == 0)
                return;
            for (int i = 0; i < n; ++i)
                Store<P>(d + i * step, add(uint32_t(Load<P>(d + i * step)), s[at + size_t(i)]));
        });
    };
    if constexpr (std::is_same_v<L, LayoutTables>) {
        walk([&](uint32_t dv, uint32_t sv) {
            uint32_t v = 0;
            for (int k = 0; k < 3; ++k) {
                const AddChannel& c = ch[k];
                const uint32_t index = white ? ((dv & c.mask) + (sv & c.mask)) >> c.shift
                                             : ((dv & c.mask) >> c.shift) + (kk[k] * ((sv & c.mask) >> c.shift)) / 256;
                v |= uint32_t(c.table[index]) << c.shift;
            }
            return v;
        });
    } else if (std::is_same_v<L, Layout888> && !Mirror && sizeof(P) == 4) {
        // The screen's own form: a run at a time, eight pixels a step (the
        // board's glows and sparkles add many of them each frame).
        WalkRuns<Mirror, P>(t, x, y, r, srcWidth, src, runs, [&](uint8_t* d, const Src& s, size_t at, int n) {
            if ((s[at] & 0xFFFFFFu) == 0)
                return;
            uint32_t words[64];
            for (int i = 0; i < n; i += 64) {
                const int count = std::min(n - i, 64);
                for (int k = 0; k < count; ++k)
                    words[k] = s[at + size_t(i + k)];
                auto* out = reinterpret_cast<uint32_t*>(d) + i;
                if (white)
                    BlitKernels::AddWhite32(out, words, count);
                else
                    BlitKernels::AddTint32(out, words, count, kk);
            }
        });
    } else if (white) {
        // Both channel values sit at the same place: saturate in place.
        walk([](uint32_t dv, uint32_t sv) {
            uint32_t v = 0;
            for (int k = 0; k < 3; ++k)
                v |= std::min((dv & L::mask[k]) + (sv & L::mask[k]), L::mask[k]);
            return v;
        });
    } else {
        const uint32_t k0 = kk[0], k1 = kk[1], k2 = kk[2];
        walk([k0, k1, k2](uint32_t dv, uint32_t sv) {
            const uint32_t f[3] = {k0, k1, k2};
            uint32_t v = 0;
            for (int k = 0; k < 3; ++k) {
                const uint32_t max = L::mask[k] >> L::shift[k];
                const uint32_t sum = ((dv & L::mask[k]) >> L::shift[k]) + (f[k] * ((sv & L::mask[k]) >> L::shift[k])) / 256;
                v |= std::min(sum, max) << L::shift[k];
            }
            return v;
        });
    }
}

// Runs the additive walk with the layout of the surface.
template <typename P, bool Mirror, typename Src>
void AdditiveRunsFor(const Target& t, int x, int y, const Rect& r, int srcWidth, const Src& src, const uint8_t* runs,
                     const AddChannel (&ch)[3], const Color& color)
{
    if constexpr (sizeof(P) == 4) {
        if (LayoutFits<Layout888>(ch))
            return AdditiveRuns<P, Mirror, Layout888>(t, x, y, r, srcWidth, src, runs, ch, color);
    } else {
        if (LayoutFits<Layout565>(ch))
            return AdditiveRuns<P, Mirror, Layout565>(t, x, y, r, srcWidth, src, runs, ch, color);
        if (LayoutFits<Layout555>(ch))
            return AdditiveRuns<P, Mirror, Layout555>(t, x, y, r, srcWidth, src, runs, ch, color);
    }
    AdditiveRuns<P, Mirror, LayoutTables>(t, x, y, r, srcWidth, src, runs, ch, color);
}

// The volatile road: the source's ARGB pixels, straight alpha, every pixel
// blended.
template <typename P, typename Src>
void VolatileRows(const Target& t, int x, int y, const Rect& r, int srcWidth, const Src& src)
{
    const bool rgbOrder = gDisplayRGBOrder;
    const uint32_t sm = t.spread;
    const uint32_t* m = t.mask;
    auto rows = [&](auto&& pixel) {
        for (int row = 0; row < r.mHeight; ++row) {
            const size_t at = size_t(r.mY + row) * size_t(srcWidth) + size_t(r.mX);
            uint8_t* d = t.Row(y + row) + ptrdiff_t(x) * ptrdiff_t(sizeof(P));
            for (int i = 0; i < r.mWidth; ++i, d += sizeof(P))
                Store<P>(d, pixel(uint32_t(Load<P>(d)), src[at + size_t(i)]));
        }
    };
    if constexpr (sizeof(P) == 2) {
        if (rgbOrder && sm != 0) {
            const bool is565 = sm == kSpread565;
            rows([sm, is565](uint32_t d, uint32_t c) {
                const uint32_t a = c >> 24;
                const uint32_t S = is565 ? ((c & 0xFC00u) << 11) + ((c >> 3) & 0x1Fu) + ((c >> 8) & 0xF800u)
                                         : ((c >> 3) & 0x1Fu) | ((c >> 9) & 0x7C00u) | ((c & 0xF800u) << 10);
                const uint32_t D = Spread(d, sm);
                return Fold(((((S - D) * (a >> 3)) >> 5) + D) & sm);
            });
            return;
        }
        rows([m](uint32_t d, uint32_t c) {
            const uint64_t a = c >> 24;
            const uint64_t k[3] = {(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu};
            uint32_t v = 0;
            for (int j = 0; j < 3; ++j)
                v += uint32_t((((k[j] * a * m[j]) >> 8) + (m[j] >> 1) + uint64_t(d & m[j]) * (256 - a)) >> 8) & m[j];
            return v;
        });
    } else {
        if (rgbOrder) {
            rows([](uint32_t d, uint32_t c) {
                const uint32_t a = c >> 24;
                uint32_t v = 0;
                for (uint32_t M : {0xFF00FFu, 0xFF00u})
                    v |= ((d & M) + ((((c & M) - (d & M)) * a) >> 8)) & M;
                return v;
            });
            return;
        }
        rows([m](uint32_t d, uint32_t c) {
            const uint64_t a = c >> 24;
            const uint64_t k[3] = {(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu};
            uint32_t v = 0;
            for (int j = 0; j < 3; ++j)
                v += uint32_t((((k[j] * a) >> 8) * m[j] + (m[j] >> 1) + uint64_t(d & m[j]) * (256 - a)) >> 8) & m[j];
            return v;
        });
    }
}

// The copy road: native values stored as they are, transparent pixels
// skipped when the source has any.
template <typename P, typename Src>
void CopyRows(const Target& t, int x, int y, const Rect& r, int srcWidth, const Src& src, bool hasTrans)
{
    for (int row = 0; row < r.mHeight; ++row) {
        const size_t at = size_t(r.mY + row) * size_t(srcWidth) + size_t(r.mX);
        uint8_t* d = t.Row(y + row) + ptrdiff_t(x) * ptrdiff_t(sizeof(P));
        if constexpr (sizeof(P) == 4 && std::is_same_v<Src, Words>) {
            if (!hasTrans) {
                std::memcpy(d, src.words + at, size_t(r.mWidth) * 4);
                continue;
            }
        }
        for (int i = 0; i < r.mWidth; ++i, d += sizeof(P)) {
            const uint32_t s = src[at + size_t(i)];
            if (!hasTrans || s > 0xFFFFFFu)
                Store<P>(d, s);
        }
    }
}

// A surface-backed source the hardware can copy from.
DDImage* SurfaceSource(Image* image)
{
    DDImage* source = dynamic_cast<DDImage*>(image);
    return source != nullptr && source->mSurface != nullptr ? source : nullptr;
}

} // namespace

// --- Fills ------------------------------------------------------------------------

bool DDImage::NormalFillRect(const Rect& rect, const Color& color)
{
    if (mNoSoftwareDraw)
        return false;
    Target t;
    if (!LockTarget(*this, t))
        return false;
    const Rect r = t.Clip(rect);
    const ColorChannels cc(color);
    const uint32_t a = cc.a;
    const bool is16 = t.bits == 16;
    uint32_t term = 0;
    for (int k = 0; k < 3; ++k) {
        const uint32_t m = t.mask[k], c = cc.c[k];
        if (a == 255)
            term += ((is16 ? (c + 1) * m : c * m) >> 8) & m;
        else
            term += (((((a * c + (is16 ? 128 : 127)) >> 8) + 1) * m) >> 8) & m;
    }
    const uint32_t keep = 256 - a;
    const uint32_t round[3] = {is16 ? t.mask[0] : 0, is16 ? t.mask[1] : 0, is16 ? t.mask[2] : 0};
    const uint32_t* m = t.mask;
    // The screen's own form, 8-bit channels in 32 bits, has a kernel that
    // gives the same pixels many at a time: a pop-up's shadow covers the
    // whole screen every frame it fades.
    const bool rows888 = t.bits == 32 && a != 255 && m[0] == 0xFF0000u && m[1] == 0xFF00u && m[2] == 0xFFu;
    ForPixelType(t, [&](auto pixel) {
        using P = decltype(pixel);
        for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
            uint8_t* d = t.Row(y) + ptrdiff_t(r.mX) * ptrdiff_t(sizeof(P));
            if (rows888) {
                BlitKernels::FillOver32(reinterpret_cast<uint32_t*>(d), r.mWidth, term, keep);
                continue;
            }
            if (a == 255) {
                // The board clears the whole screen with this every frame
                // it draws whole: eight words a store, not one.
                if constexpr (sizeof(P) == 4) {
                    BlitKernels::Fill32(reinterpret_cast<uint32_t*>(d), r.mWidth, term);
                } else {
                    for (int i = 0; i < r.mWidth; ++i, d += sizeof(P))
                        Store<P>(d, term);
                }
                continue;
            }
            for (int i = 0; i < r.mWidth; ++i, d += sizeof(P)) {
                const uint32_t v = Load<P>(d);
                Store<P>(d, term + ((((v & m[0]) * keep + round[0]) >> 8) & m[0]) +
                                ((((v & m[1]) * keep + round[1]) >> 8) & m[1]) +
                                ((((v & m[2]) * keep + round[2]) >> 8) & m[2]));
            }
        }
    });
    return UnlockSurface();
}

bool DDImage::AdditiveFillRect(const Rect& rect, const Color& color)
{
    if (mNoSoftwareDraw)
        return false;
    Target t;
    AddChannel ch[3];
    if (!LockAdditiveTarget(*this, t, ch))
        return false;
    const Rect r = t.Clip(rect);
    const AddPixel add(ch, ColorChannels(color));
    ForPixelType(t, [&](auto pixel) {
        using P = decltype(pixel);
        for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
            uint8_t* d = t.Row(y) + ptrdiff_t(r.mX) * ptrdiff_t(sizeof(P));
            for (int i = 0; i < r.mWidth; ++i, d += sizeof(P))
                Store<P>(d, add(Load<P>(d)));
        }
    });
    return UnlockSurface();
}

// --- Lines ------------------------------------------------------------------------

namespace {

// Replaces every pixel of the line inside the surface by pixel(old value).
template <typename PixelFn>
void StoreAlongLine(const Target& t, double startX, double startY, double endX, double endY, const PixelFn& pixel)
{
    ForPixelType(t, [&](auto type) {
        using P = decltype(type);
        WalkLine(startX, startY, endX, endY, [&](int x, int y) {
            if (!t.Inside(x, y))
                return;
            uint8_t* d = t.Row(y) + ptrdiff_t(x) * ptrdiff_t(sizeof(P));
            Store<P>(d, pixel(Load<P>(d)));
        });
    });
}

} // namespace

bool DDImage::NormalDrawLine(double startX, double startY, double endX, double endY, const Color& color)
{
    if (mNoSoftwareDraw || !LineInRange(startX, startY, endX, endY))
        return false;
    Target t;
    if (!LockTarget(*this, t))
        return false;
    StoreAlongLine(t, startX, startY, endX, endY, LinePixel(t, ColorChannels(color)));
    return UnlockSurface();
}

bool DDImage::AdditiveDrawLine(double startX, double startY, double endX, double endY, const Color& color)
{
    if (mNoSoftwareDraw || !LineInRange(startX, startY, endX, endY))
        return false;
    Target t;
    AddChannel ch[3];
    if (!LockAdditiveTarget(*this, t, ch))
        return false;
    StoreAlongLine(t, startX, startY, endX, endY, AddPixel(ch, ColorChannels(color)));
    return UnlockSurface();
}

bool DDImage::NormalDrawLineAA(double startX, double startY, double endX, double endY, const Color& color)
{
    if (!LineInRange(startX, startY, endX, endY))
        return false;
    Target t;
    if (!LockTarget(*this, t))
        return false;
    const ColorChannels cc(color);
    const WeightedPixel mix(t, cc);

    ForPixelType(t, [&](auto pixel) {
        using P = decltype(pixel);
        auto plot = [&](int x, int y, uint32_t weight) {
            if (!t.Inside(x, y))
                return;
            const uint32_t w = cc.a == 255 ? weight : ((cc.a + 1) * weight) >> 8;
            uint8_t* d = t.Row(y) + ptrdiff_t(x) * ptrdiff_t(sizeof(P));
            Store<P>(d, mix.Line(Load<P>(d), w));
        };

        double x0 = startX, y0 = startY, x1 = endX, y1 = endY;
        int ix0 = int(x0), iy0 = int(y0), ix1 = int(x1), iy1 = int(y1);
        if (iy0 > iy1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            std::swap(ix0, ix1);
            std::swap(iy0, iy1);
        }
        int dxi = ix1 - ix0;
        const int dyi = iy1 - iy0;
        double dx = x1 - x0;
        const double dy = y1 - y0;
        int dir = 1;
        if (dxi < 0) {
            dir = -1;
            dxi = -dxi;
            dx = -dx;
        }
        const bool yMajor = dxi < dyi;
        const int length = yMajor ? dyi : dxi;

        int32_t acc = int32_t(std::fabs(y0 - iy0) * std::fabs(x0 - ix0) * 65536.0);
        auto fraction = [&] { return uint32_t(acc >> 8) & 0xFFu; };
        int x = ix0, y = iy0;
        plot(x, y, 255 - fraction());
        if (length > 1) {
            // With two or more steps the major delta is at least 1, so the
            // step stays within a few pixels' worth.
            const int32_t step = int32_t((yMajor ? dx / dy : dy / dx) * 65536.0);
            for (int i = 1; i < length; ++i) {
                acc += step;
                if (uint32_t(acc) >= 0x10000u) {
                    if (yMajor)
                        x += dir;
                    else
                        ++y;
                    acc &= 0xFFFF;
                }
                if (yMajor)
                    ++y;
                else
                    x += dir;
                const uint32_t f = fraction();
                plot(x, y, 255 - f);
                if (yMajor)
                    plot(x + dir, y, f);
                else
                    plot(x, y + 1, f);
            }
        }
        plot(ix1, iy1, 255 - fraction());
    });
    return UnlockSurface();
}

// Anti-aliased lines have no additive form.
bool DDImage::AdditiveDrawLineAA(double, double, double, double, const Color&)
{
    return false;
}

// --- Coverage fill -------------------------------------------------------------------

void DDImage::FillScanLinesWithCoverage(const Span* spans, int count, const Color& color, int,
                                        const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                        int coverHeight)
{
    // The 3D screen's surface belongs to Direct3D, which draws nothing yet.
    if (Is3DScreen() || count <= 0 || spans == nullptr)
        return;
    Target t;
    if (!LockTarget(*this, t))
        return;
    const ColorChannels cc(color);
    const WeightedPixel mix(t, cc);
    ForPixelType(t, [&](auto pixel) {
        using P = decltype(pixel);
        for (int s = 0; s < count; ++s) {
            const Span& span = spans[s];
            const int y = span.mY;
            const int64_t cy = int64_t(y) - coverY;
            if (y < 0 || y >= t.height || cy < 0 || cy >= coverHeight || coverage == nullptr)
                continue;
            // The pixels of the span that lie on the surface and in the
            // coverage map.
            const int64_t from = std::max<int64_t>({span.mX, 0, coverX});
            const int64_t to = std::min<int64_t>({int64_t(span.mX) + span.mWidth, t.width, int64_t(coverX) + coverWidth});
            const uint8_t* cover = coverage + size_t(cy) * size_t(std::max(coverWidth, 0));
            uint8_t* row = t.Row(y);
            for (int64_t x = from; x < to; ++x) {
                const uint32_t w = ((uint32_t(cover[x - coverX]) + 1) * cc.a) >> 8;
                uint8_t* d = row + ptrdiff_t(x) * ptrdiff_t(sizeof(P));
                Store<P>(d, mix.Cover(Load<P>(d), w));
            }
        }
    });
    // Any draw mode blends normally; the surface is the master afterwards.
    if (UnlockSurface())
        DeleteNonSurfaceData();
}

// --- Blits ------------------------------------------------------------------------------

namespace {

// The additive blit and its mirrored twin.
bool AdditiveBlitOnto(DDImage& dest, Image* image, int x, int y, const Rect& srcRect, const Color& color, bool mirror)
{
    image->mDrawn = true;
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr || dest.mNoSoftwareDraw)
        return false;
    source->CommitBits();
    if (source->GetNativeAlphaData(dest.mDisplay) == nullptr)
        return false;
    const uint8_t* runs = source->GetRLAdditiveData(dest.mDisplay);
    if (runs == nullptr)
        return false;
    Target t;
    if (!LockTarget(dest, t))
        return false;
    AddChannel ch[3];
    Rect r = srcRect;
    if (AdditiveChannels(*dest.mDisplay, t, ch) && ClipBlit(x, y, r, *source, t, mirror)) {
        ForPixelType(t, [&](auto pixel) {
            using P = decltype(pixel);
            WithNative(*source, dest.mDisplay, [&](const auto& src) {
                if (mirror)
                    AdditiveRunsFor<P, true>(t, x, y, r, source->mWidth, src, runs, ch, color);
                else
                    AdditiveRunsFor<P, false>(t, x, y, r, source->mWidth, src, runs, ch, color);
            });
        });
    }
    return dest.UnlockSurface();
}

} // namespace


bool DDImage::NormalBlit(Image* image, int x, int y, const Rect& srcRect, const Color& color)
{
    image->mDrawn = true;
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr)
        return false;
    source->CommitBits();
    const bool white = color == Color::White;
    // Only a white blit of a volatile source or of one without partial alpha
    // asks whether the source has a surface (a cast that costs each glyph).
    DDImage* surfaceSource = white && (source->mVolatile || !source->mHasAlpha) ? SurfaceSource(image) : nullptr;

    enum class Road { Volatile, Hardware, Copy, Runs } road = Road::Runs;
    if (source->mVolatile && white && surfaceSource == nullptr && !mNoSoftwareDraw)
        road = Road::Volatile;
    else if (!source->mHasAlpha && white)
        road = surfaceSource != nullptr && !(!mVideoMemory && surfaceSource->mVideoMemory) ? Road::Hardware
                                                                                           : Road::Copy;

    if (road == Road::Hardware) {
        // The rectangles are cut to both surfaces first; the copy itself
        // clips nothing.
        DDSurface* target = GetSurface();
        if (target == nullptr)
            return false;
        DDSurfaceDesc desc;
        desc.flags = ddsd::kWidth | ddsd::kHeight;
        target->GetSurfaceDesc(&desc);
        Target bounds;
        bounds.width = int(std::min<uint32_t>(desc.width, INT_MAX));
        bounds.height = int(std::min<uint32_t>(desc.height, INT_MAX));
        Rect r = srcRect;
        if (!ClipBlit(x, y, r, *source, bounds, false))
            return false;
        HardwareBlit(surfaceSource, x, y, r);
        return true;
    }

    if (mNoSoftwareDraw)
        return false;
    // The source's data is fetched before the lock: a source that is this
    // very image reads its surface back on the way.
    const uint32_t* pixels = nullptr;
    const uint8_t* runs = nullptr;
    if (road == Road::Volatile) {
        if (!HasPaletteForm(*source))
            pixels = source->GetBits();
    } else {
        if (source->GetNativeAlphaData(mDisplay) == nullptr)
            return false;
        if (road == Road::Runs)
            runs = source->GetRLAlphaData();
    }

    Target t;
    if (!LockTarget(*this, t))
        return false;
    Rect r = srcRect;
    if (ClipBlit(x, y, r, *source, t, false)) {
        const int sw = source->mWidth;
        ForPixelType(t, [&](auto pixel) {
            using P = decltype(pixel);
            if (road == Road::Volatile) {
                if (HasPaletteForm(*source))
                    VolatileRows<P>(t, x, y, r, sw, Indexed{source->mPaletteIndices, source->mPalette});
                else if (pixels != nullptr)
                    VolatileRows<P>(t, x, y, r, sw, Words{pixels});
                return;
            }
            const BlitColour col(color, t);
            if constexpr (sizeof(P) == 4) {
                if (road == Road::Runs && MaskRows32(t, x, y, r, *source, *mDisplay, col))
                    return;
            }
            WithNative(*source, mDisplay, [&](const auto& src) {
                if (road == Road::Copy)
                    CopyRows<P>(t, x, y, r, sw, src, source->mHasTrans);
                else
                    NormalRuns<P, false>(t, x, y, r, sw, src, runs, col);
            });
        });
    }
    return UnlockSurface();
}

bool DDImage::NormalBlitPieces(Image* image, const BlitPiece* pieces, int count, const Color& color)
{
    image->mDrawn = true;
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr || source == this || mNoSoftwareDraw)
        return false;
    source->CommitBits();
    // Only the blends by the run-length table: a white source that may be
    // copied (or is volatile) goes piece by piece.
    if (color == Color::White && (source->mVolatile || !source->mHasAlpha))
        return false;
    if (source->GetNativeAlphaData(mDisplay) == nullptr)
        return false;
    const uint8_t* runs = source->GetRLAlphaData();
    Target t;
    if (!LockTarget(*this, t))
        return false;
    ForPixelType(t, [&](auto pixel) {
        using P = decltype(pixel);
        const BlitColour col(color, t);
        if constexpr (sizeof(P) == 4) {
            if (MaskFits(t, *source, *mDisplay)) {
                for (int i = 0; i < count; ++i) {
                    int x = pieces[i].mX, y = pieces[i].mY;
                    Rect r = pieces[i].mSrc;
                    if (ClipBlit(x, y, r, *source, t, false))
                        MaskRect32(t, x, y, r, *source, col);
                }
                return;
            }
        }
        WithNative(*source, mDisplay, [&](const auto& src) {
            for (int i = 0; i < count; ++i) {
                int x = pieces[i].mX, y = pieces[i].mY;
                Rect r = pieces[i].mSrc;
                if (ClipBlit(x, y, r, *source, t, false))
                    NormalRuns<P, false>(t, x, y, r, source->mWidth, src, runs, col);
            }
        });
    });
    return UnlockSurface();
}

bool DDImage::NormalBlitMirror(Image* image, int x, int y, const Rect& srcRect, const Color& color)
{
    image->mDrawn = true;
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr)
        return false;
    source->CommitBits();
    if (mNoSoftwareDraw)
        return false;
    if (source->GetNativeAlphaData(mDisplay) == nullptr)
        return false;
    const uint8_t* runs = source->GetRLAlphaData();
    Target t;
    if (!LockTarget(*this, t))
        return false;
    Rect r = srcRect;
    if (ClipBlit(x, y, r, *source, t, true)) {
        ForPixelType(t, [&](auto pixel) {
            using P = decltype(pixel);
            const BlitColour col(color, t);
            WithNative(*source, mDisplay, [&](const auto& src) {
                NormalRuns<P, true>(t, x, y, r, source->mWidth, src, runs, col);
            });
        });
    }
    return UnlockSurface();
}

bool DDImage::AdditiveBlit(Image* image, int x, int y, const Rect& srcRect, const Color& color)
{
    return AdditiveBlitOnto(*this, image, x, y, srcRect, color, false);
}

bool DDImage::AdditiveBlitMirror(Image* image, int x, int y, const Rect& srcRect, const Color& color)
{
    return AdditiveBlitOnto(*this, image, x, y, srcRect, color, true);
}

} // namespace Korvo
