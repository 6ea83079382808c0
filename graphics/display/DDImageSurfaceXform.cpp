// Rotated, stretched and mirrored blits straight onto a DDImage's locked
// surface, composited in the surface's own layout: 32-bit X8R8G8B8, the
// 16-bit 565 and 555 layouts, and any other masks through the general
// arithmetic. Rows are addressed at the locked pitch, and no pixel outside
// the locked surface is ever written.
#include "graphics/display/DDImageSurfaceXform.h"

#include "graphics/BlitKernels.h"
#include "graphics/MemoryImageSources.h"
#include "graphics/RotateSampling.h"
#include "graphics/display/DDImage.h"
#include "graphics/display/DDInterface.h"
#include "platform/display/DDSurface.h"
#include "platform/display/DXResults.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace Korvo {

using namespace platform;

namespace {

using RotateSampling::Sample;

int Shift(int s)
{
    return std::clamp(s, 0, 31);
}

// What the loops need of the locked surface and of the display's format.
struct Target {
    uint8_t* base = nullptr;
    int32_t pitch = 0;
    int width = 0, height = 0; // of the locked surface
    uint32_t bitCount = 0;
    uint32_t mask[3] = {};     // red, green, blue of the locked surface
    int shift[3] = {};         // of the display
    int bits[3] = {};          // of the display
    int drop16[3] = {};        // 16 - bits: from a sum of 16 fraction bits to the channel
    int drop24[3] = {};        // 24 - bits: the same for a sum times a colour
    const int* sat[3] = {};    // the display's saturation tables

    uint8_t* Row(int y) const { return base + static_cast<ptrdiff_t>(y) * pitch; }

    // The saturation tables cover every channel value the masks can hold.
    bool TablesFit() const
    {
        for (int c = 0; c < 3; ++c) {
            if (sat[c] == nullptr || bits[c] < 1 || bits[c] > 16 || (mask[c] >> shift[c]) >= (1u << bits[c]))
                return false;
        }
        return true;
    }
};

// The destination must be locked.
Target TargetOf(const DDImage& dest)
{
    const DDSurfaceDesc& desc = dest.mLockedDesc;
    const DDInterface& display = *dest.mDisplay;
    Target t;
    t.base = static_cast<uint8_t*>(desc.surface);
    t.pitch = desc.pitch;
    // The image's size bounds the drawing as well: it is what the callers clip to.
    t.width = static_cast<int>(std::min<int64_t>(desc.width, std::max(dest.mWidth, 0)));
    t.height = static_cast<int>(std::min<int64_t>(desc.height, std::max(dest.mHeight, 0)));
    t.bitCount = desc.pixelFormat.bitCount;
    t.mask[0] = desc.pixelFormat.redMask;
    t.mask[1] = desc.pixelFormat.greenMask;
    t.mask[2] = desc.pixelFormat.blueMask;
    t.shift[0] = Shift(display.mRedShift);
    t.shift[1] = Shift(display.mGreenShift);
    t.shift[2] = Shift(display.mBlueShift);
    t.bits[0] = display.mRedBitCount;
    t.bits[1] = display.mGreenBitCount;
    t.bits[2] = display.mBlueBitCount;
    for (int c = 0; c < 3; ++c) {
        t.drop16[c] = Shift(16 - t.bits[c]);
        t.drop24[c] = Shift(24 - t.bits[c]);
    }
    t.sat[0] = display.mRedAddTable;
    t.sat[1] = display.mGreenAddTable;
    t.sat[2] = display.mBlueAddTable;
    return t;
}

template <typename Pixel>
inline uint32_t Load(const uint8_t* p)
{
    Pixel v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename Pixel>
inline void Store(uint8_t* p, uint32_t value)
{
    const Pixel v = static_cast<Pixel>(value);
    std::memcpy(p, &v, sizeof v);
}

// A source that is a memory image and whose pixels can be read: a DDImage
// that lives only on a surface it cannot read back has none.
MemoryImage* ReadableSource(Image* image)
{
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr || BlitSources::HasPaletteForm(source))
        return source;
    return source->GetBits() != nullptr ? source : nullptr;
}

// --- Rotated blits -------------------------------------------------------------

constexpr uint32_t kSpread565 = 0x07E0F81F;
constexpr uint32_t kSpread555 = 0x03E07C1F;

// Normal mode, colour white, 16-bit layouts with red above green above blue.
template <uint32_t Spread, int GreenDrop, int RedShift>
struct RotatePacked16 {
    uint32_t operator()(uint32_t d, const Sample& smp) const
    {
        const uint32_t i5 = (256 - smp.t) >> 3;
        uint32_t q = (d | d << 16) & Spread;
        q = ((q * i5) >> 5) & Spread;
        const uint32_t z = q + (((smp.s[1] >> 8) >> GreenDrop) << 21) + (((smp.s[0] >> 8) >> 3) << RedShift) +
                           ((smp.s[2] >> 8) >> 3);
        return (z | z >> 16) & 0xFFFF;
    }
};
using RotatePacked565 = RotatePacked16<kSpread565, 2, 11>;
using RotatePacked555 = RotatePacked16<kSpread555, 3, 10>;

// Normal mode, colour white, X8R8G8B8.
struct RotatePacked888 {
    uint32_t operator()(uint32_t d, const Sample& smp) const
    {
        const uint32_t inv = 256 - smp.t;
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            out |= ((smp.s[c] >> 8) + ((((d >> shift) & 0xFF) * inv) >> 8)) << shift;
        }
        return out;
    }
};

// Normal mode through the masks, plain or modulated by a colour.
template <bool Modulated>
struct RotateGeneral {
    const Target* t;
    uint32_t k[3]; // colour channels + 1

    uint32_t operator()(uint32_t d, const Sample& smp) const
    {
        const uint32_t inv = 256 - smp.t;
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            uint32_t part;
            if (!Modulated)
                part = smp.s[c] >> t->drop16[c];
            else if (c < 2)
                part = (smp.s[c] * k[c]) >> t->drop24[c];
            else
                part = ((smp.s[c] >> 8) * k[c]) >> t->drop16[c];
            out |= (part << t->shift[c]) + ((((d & t->mask[c]) * inv) >> 8) & t->mask[c]);
        }
        return out;
    }
};

// Additive mode through the masks and the display's saturation tables.
struct RotateAdditive {
    const Target* t;
    uint32_t f[3]; // colour channel x colour alpha / 255 (255 for white)

    uint32_t operator()(uint32_t d, const Sample& smp) const
    {
        const uint32_t added[3] = {
            ((smp.s[0] >> t->drop16[0]) * f[0]) >> 8,
            (smp.s[1] * f[1]) >> t->drop24[1],
            (smp.s[2] * f[2]) >> t->drop24[2],
        };
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c)
            out |= uint32_t(t->sat[c][((d & t->mask[c]) >> t->shift[c]) + added[c]]) << t->shift[c];
        return out;
    }
};

template <typename Pixel>
uint8_t* RowStart(const Target& t, const RotateSampling::Setup& r, const RotateSampling::Row& row)
{
    return t.Row(row.y) + (static_cast<ptrdiff_t>(r.x0) + row.start) * ptrdiff_t(sizeof(Pixel));
}

// Every pixel of the row's span is written, whatever its coverage: with
// T = 0 the arithmetic gives the old value back.
template <typename Pixel, bool Modulated, typename Src, typename Composite>
void RotateRow(const Target& t, const Src& src, const RotateSampling::Setup& r, const RotateSampling::Row& row,
               uint32_t colorAlpha, const Composite& composite)
{
    uint8_t* out = RowStart<Pixel>(t, r, row);
    RotateSampling::SampleRow<Modulated>(src, r, row, colorAlpha, [&](const Sample& smp) {
        Store<Pixel>(out, composite(Load<Pixel>(out), smp));
        out += sizeof(Pixel);
    });
}

template <typename Pixel, bool Modulated, typename Src, typename Composite>
void RotateRows(const Target& t, const Src& src, const RotateSampling::Setup& r, uint32_t colorAlpha,
                const Composite& composite)
{
    RotateSampling::Row row;
    for (int k = 0; k < r.rows; ++k)
        if (RotateSampling::RowSpan(r, k, t.width, t.height, row))
            RotateRow<Pixel, Modulated>(t, src, r, row, colorAlpha, composite);
}

// RotatePacked888 from kept samples, two channels at a time: each channel is
// S / 256 + old x (256 - T) / 256, which never passes 255 (S / 256 is at most
// T x 255 / 256), so the channels do not carry into each other.
inline void ReplayPacked888(uint8_t* out, const uint32_t* samples, int64_t count)
{
    for (int64_t n = 0; n < count; ++n, out += 4) {
        const uint32_t p = samples[n];
        const uint32_t inv = 256 - (p >> 24);
        const uint32_t d = Load<uint32_t>(out);
        const uint32_t redBlue = (((d & 0xFF00FFu) * inv) >> 8) & 0xFF00FFu;
        const uint32_t green = (((d & 0xFF00u) * inv) >> 8) & 0xFF00u;
        Store<uint32_t>(out, (p & 0xFFFFFFu) + redBlue + green);
    }
}

// Blends the count pixels from out with kept samples (KeptSamples::Pack).
template <typename Pixel, typename Composite>
void ReplayRow(uint8_t* out, const uint32_t* samples, int64_t count, const Composite& composite)
{
    if constexpr (std::is_same_v<Composite, RotatePacked888>) {
        ReplayPacked888(out, samples, count);
    } else {
        for (int64_t n = 0; n < count; ++n, out += sizeof(Pixel))
            Store<Pixel>(out, composite(Load<Pixel>(out), RotateSampling::KeptSamples::Unpack(samples[n])));
    }
}

// A blit neither turned nor scaled, from an image whose samples at a whole
// pixel were made ahead: each row at a whole pixel reads them, a row between
// pixels samples as ever.
template <typename Pixel, typename Src, typename Composite>
void RotateRowsFromTexels(const Target& t, const Src& src, const RotateSampling::Setup& r,
                          const RotateSampling::KeptSamples& kept, const Composite& composite)
{
    RotateSampling::Row row;
    for (int k = 0; k < r.rows; ++k) {
        if (!RotateSampling::RowSpan(r, k, t.width, t.height, row))
            continue;
        uint32_t w[4];
        RotateSampling::BilinearWeights(row.u, row.v, w);
        const size_t at = RotateSampling::TexelAt(r, row.u, row.v);
        const int64_t count = row.end - row.start + 1;
        if (RotateSampling::OneTexelWeights(w) && w[0] == kept.texelWeight &&
            at + static_cast<size_t>(count) <= kept.texels.size())
            ReplayRow<Pixel>(RowStart<Pixel>(t, r, row), kept.texels.data() + at, count, composite);
        else
            RotateRow<Pixel, false>(t, src, r, row, 0, composite);
    }
}

// RotateRows of a plain blend (normal mode, white) that may keep its samples:
// the first time a blit is met it is only remembered; met again at once (the
// same setup onto a destination of the same size, the source unchanged) its
// samples are kept as it draws; from then on they are read back, not made.
// A source whose whole-pixel samples were made ahead reads those from the
// first draw. The blend gets the very same T and S >> 8 either way.
template <typename Pixel, typename Src, typename Composite>
void RotateRowsKept(const Target& t, const Src& src, const RotateSampling::Setup& r,
                    RotateSampling::KeptSamples* kept, const Composite& composite)
{
    using RotateSampling::KeptSamples;
    if (kept == nullptr) {
        RotateRows<Pixel, false>(t, src, r, 0, composite);
        return;
    }
    if (!kept->texels.empty() && r.dU == 65536 && r.dV == 0) {
        RotateRowsFromTexels<Pixel>(t, src, r, *kept, composite);
        return;
    }
    if (!kept->Of(r, t.width, t.height)) {
        kept->Meet(r, t.width, t.height);
        RotateRows<Pixel, false>(t, src, r, 0, composite);
        return;
    }
    RotateSampling::Row row;
    if (kept->full) {
        const uint32_t* next = kept->packed.data();
        const uint32_t* end = next + kept->packed.size();
        for (int k = 0; k < r.rows; ++k) {
            if (!RotateSampling::RowSpan(r, k, t.width, t.height, row))
                continue;
            const int64_t count = row.end - row.start + 1;
            if (end - next < count)
                return; // cannot be: the same blit has the same rows
            ReplayRow<Pixel>(RowStart<Pixel>(t, r, row), next, count, composite);
            next += count;
        }
        return;
    }
    kept->packed.clear();
    for (int k = 0; k < r.rows; ++k) {
        if (!RotateSampling::RowSpan(r, k, t.width, t.height, row))
            continue;
        uint8_t* out = RowStart<Pixel>(t, r, row);
        RotateSampling::SampleRow<false>(src, r, row, 0, [&](const Sample& smp) {
            kept->packed.push_back(KeptSamples::Pack(smp));
            Store<Pixel>(out, composite(Load<Pixel>(out), smp));
            out += sizeof(Pixel);
        });
    }
    kept->full = true;
}

template <typename Pixel, typename Src>
void RotateOnto(const Target& t, const Src& src, const RotateSampling::Setup& r, const Color& color, bool additive,
                RotateSampling::KeptSamples* kept)
{
    const bool white = color == Color::White;
    if (additive) {
        if (!t.TablesFit())
            return;
        const uint32_t a = static_cast<uint32_t>(color.mAlpha);
        RotateAdditive comp{&t, {255, 255, 255}};
        if (!white) {
            comp.f[0] = static_cast<uint32_t>(color.mRed) * a / 255;
            comp.f[1] = static_cast<uint32_t>(color.mGreen) * a / 255;
            comp.f[2] = static_cast<uint32_t>(color.mBlue) * a / 255;
        }
        RotateRows<Pixel, false>(t, src, r, 0, comp);
        return;
    }
    if (!white) {
        const RotateGeneral<true> comp{&t,
                                       {static_cast<uint32_t>(color.mRed) + 1, static_cast<uint32_t>(color.mGreen) + 1,
                                        static_cast<uint32_t>(color.mBlue) + 1}};
        RotateRows<Pixel, true>(t, src, r, static_cast<uint32_t>(color.mAlpha), comp);
        return;
    }
    if (gDisplayRGBOrder) {
        if constexpr (sizeof(Pixel) == 4) {
            RotateRowsKept<Pixel>(t, src, r, kept, RotatePacked888{});
            return;
        } else {
            if (t.mask[1] == 0x7E0) {
                RotateRowsKept<Pixel>(t, src, r, kept, RotatePacked565{});
                return;
            }
            if (t.mask[1] == 0x3E0) {
                RotateRowsKept<Pixel>(t, src, r, kept, RotatePacked555{});
                return;
            }
        }
    }
    // The general blend reads S >> (16 - bits): no more than the kept
    // samples hold for channels of at most 8 bits.
    const bool keepable = t.bits[0] <= 8 && t.bits[1] <= 8 && t.bits[2] <= 8;
    RotateRowsKept<Pixel>(t, src, r, keepable ? kept : nullptr, RotateGeneral<false>{&t, {}});
}

// --- Nearest-pixel stretches -----------------------------------------------------

// The source's native values: colour premultiplied in the display's format
// and alpha in the top byte.
struct NormalWhite {
    const Target* t;
    uint32_t operator()(uint32_t d, uint32_t v) const
    {
        const uint32_t a = v >> 24;
        if (a == 0)
            return d;
        uint32_t out = v;
        for (int c = 0; c < 3; ++c)
            out += (((d & t->mask[c]) * (256 - a)) >> 8) & t->mask[c];
        return out;
    }
};

struct NormalTinted {
    const Target* t;
    uint32_t f[3]; // colour channel x colour alpha / 255
    uint32_t alpha;
    uint32_t operator()(uint32_t d, uint32_t v) const
    {
        const uint32_t k = (v >> 24) * alpha / 255;
        if (k == 0)
            return d;
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const uint64_t m = t->mask[c];
            out += static_cast<uint32_t>((((d & m) * (256 - k) + (v & m) * f[c]) >> 8) & m);
        }
        return out;
    }
};

struct AdditiveWhite {
    const Target* t;
    uint32_t operator()(uint32_t d, uint32_t v) const
    {
        if (v == 0)
            return d;
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c)
            out |= uint32_t(t->sat[c][((d & t->mask[c]) + (v & t->mask[c])) >> t->shift[c]]) << t->shift[c];
        return out;
    }
};

struct AdditiveTinted {
    const Target* t;
    uint32_t f[3];
    uint32_t operator()(uint32_t d, uint32_t v) const
    {
        if (v == 0)
            return d;
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t old = (d & t->mask[c]) >> t->shift[c];
            const uint32_t add = (((v & t->mask[c]) >> t->shift[c]) * f[c]) / 256;
            out |= uint32_t(t->sat[c][old + add]) << t->shift[c];
        }
        return out;
    }
};

// Source positions step in 16.16 fixed point from the source area's corner;
// destination pixels outside the locked surface are stepped over, not drawn.
struct NearestSteps {
    int64_t x0, dx, y0, dy;
    int srcWidth, srcHeight;
};

// The columns n = first ... last - 1 of the destination rectangle that lie
// on the surface (none when first >= last); mirrored, column n is drawn at
// the rectangle's right edge minus n.
struct ColumnRange {
    int64_t first, last;
};

ColumnRange OnSurfaceColumns(const Target& t, const Rect& d, bool mirror)
{
    if (mirror)
        return {std::max<int64_t>(0, int64_t(d.mX) + d.mWidth - t.width),
                std::min<int64_t>(d.mWidth, int64_t(d.mX) + d.mWidth)};
    return {std::max<int64_t>(0, -int64_t(d.mX)), std::min<int64_t>(d.mWidth, int64_t(t.width) - d.mX)};
}

// Each row of the destination box that lies on the target, top to bottom:
// visit(row on the target, index of the first texel of the source row it
// samples).
template <typename Visit>
void ForEachStretchedRow(const Target& t, const NearestSteps& s, const Rect& d, const Visit& visit)
{
    const int64_t maxRow = s.srcHeight - 1;
    int64_t y = s.y0;
    for (int r = 0; r < d.mHeight; ++r, y += s.dy) {
        const int64_t destY = int64_t(d.mY) + r;
        if (destY < 0 || destY >= t.height)
            continue;
        visit(t.Row(int(destY)), static_cast<size_t>(std::clamp<int64_t>(y >> 16, 0, maxRow)) * size_t(s.srcWidth));
    }
}

template <typename Pixel, typename Src, typename Composite>
void StretchRows(const Target& t, const Src& src, const NearestSteps& s, const Rect& d, bool mirror,
                 const Composite& composite)
{
    // Plain copies: the row visitor below captures them.
    const ColumnRange columns = OnSurfaceColumns(t, d, mirror);
    const int64_t first = columns.first, last = columns.last;
    if (first >= last)
        return;
    const ptrdiff_t step = mirror ? -ptrdiff_t(sizeof(Pixel)) : ptrdiff_t(sizeof(Pixel));
    const int64_t firstColumn = mirror ? int64_t(d.mX) + d.mWidth - 1 - first : int64_t(d.mX) + first;
    const int64_t maxColumn = s.srcWidth - 1;
    ForEachStretchedRow(t, s, d, [&](uint8_t* row, size_t srcRow) {
        uint8_t* out = row + firstColumn * ptrdiff_t(sizeof(Pixel));
        int64_t x = s.x0 + first * s.dx;
        for (int64_t n = first; n < last; ++n, x += s.dx, out += step) {
            const uint32_t v = src[srcRow + static_cast<size_t>(std::clamp<int64_t>(x >> 16, 0, maxColumn))];
            Store<Pixel>(out, composite(Load<Pixel>(out), v));
        }
    });
}

// The stretch onto the screen's own form (8-bit channels at 16, 8 and 0),
// left to right: each row's texels are gathered into a run and blended by a
// row kernel, eight pixels at a time, as the composites above blend them one
// by one. The particles of the board's bursts are drawn this way, many at
// once.
template <typename Src, typename RowKernel>
void StretchGathered888(const Target& t, const Src& src, const NearestSteps& s, const Rect& d,
                        const RowKernel& blendRow)
{
    const ColumnRange onSurface = OnSurfaceColumns(t, d, false);
    const int64_t first = onSurface.first, last = onSurface.last;
    if (first >= last)
        return;
    // The source columns are the same on every row.
    thread_local std::vector<uint32_t> columns, run;
    columns.resize(size_t(last - first));
    run.resize(columns.size());
    const int64_t maxColumn = s.srcWidth - 1;
    int64_t x = s.x0 + first * s.dx;
    for (uint32_t& column : columns) {
        column = static_cast<uint32_t>(std::clamp<int64_t>(x >> 16, 0, maxColumn));
        x += s.dx;
    }
    ForEachStretchedRow(t, s, d, [&](uint8_t* row, size_t srcRow) {
        for (size_t k = 0; k < columns.size(); ++k)
            run[k] = src[srcRow + columns[k]];
        auto* out = reinterpret_cast<uint32_t*>(row + (int64_t(d.mX) + first) * 4);
        blendRow(out, run.data(), int(run.size()));
    });
}

template <typename Pixel, typename Src>
void StretchOnto(const Target& t, const Src& src, const NearestSteps& s, const Rect& d, bool mirror,
                 const Color& color, int drawMode)
{
    const bool white = color == Color::White;
    const uint32_t a = static_cast<uint32_t>(color.mAlpha);
    const uint32_t f[3] = {static_cast<uint32_t>(color.mRed) * a / 255, static_cast<uint32_t>(color.mGreen) * a / 255,
                           static_cast<uint32_t>(color.mBlue) * a / 255};
    // The screen's own form: 8-bit channels in 32-bit pixels, whose
    // saturation tables (8 bits a channel) are min(sum, 255).
    const bool rows888 = sizeof(Pixel) == 4 && !mirror && t.mask[0] == 0xFF0000u && t.mask[1] == 0xFF00u &&
                         t.mask[2] == 0xFFu && a <= 255 && f[0] <= 255 && f[1] <= 255 && f[2] <= 255;
    if (drawMode == DRAWMODE_NORMAL) {
        if (white && rows888)
            StretchGathered888(t, src, s, d, [](uint32_t* out, const uint32_t* run, int n) {
                BlitKernels::OverNativeWhite32(out, run, n);
            });
        else if (white)
            StretchRows<Pixel>(t, src, s, d, mirror, NormalWhite{&t});
        else if (rows888)
            StretchGathered888(t, src, s, d, [&f, a](uint32_t* out, const uint32_t* run, int n) {
                BlitKernels::OverNativeTint32(out, run, n, f, a);
            });
        else
            StretchRows<Pixel>(t, src, s, d, mirror, NormalTinted{&t, {f[0], f[1], f[2]}, a});
        return;
    }
    if (!t.TablesFit())
        return;
    const bool adds888 = rows888 && t.shift[0] == 16 && t.shift[1] == 8 && t.shift[2] == 0 && t.bits[0] == 8 &&
                         t.bits[1] == 8 && t.bits[2] == 8;
    if (white && adds888)
        StretchGathered888(t, src, s, d, [](uint32_t* out, const uint32_t* run, int n) {
            BlitKernels::AddWhiteKeepBlank32(out, run, n);
        });
    else if (white)
        StretchRows<Pixel>(t, src, s, d, mirror, AdditiveWhite{&t});
    else if (adds888)
        StretchGathered888(t, src, s, d, [&f](uint32_t* out, const uint32_t* run, int n) {
            BlitKernels::AddTintKeepBlank32(out, run, n, f);
        });
    else
        StretchRows<Pixel>(t, src, s, d, mirror, AdditiveTinted{&t, {f[0], f[1], f[2]}});
}

int TruncToInt(double v)
{
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(v), lo, hi));
}

// The stretch by the display hardware; false when the destination has no
// surface to blit into.
bool HardwareStretch(DDImage& dest, DDImage& source, DDSurface* from, const Rect& d, const FRect& f)
{
    DDSurface* target = dest.GetSurface();
    if (target == nullptr)
        return false;
    if (dest.mLockCount > 0)
        target->Unlock();
    DDBltFx fx;
    const DDRect dst{d.mX, d.mY, d.mX + d.mWidth, d.mY + d.mHeight};
    const DDRect src{TruncToInt(f.mX), TruncToInt(f.mY), TruncToInt(f.mX + f.mWidth), TruncToInt(f.mY + f.mHeight)};
    target->Blt(&dst, from, &src, ddblt::kWait | (source.mHasTrans ? ddblt::kKeySource : 0), &fx);
    if (dest.mLockCount > 0 && target->Lock(&dest.mLockedDesc, ddlock::kWait) != DD_OK)
        return false;
    return true;
}

} // namespace

namespace {
bool gKeepRotatedSamples = true;
} // namespace

bool SurfaceXform::KeepRotatedSamples()
{
    return gKeepRotatedSamples;
}

void SurfaceXform::SetKeepRotatedSamples(bool keep)
{
    gKeepRotatedSamples = keep;
}

bool DDImage::ClipStretchRectsMirrored(const Rect& srcRect, const Rect& clipRect, const Rect& destRect,
                                       FRect& srcOut, Rect& destOut)
{
    // An empty destination shows nothing (and would divide by zero).
    if (destRect.mWidth <= 0 || destRect.mHeight <= 0)
        return false;
    destOut = destRect.Intersection(clipRect);
    const double kx = static_cast<double>(srcRect.mWidth) / destRect.mWidth;
    const double ky = static_cast<double>(srcRect.mHeight) / destRect.mHeight;
    // The source's left edge belongs to the destination's right edge.
    srcOut.mX = srcRect.mX + (double(destRect.mX) + destRect.mWidth - destOut.mWidth - destOut.mX) * kx;
    srcOut.mY = srcRect.mY + (double(destOut.mY) - destRect.mY) * ky;
    srcOut.mWidth = srcRect.mWidth + (double(destOut.mWidth) - destRect.mWidth) * kx;
    srcOut.mHeight = srcRect.mHeight + (double(destOut.mHeight) - destRect.mHeight) * ky;
    return srcOut.mWidth > 0 && srcOut.mHeight > 0;
}

bool SurfaceXform::SourceReadable(Image* image)
{
    return dynamic_cast<MemoryImage*>(image) == nullptr || ReadableSource(image) != nullptr;
}

void SurfaceXform::SurfaceIsMaster(DDImage& dest)
{
    if (dest.mSurface != nullptr)
        dest.DeleteNonSurfaceData();
}

void SurfaceXform::BlitRotated(DDImage& dest, Image* image, float x, float y, const Rect& srcRect,
                               const Rect& clipRect, const Color& color, int drawMode, double angle, float centerX,
                               float centerY)
{
    FRect box;
    // Never beyond the image, whatever the clip says.
    if (!dest.GetRotatedBounds(x, y, srcRect, clipRect.Intersection(Rect(0, 0, dest.mWidth, dest.mHeight)), angle,
                               box, centerX, centerY))
        return;
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr) {
        SurfaceIsMaster(dest);
        return;
    }
    source->CommitBits();
    if (ReadableSource(source) == nullptr ||
        !RotateSampling::SourceRectInside(srcRect, source->mWidth, source->mHeight))
        return;
    if (!dest.LockSurface())
        return;
    const Target t = TargetOf(dest);
    if (t.base != nullptr && (t.bitCount == 16 || t.bitCount == 32)) {
        const RotateSampling::Setup r =
            RotateSampling::MakeSetup(box, x, y, srcRect, source->mWidth, angle, centerX, centerY);
        const bool additive = drawMode != DRAWMODE_NORMAL;
        // A plain memory image keeps the samples of a blit repeated at one
        // place; a display image's pixels may change on its surface, unseen.
        RotateSampling::KeptSamples* kept = !additive && color == Color::White && KeepRotatedSamples() &&
                                                    dynamic_cast<DDImage*>(source) == nullptr
                                                ? &source->KeptSamples()
                                                : nullptr;
        BlitSources::WithSource(source, [&](const auto& src) {
            if (t.bitCount == 16)
                RotateOnto<uint16_t>(t, src, r, color, additive, kept);
            else
                RotateOnto<uint32_t>(t, src, r, color, additive, kept);
        });
    }
    dest.UnlockSurface();
    SurfaceIsMaster(dest);
}

void SurfaceXform::FastStretch(DDImage& dest, Image* image, const Rect& destRect, const FRect& srcRect,
                               const Color& color, int drawMode)
{
    DDImage* source = dynamic_cast<DDImage*>(image);
    if (source != nullptr && color == Color::White && drawMode == DRAWMODE_NORMAL && !source->mHasAlpha) {
        if (DDSurface* from = source->GetSurface()) {
            if (HardwareStretch(dest, *source, from, destRect, srcRect))
                SurfaceIsMaster(dest);
            return;
        }
    }
    NearestStretch(dest, image, destRect, srcRect, color, drawMode, false);
}

void SurfaceXform::NearestStretch(DDImage& dest, Image* image, const Rect& destRect, const FRect& srcRect,
                                  const Color& color, int drawMode, bool mirror)
{
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr) {
        SurfaceIsMaster(dest);
        return;
    }
    source->CommitBits();
    if (source->mWidth <= 0 || source->mHeight <= 0 || destRect.mWidth <= 0 || destRect.mHeight <= 0)
        return;
    // The native values are all that is read: a source kept only in them
    // (purged) is not expanded, and only one without them must be readable.
    if (source->mNativeAlpha == nullptr && ReadableSource(source) == nullptr)
        return;
    const uint32_t* native = source->GetNativeAlphaData(dest.mDisplay);
    if (native == nullptr)
        return;
    if (!dest.LockSurface())
        return;
    const Target t = TargetOf(dest);
    if (t.base != nullptr && (t.bitCount == 16 || t.bitCount == 32)) {
        NearestSteps s;
        s.x0 = static_cast<int64_t>(srcRect.mX * 65536);
        s.dx = static_cast<int64_t>(srcRect.mWidth * 65536 / destRect.mWidth);
        s.y0 = static_cast<int64_t>(srcRect.mY * 65536);
        s.dy = static_cast<int64_t>(srcRect.mHeight * 65536 / destRect.mHeight);
        s.srcWidth = source->mWidth;
        s.srcHeight = source->mHeight;
        auto draw = [&](const auto& src) {
            if (t.bitCount == 16)
                StretchOnto<uint16_t>(t, src, s, destRect, mirror, color, drawMode);
            else
                StretchOnto<uint32_t>(t, src, s, destRect, mirror, color, drawMode);
        };
        if (BlitSources::HasPaletteForm(source))
            draw(BlitSources::Palette{source->mPaletteIndices, native});
        else
            draw(BlitSources::Bits{native});
    }
    dest.UnlockSurface();
    SurfaceIsMaster(dest);
}

void SurfaceXform::FilteredStretch(DDImage& dest, Image* image, const Rect& destRect, const FRect& srcRect,
                                   const Color& color, int drawMode)
{
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (source != nullptr && ReadableSource(source) == nullptr)
        return;
    MemoryImage temp(dest.mApp);
    temp.Create(destRect.mWidth, destRect.mHeight);
    temp.SlowStretchBlit(image, Rect(0, 0, destRect.mWidth, destRect.mHeight), srcRect, color, drawMode);
    // The resampler blends into the transparent image, which leaves each
    // colour multiplied by its alpha; the blit below applies the alpha, so
    // the colours are brought back to straight form first. Rounding up makes
    // the blit's own premultiplication give exactly the filtered value.
    uint32_t* bits = temp.GetBits();
    const size_t count = static_cast<size_t>(destRect.mWidth) * static_cast<size_t>(destRect.mHeight);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = bits[i];
        const uint32_t a = p >> 24;
        uint32_t out = p & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            out |= std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 256 + a) / (a + 1)) << shift;
        bits[i] = out;
    }
    temp.BitsChanged();
    dest.Blit(&temp, destRect.mX, destRect.mY, Rect(0, 0, destRect.mWidth, destRect.mHeight), color, drawMode);
    SurfaceIsMaster(dest);
}

} // namespace Korvo
