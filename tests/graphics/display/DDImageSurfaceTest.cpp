// Drawing straight onto surface images: fills, lines, anti-aliased lines, the
// coverage fill and the normal, colourised, additive, mirrored, copied,
// volatile and hardware blits, on X8R8G8B8, R5G6B5 and X1R5G5B5 surfaces,
// through Graphics so that the dispatch chooses the surface routines.
//
// The expected values come from a small reference below that works on
// channel values (not on packed or spread words) with each routine's own
// rounding, plus a few values worked out by hand.
#include "DisplayTestSupport.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

// Apart from the helpers of the other test files built beside this one.
namespace ddimagesurfacetest {

using namespace Korvo;
using namespace displaytest;

namespace {

// --- Reference ------------------------------------------------------------------

struct Format {
    // Doubles as the suffix of each instantiated test's name, so it has to stay unique and made of
    // letters and digits.
    const char* name;
    int bits;     // 16 or 32
    bool is555;   // the stand-in's 16-bit layout
    // The three arrays are indexed red, green, blue. The helpers below rely on this when they
    // compute 16 - 8 * c to find channel c in an ARGB word.
    uint32_t mask[3];
    int shift[3];
    int width[3]; // bits per channel

    // The channel's largest value: 31 for 5 bits, 63 for 6 and 255 for 8. The mixing formulas
    // scale 0..255 colours by it, and the additive ones clamp to it.
    uint32_t Max(int c) const { return (1u << width[c]) - 1; }
    uint32_t Get(uint32_t v, int c) const { return (v & mask[c]) >> shift[c]; }
    // Nothing is masked here, so a channel value above Max(c) would run into the neighbouring
    // channel. Formulas that can exceed it, such as the additive ones, clamp before they get here.
    uint32_t Pack(const uint32_t ch[3]) const
    {
        return (ch[0] << shift[0]) | (ch[1] << shift[1]) | (ch[2] << shift[2]);
    }
    // The surface value of an opaque ARGB colour: the top bits of each channel.
    uint32_t FromArgb(uint32_t p) const
    {
        // Alpha is ignored and the channels are cut without rounding. On R5G6B5 a red of 200
        // becomes 200 >> 3 = 25.
        uint32_t ch[3];
        for (int c = 0; c < 3; ++c)
            ch[c] = ((p >> (16 - 8 * c)) & 0xFF) >> (8 - width[c]);
        return Pack(ch);
    }
    // A source pixel's native channel: premultiplied by (alpha + 1) / 256,
    // then cut to the channel's bits.
    uint32_t NativeChannel(uint32_t p, int c) const
    {
        // Multiplying by a + 1 makes alpha 255 leave the value as it is and makes alpha 0 give 0
        // whatever the colour bits hold. In between, a value of 200 at alpha 127 gives 200 * 128
        // >> 8 = 100, which a 5-bit channel stores as 100 >> 3 = 12.
        const uint32_t a = p >> 24;
        return ((((p >> (16 - 8 * c)) & 0xFF) * (a + 1)) >> 8) >> (8 - width[c]);
    }
    uint32_t Native(uint32_t p) const
    {
        uint32_t ch[3];
        for (int c = 0; c < 3; ++c)
            ch[c] = NativeChannel(p, c);
        // In 32-bit form the source alpha stays in the top byte. Compare looks at whole words, so
        // this byte is part of the expected result for blits that store the native word.
        return Pack(ch) | (bits == 32 ? p & 0xFF000000u : 0u);
    }
};

const Format kX888{"X8R8G8B8", 32, false, {0xFF0000, 0xFF00, 0xFF}, {16, 8, 0}, {8, 8, 8}};
const Format k565{"R5G6B5", 16, false, {0xF800, 0x7E0, 0x1F}, {11, 5, 0}, {5, 6, 5}};
// The masks leave the top bit out, so Pack never sets it and full white is 0x7FFF rather than
// 0xFFFF.
const Format k555{"X1R5G5B5", 16, true, {0x7C00, 0x3E0, 0x1F}, {10, 5, 0}, {5, 5, 5}};

// Uses the same channel order as Format's arrays. The conversion to unsigned keeps the products in
// the formulas below in unsigned arithmetic, so a negative channel would wrap. The references are
// therefore fed colours within 0..255.
uint32_t Ch(const Color& color, int c)
{
    return uint32_t(c == 0 ? color.mRed : c == 1 ? color.mGreen : color.mBlue);
}

// Builds a surface value by asking fn for each channel in turn and packing the answers. Bits
// outside the three masks come out as 0, so a formula that must leave the old word wholly
// untouched returns d itself instead of going through here.
template <typename PerChannel>
uint32_t EachChannel(const Format& f, PerChannel&& fn)
{
    uint32_t ch[3];
    for (int c = 0; c < 3; ++c)
        ch[c] = fn(c);
    return f.Pack(ch);
}

uint32_t RefFill(const Format& f, uint32_t d, const Color& color)
{
    // The two depths round differently. For 15 at alpha 128 the product is 1920: adding 128 gives
    // 2048 >> 8 = 8 on 16-bit surfaces, while adding 127 gives 2047 >> 8 = 7 on 32-bit ones.
    // Scaled to the channel, that is 9 * 31 >> 8 = 1 for five bits and 8 * 255 >> 8 = 7 for eight.
    const uint32_t A = uint32_t(color.mAlpha);
    const bool is16 = f.bits == 16;
    return EachChannel(f, [&](int c) {
        const uint32_t M = f.Max(c), k = Ch(color, c), dc = f.Get(d, c);
        // An opaque fill ignores the old pixel. Full white reaches 256 * 31 >> 8 = 31 on a 5-bit
        // channel, but 255 * 255 >> 8 = 254 on an 8-bit one, because the 32-bit form lacks the +
        // 1.
        if (A == 255)
            return ((is16 ? k + 1 : k) * M) >> 8;
        const uint32_t colour = ((((A * k + (is16 ? 128 : 127)) >> 8) + 1) * M) >> 8;
        const uint32_t dest = (dc * (256 - A) + (is16 ? M : 0)) >> 8;
        return colour + dest;
    });
}

uint32_t RefAdd(const Format& f, uint32_t d, const Color& color)
{
    return EachChannel(f, [&](int c) {
        // The colour is scaled by alpha and then cut to the channel's width before it is added.
        // Green 200 at alpha 100 is 20000 / 255 = 78, which adds 19 to a 6-bit channel and 9 to a
        // 5-bit one. The sum stops at Max(c) so that it cannot carry into the next channel.
        const uint32_t add = (Ch(color, c) * uint32_t(color.mAlpha) / 255) >> (8 - f.width[c]);
        return std::min(add + f.Get(d, c), f.Max(c));
    });
}

uint32_t RefLine(const Format& f, uint32_t d, const Color& color)
{
    // Lines work at half-unit precision: values are doubled, M is added and the shift is 9 instead
    // of 8. White on a 5-bit channel gives (2 * 255 * 31 + 31) >> 9 = 30, so a white line comes
    // out one step darker than a white fill. With partial alpha the colour and the old pixel are
    // rounded separately and then summed.
    const uint32_t A = uint32_t(color.mAlpha);
    return EachChannel(f, [&](int c) {
        const uint32_t M = f.Max(c);
        const uint32_t k = A == 255 ? Ch(color, c) : (A * Ch(color, c) + 128) >> 8;
        const uint32_t colour = (2 * k * M + M) >> 9;
        return A == 255 ? colour : colour + ((2 * f.Get(d, c) * (256 - A) + M) >> 9);
    });
}

// The anti-aliased line's mix with weight w.
uint32_t RefAA(const Format& f, uint32_t d, const Color& color, uint32_t weight)
{
    const uint32_t A = uint32_t(color.mAlpha);
    // The colour's alpha scales the weight, except that an opaque colour uses the weight
    // unchanged.
    const uint32_t w = A == 255 ? weight : ((A + 1) * weight) >> 8;
    return EachChannel(f, [&](int c) {
        const uint32_t term = Ch(color, c) * f.Max(c) >> 8, dc = f.Get(d, c);
        // The 32-bit form mixes in one step with 8-bit weights. The 16-bit form drops the weights
        // to five bits and rounds each term down by itself. White at weight 255 on a 5-bit channel
        // has term 30, giving 30 * 31 >> 5 = 29, and the old pixel's share is (256 - 255) >> 3 =
        // 0.
        if (f.bits == 32)
            return (term * w + dc * (256 - w)) >> 8;
        return ((term * (w >> 3)) >> 5) + ((dc * ((256 - w) >> 3)) >> 5);
    });
}

uint32_t RefCover(const Format& f, uint32_t d, const Color& color, uint32_t coverage)
{
    // Full coverage gives exactly the colour's alpha. Coverage 0 gives alpha >> 8 = 0, so the old
    // pixel keeps the weight 256 and stays unchanged. Coverage 127 at alpha 180 gives 128 * 180 >>
    // 8 = 90. Unlike the anti-aliased line, both depths share this formula.
    const uint32_t a = ((coverage + 1) * uint32_t(color.mAlpha)) >> 8;
    return EachChannel(f, [&](int c) {
        const uint32_t term = Ch(color, c) * f.Max(c) >> 8;
        return (term * a + f.Get(d, c) * (256 - a)) >> 8;
    });
}

// The normal blit of source pixel p over d with the colour.
uint32_t RefBlit(const Format& f, uint32_t d, uint32_t p, const Color& color)
{
    // A transparent pixel returns d itself, whatever colour bits it carries, so not even bits
    // outside the channel masks change.
    const uint32_t a = p >> 24;
    if (a == 0)
        return d;
    const bool is16 = f.bits == 16;
    const uint32_t A = uint32_t(color.mAlpha);
    // White leaves the source colour alone. Opaque pixels are stored as their native word; partial
    // ones add the premultiplied source to the faded old value, with the old pixel's weight cut to
    // five bits on 16-bit surfaces. On 32-bit surfaces the source alpha is stored in the top byte
    // as well.
    if (color == Color::White) {
        if (a == 255)
            return f.Native(p);
        const uint32_t v = EachChannel(f, [&](int c) {
            const uint32_t dc = f.Get(d, c);
            return f.NativeChannel(p, c) + (is16 ? (dc * ((256 - a) >> 3)) >> 5 : (dc * (256 - a)) >> 8);
        });
        return v | (is16 ? 0u : a << 24);
    }
    // Another colour is first reduced to three factors that already include its alpha. Color(200,
    // 200, 200, 128) becomes 100 in each channel, which is what makes it take the grey road.
    uint32_t k[3];
    for (int c = 0; c < 3; ++c)
        k[c] = Ch(color, c) * A / 255;
    const bool grey = k[0] == k[1] && k[1] == k[2];
    const bool opaque = a == 255 && A == 255;
    // The old pixel's weight comes from both alphas together: source alpha 128 with colour alpha
    // 128 gives 256 - 16384 / 255 = 192.
    const uint32_t w = 256 - a * A / 255;
    return EachChannel(f, [&](int c) {
        const uint32_t n = f.NativeChannel(p, c), dc = f.Get(d, c);
        // Grey on a 16-bit surface uses five-bit factors and one shift for the whole sum, while
        // the general form keeps eight-bit factors. In both, the two products are added before the
        // shift, unlike the white form, which cuts the old pixel's share first.
        if (grey && is16)
            return opaque ? (n * (k[0] >> 3)) >> 5 : (n * (k[0] >> 3) + dc * (w >> 3)) >> 5;
        return opaque ? (n * k[c]) >> 8 : (dc * w + n * k[c]) >> 8;
    });
}

uint32_t RefAddBlit(const Format& f, uint32_t d, uint32_t p, const Color& color)
{
    // Testing the native value, not the alpha, also skips pixels so dark or so faint that the
    // channel cut leaves nothing. Returning d keeps any bits outside the channel masks, which
    // packing the channels again would drop.
    if ((f.Native(p) & 0xFFFFFFu) == 0)
        return d;
    const bool white = color == Color::White;
    return EachChannel(f, [&](int c) {
        const uint32_t n = f.NativeChannel(p, c);
        // The divisions run from left to right, each cutting down. Red 200 at alpha 180 is 36000 /
        // 255 = 141, and a native value of 20 then adds 141 * 20 / 256 = 11.
        const uint32_t add = white ? n : Ch(color, c) * uint32_t(color.mAlpha) / 255 * n / 256;
        return std::min(f.Get(d, c) + add, f.Max(c));
    });
}

// The volatile road with the RGB-order flag: each channel moves from the old
// value toward the colour by alpha / 32 (16-bit) or alpha / 256 (32-bit),
// rounding down.
uint32_t RefVolatile(const Format& f, uint32_t d, uint32_t p)
{
    // Signed arithmetic is needed because the colour may lie below the old value. The shift then
    // rounds toward minus infinity: from 31 toward 0 at factor 31 the step is -961 >> 5 = -31,
    // which reaches 0, where truncation would stop at 1.
    const int64_t a = int64_t(p >> 24);
    return EachChannel(f, [&](int c) {
        const int64_t dc = f.Get(d, c);
        // The straight source channel, not the premultiplied one: here the alpha is applied once,
        // as the factor of the move toward the colour.
        const int64_t s = int64_t((p >> (16 - 8 * c)) & 0xFF) >> (8 - f.width[c]);
        return uint32_t(f.bits == 16 ? dc + (((s - dc) * (a >> 3)) >> 5) : dc + (((s - dc) * a) >> 8));
    });
}

// The volatile road without the flag, in the masked form.
uint32_t RefVolatileMasked(const Format& f, uint32_t d, uint32_t p)
{
    // Each channel is worked on in place, still shifted to its position in the mask. The fraction
    // spills below the mask and the final & m removes it. For opaque red over black on R5G6B5,
    // 65025 * 0xF800 >> 8 = 16126200. Adding 0x7C00 and shifting gives 0xF68C, which the mask cuts
    // to 0xF000, or red 30.
    const uint64_t a = p >> 24;
    uint32_t v = 0;
    for (int c = 0; c < 3; ++c) {
        const uint64_t k = (p >> (16 - 8 * c)) & 0xFF, m = f.mask[c];
        const uint64_t colour = f.bits == 16 ? (k * a * m) >> 8 : ((k * a) >> 8) * m;
        v += uint32_t(((colour + (m >> 1) + (d & m) * (256 - a)) >> 8) & m);
    }
    return v;
}

// The plain line's pixels, in walking order.
std::vector<std::pair<int, int>> RefLinePixels(double x1, double y1, double x2, double y2)
{
    std::vector<std::pair<int, int>> out;
    // A tie counts as y-major. From here on a is the axis that advances by one on each step and b
    // the one that follows.
    const bool xMajor = std::fabs(x2 - x1) > std::fabs(y2 - y1);
    double a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1, a2 = xMajor ? x2 : y2, b2 = xMajor ? y2 : x2;
    // Walking starts at the end with the smaller a, so drawing a line from either end visits the
    // same pixels. The sign of b's movement is kept in dir.
    if (a2 < a1) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const double da = std::fabs(a2 - a1), db = std::fabs(b2 - b1);
    const int dir = b2 - b1 < 0 ? -1 : 1;
    int a = int(a1), b = int(b1);
    // The error term is cut to whole numbers at each stage, which matters for fractional ends.
    // From (0, 10) to (2, 10.6), da = 2 and db = 0.6, so err starts at int(-0.8) = 0. At x = 1 it
    // grows by int(1.2) = 1 without a step; at x = 2 it is positive and b moves to 11.
    int err = int((b1 - int(b1)) * int(2 * db) + int(2 * db - da));
    auto push = [&] { out.push_back(xMajor ? std::make_pair(a, b) : std::make_pair(b, a)); };
    push();
    for (++a; a <= a2; ++a) {
        if (err <= 0) {
            err += int(2 * db);
        } else {
            b += dir;
            err += int(2 * (db - da));
            // The box is tested just after b has moved, since that is where rounding can carry the
            // walk past the line's ends. Leaving the loop drops this pixel and the rest of the
            // line.
            const double bx = xMajor ? a : b, by = xMajor ? b : a;
            if (bx < std::min(x1, x2) || bx > std::max(x1, x2) || by < std::min(y1, y2) || by > std::max(y1, y2))
                break;
        }
        push();
    }
    return out;
}

struct Weighted {
    int x, y;
    uint32_t weight;
};

// The anti-aliased line's pixels and weights, in drawing order; neighbours
// outside (0, 0, width, height) are left out.
std::vector<Weighted> RefAAPixels(double x1, double y1, double x2, double y2, int width, int height)
{
    // Drawing runs from the upper end to the lower. The whole rows are compared, so two ends
    // within one row keep the order they were given in.
    if (int(y1) > int(y2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int sx = int(x1), sy = int(y1), ex = int(x2), ey = int(y2);
    const int dir = ex < sx ? -1 : 1;
    const int lx = std::abs(ex - sx), ly = ey - sy;
    // Multiplying by dir makes dx positive for ends in different columns. When both ends lie in
    // one column, dir is 1 and dx can still be negative.
    const double dx = (x2 - x1) * dir, dy = y2 - y1;
    const bool yMajor = lx < ly;
    // A 16-bit fraction that starts from the product of the two offsets. From (10.75, 2.5) it is
    // 0.5 * 0.75 * 65536 = 24576; its top byte is 96, so the first pixel gets the weight 255 - 96
    // = 159.
    int acc = int(std::fabs(y1 - sy) * std::fabs(x1 - sx) * 65536);
    std::vector<Weighted> out{{sx, sy, 255 - ((uint32_t(acc) >> 8) & 0xFF)}};
    int x = sx, y = sy;
    const int steps = yMajor ? ly : lx;
    // Both end pixels are handled outside the loop. When the ends share one pixel, steps is 0 and
    // the slope is never computed, so a zero or tiny divisor does no harm; that pixel is then
    // listed twice.
    for (int i = 1; i < steps; ++i) {
        acc += int((yMajor ? dx / dy : dy / dx) * 65536);
        // Compared as unsigned, so a negative acc from a falling slope within one column or row
        // becomes a large number and takes this branch too. The mask then brings it back into
        // 0..0xFFFF.
        if (uint32_t(acc) >= 0x10000) {
            (yMajor ? x : y) += yMajor ? dir : 1;
            acc &= 0xFFFF;
        }
        (yMajor ? y : x) += yMajor ? 1 : dir;
        const uint32_t f = (uint32_t(acc) >> 8) & 0xFF;
        out.push_back({x, y, 255 - f});
        const int nx = yMajor ? x + dir : x, ny = yMajor ? y : y + 1;
        // The bounds apply to the neighbour alone. A line that leaves the surface also lists main
        // pixels outside it, and the caller has to skip those.
        if (nx >= 0 && ny >= 0 && nx < width && ny < height)
            out.push_back({nx, ny, f});
    }
    // The end pixel reuses the fraction of the last step and has no neighbour.
    out.push_back({ex, ey, 255 - ((uint32_t(acc) >> 8) & 0xFF)});
    return out;
}

// --- Pictures ---------------------------------------------------------------------

constexpr int kW = 64, kH = 48;

// An opaque destination of many colours.
uint32_t Backdrop(int x, int y)
{
    // The three channels run at different rates, so a misplaced pixel or swapped channels are
    // likely to show. The alpha byte is 0xFF throughout.
    return 0xFF000000u | uint32_t((x * 37 + y * 11) & 0xFF) << 16 | uint32_t((x * 13 + y * 29 + 90) & 0xFF) << 8 |
           uint32_t((x * 7 + y * 53 + 200) & 0xFF);
}

// 30 x 16: transparent columns (with colour bits), a band of partial
// alphas, opaque colours below; a long opaque run in every lower row.
uint32_t Sprite(int x, int y)
{
    const uint32_t rgb = uint32_t((x * 9 + 40) & 0xFF) << 16 | uint32_t((y * 15 + x * 3) & 0xFF) << 8 |
                         uint32_t((255 - x * 7) & 0xFF);
    if (x < 3)
        return rgb;
    // The remainder plus one keeps alpha within 1..254, so no pixel of this band counts as
    // transparent or opaque. At (3, 0) it is 76 % 254 + 1 = 77.
    if (y < 5)
        return uint32_t((x * 23 + y * 50 + 7) % 254 + 1) << 24 | rgb;
    return 0xFF000000u | rgb;
}

// Only alpha 0 and 255: transparent on a checker of 3 x 3 blocks.
uint32_t Keyed(int x, int y)
{
    // From x = 13 on, x * 20 passes 255, but the extra bits fall on alpha bits that are already
    // set. Alpha therefore stays 0xFF and the picture keeps its two alpha values.
    return ((x / 3 + y / 3) % 2 == 0) ? 0x00000000u : 0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 30) << 8 | 0x55u;
}

uint32_t Opaque(int x, int y)
{
    // The red term also outgrows its byte, from x = 15 on, and again meets alpha bits that are
    // set, so the picture stays fully opaque.
    return 0xFF000000u | uint32_t(x * 17 + 3) << 16 | uint32_t(y * 19 + 1) << 8 | uint32_t((x * y) & 0xFF);
}

platform::DirectDrawConfig ConfigOf(const Format& f)
{
    platform::DirectDrawConfig config;
    config.desktopBits = f.bits;
    config.sixteenBitIs555 = f.is555;
    return config;
}

// Runs each test once per surface format. The fixture is built with that format's desktop
// settings, and F hands the same format to the reference functions, so expected and drawn pixels
// always speak of one layout.
class SurfaceDraw : public DisplayFixture, public ::testing::WithParamInterface<const Format*> {
protected:
    SurfaceDraw() : DisplayFixture(320, 240, ConfigOf(*GetParam())), F(*GetParam()) { EXPECT_EQ(Init(), 0); }

    // A surface image holding the backdrop; both copies exist.
    std::unique_ptr<DDImage> Target(uint32_t (*pixel)(int, int) = &Backdrop)
    {
        // Having the memory copy and the surface at the start lets the tests tell the outcomes
        // apart: a draw on the surface leaves mBits null, while one that drew nothing leaves it in
        // place.
        auto image = std::make_unique<DDImage>(mDisplay.get());
        auto bits = MakeImage(kW, kH, pixel);
        image->SetBits(bits->GetBits(), kW, kH);
        EXPECT_TRUE(image->GenerateSurface());
        return image;
    }
    static std::vector<uint32_t> Pixels(DDImage& image)
    {
        // Reads the surface itself and not the memory copy, so the tests see what the surface
        // routines wrote.
        std::vector<uint32_t> out(size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                out[size_t(y) * kW + size_t(x)] = image.mSurface->PixelAt(x, y);
        return out;
    }
    // Every surface pixel equals want; the first difference otherwise.
    static std::string Compare(DDImage& image, const std::vector<uint32_t>& want)
    {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Whole words are compared, including any bits outside the channel masks.
                const uint32_t got = image.mSurface->PixelAt(x, y), w = want[size_t(y) * kW + size_t(x)];
                if (got != w) {
                    char text[80];
                    std::snprintf(text, sizeof(text), "(%d,%d): %08x instead of %08x", x, y, got, w);
                    return text;
                }
            }
        return "";
    }
    // The expected picture of a blit of src's rectangle to (x, y), cut to
    // the surface; mirrored blits start from the right edge.
    void ExpectBlit(std::vector<uint32_t>& want, MemoryImage& src, int x, int y, const Rect& r, bool mirror,
                    const std::function<uint32_t(uint32_t, uint32_t)>& pixel)
    {
        // Changes want in place, pixel by pixel, so later calls see the results of earlier ones.
        // Where rectangles overlap, the calls have to come in the same order as the real blits.
        const uint32_t* bits = src.GetBits();
        for (int j = 0; j < r.mHeight; ++j)
            for (int i = 0; i < r.mWidth; ++i) {
                // Mirroring runs the destination backwards while the source index still goes
                // forwards. With x = 10 and width 30, source column 0 lands at 39 and column 29 at
                // 10.
                const int dx = mirror ? x + r.mWidth - 1 - i : x + i, dy = y + j;
                if (dx < 0 || dy < 0 || dx >= kW || dy >= kH)
                    continue;
                uint32_t& d = want[size_t(dy) * kW + size_t(dx)];
                d = pixel(d, bits[size_t(r.mY + j) * size_t(src.mWidth) + size_t(r.mX + i)]);
            }
    }
    uint32_t At(const std::vector<uint32_t>& v, int x, int y) const { return v[size_t(y) * kW + size_t(x)]; }

    const Format& F;
};

// --- Fills --------------------------------------------------------------------------

TEST_P(SurfaceDraw, FillsKeepTheirRounding)
{
    // (15 at alpha 128 sits where the rounding of the colour term shows.)
    const Color colours[] = {Color(10, 200, 77),     Color(255, 255, 255), Color(255, 255, 255, 128),
                             Color(200, 40, 10, 77), Color(0, 255, 0, 1),  Color(90, 90, 250, 254),
                             Color(15, 15, 15, 128)};
    for (const Color& colour : colours) {
        SCOPED_TRACE(std::to_string(colour.mRed) + "," + std::to_string(colour.mAlpha));
        auto image = Target();
        // The starting picture is read back from the surface, so whatever the backdrop lost in the
        // 16-bit formats is already part of the expectation. The pixels outside r stay in want
        // unchanged, which also proves that the fill keeps to its rectangle.
        std::vector<uint32_t> want = Pixels(*image);
        const Rect r(5, 7, 40, 30);
        for (int y = r.mY; y < r.mY + r.mHeight; ++y)
            for (int x = r.mX; x < r.mX + r.mWidth; ++x)
                want[size_t(y) * kW + size_t(x)] = RefFill(F, At(want, x, y), colour);
        Graphics g(image.get());
        g.SetColor(colour);
        g.FillRect(r);
        EXPECT_EQ(Compare(*image, want), "");
        EXPECT_EQ(image->mBits, nullptr); // the surface is the master now
    }
}

TEST_P(SurfaceDraw, AdditiveFillsSaturateThroughTheTables)
{
    // White drives all channels to their limit, the first colour mixes channels that saturate with
    // ones that do not, and the last one has its alpha applied before the addition.
    for (const Color& colour : {Color(100, 30, 250), Color(255, 255, 255), Color(40, 200, 90, 100)}) {
        auto image = Target();
        std::vector<uint32_t> want = Pixels(*image);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                want[size_t(y) * kW + size_t(x)] = RefAdd(F, At(want, x, y), colour);
        Graphics g(image.get());
        g.SetDrawMode(DRAWMODE_ADDITIVE);
        g.SetColor(colour);
        g.FillRect(0, 0, kW, kH);
        EXPECT_EQ(Compare(*image, want), "");
    }
}

TEST_P(SurfaceDraw, ColourChannelsOutOfRangeCountAsTheirLimits)
{
    // The additive tables are indexed with the colour: a channel beyond 255
    // must not reach past their end.
    auto image = Target();
    // Both pictures come from the same routine, so this compares the out-of-range colour with its
    // clamped form without using the reference.
    auto expected = Target();
    image->FillRect(Rect(0, 0, kW, kH), Color(400, -20, 999, 300), DRAWMODE_ADDITIVE);
    expected->FillRect(Rect(0, 0, kW, kH), Color(255, 0, 255, 255), DRAWMODE_ADDITIVE);
    EXPECT_EQ(Compare(*image, Pixels(*expected)), "");
}

TEST_P(SurfaceDraw, FillValuesWorkedByHand)
{
    auto black = Target([](int, int) { return 0xFF000000u; });
    auto white = Target([](int, int) { return 0xFFFFFFFFu; });
    Graphics onBlack(black.get()), onWhite(white.get());
    onBlack.SetColor(Color(255, 255, 255));
    onBlack.FillRect(0, 0, 1, 1);
    onBlack.SetColor(Color(255, 255, 255, 128));
    onBlack.FillRect(1, 0, 1, 1);
    onWhite.SetDrawMode(DRAWMODE_ADDITIVE);
    onWhite.SetColor(Color(255, 255, 255));
    onWhite.FillRect(0, 0, 1, 1);
    const bool is32 = F.bits == 32;
    // From the opaque formula: 255 * 255 >> 8 = 254 per channel in 32 bits, and 256 * Max >> 8 =
    // Max in 16 bits.
    EXPECT_EQ(black->mSurface->PixelAt(0, 0), is32 ? 0xFEFEFEu : F.is555 ? 0x7FFFu : 0xFFFFu);
    if (!F.is555) {
        // In 32 bits (128 * 255 + 127) >> 8 = 127, and 128 * 255 >> 8 = 127 = 0x7F. On R5G6B5 the
        // first step gives 128, then 129 * 31 >> 8 = 15 and 129 * 63 >> 8 = 31, which pack to
        // 0x7BEF. The black below adds nothing.
        EXPECT_EQ(black->mSurface->PixelAt(1, 0), is32 ? 0x7F7F7Fu : 0x7BEFu);
    }
    EXPECT_EQ(white->mSurface->PixelAt(0, 0), is32 ? 0xFFFFFFu : F.is555 ? 0x7FFFu : 0xFFFFu);
}

// --- Lines ----------------------------------------------------------------------------

TEST_P(SurfaceDraw, LinesWalkAndRoundTheirOwnWay)
{
    struct Case {
        int x1, y1, x2, y2;
        Color colour;
        int mode;
    };
    // Between them these cover both major axes, an exact diagonal, ends given in reverse order,
    // rising and falling lines, and opaque and translucent colours. All ends lie on the surface,
    // because the loop below writes to want without a bounds check.
    const Case cases[] = {
        {2, 3, 60, 20, Color(255, 255, 255), DRAWMODE_NORMAL},  {50, 45, 10, 2, Color(30, 200, 90), DRAWMODE_NORMAL},
        {0, 0, 40, 40, Color(200, 100, 50, 90), DRAWMODE_NORMAL}, {63, 0, 0, 47, Color(90, 20, 250, 200), DRAWMODE_NORMAL},
        {5, 40, 58, 9, Color(120, 60, 200), DRAWMODE_ADDITIVE},  {30, 1, 33, 46, Color(255, 255, 255, 80), DRAWMODE_ADDITIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " to " + std::to_string(c.x2) + "," +
                     std::to_string(c.y2));
        auto image = Target();
        std::vector<uint32_t> want = Pixels(*image);
        // Each step of the walk advances the major axis, so no pixel comes twice and a translucent
        // colour is mixed once per pixel.
        for (auto [x, y] : RefLinePixels(c.x1, c.y1, c.x2, c.y2)) {
            uint32_t& d = want[size_t(y) * kW + size_t(x)];
            d = c.mode == DRAWMODE_ADDITIVE ? RefAdd(F, d, c.colour) : RefLine(F, d, c.colour);
        }
        Graphics g(image.get());
        g.SetColor(c.colour);
        g.SetDrawMode(c.mode);
        g.DrawLine(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Compare(*image, want), "");
    }
}

TEST_P(SurfaceDraw, ADiagonalIsWalkedAlongYAndALineStopsAtItsBox)
{
    auto image = Target([](int, int) { return 0xFF000000u; });
    const uint32_t white = RefLine(F, 0, Color(255, 255, 255));
    image->DrawLine(0, 0, 4, 4, Color(255, 255, 255), DRAWMODE_NORMAL);
    // The area checked is one pixel larger than the line: (4, 4) must be drawn, since the end
    // point belongs to the line, and (5, 5) must stay black.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image->mSurface->PixelAt(x, y), (x == y && x < 5) ? white : 0u) << x << "," << y;
    if (F.bits == 16 && !F.is555) {
        // Red and blue are (2 * 255 * 31 + 31) >> 9 = 30 and green is (2 * 255 * 63 + 63) >> 9 =
        // 62, which pack to 0xF000 | 0x07C0 | 0x1E.
        EXPECT_EQ(white, 0xF7DEu);
    }

    // From (0, 10) to (2, 10.6) the walk would step down at x = 2, below
    // y = 10.6: it stops there, and x = 2 is not drawn at all.
    image->DrawLine(0, 10, 2, 10.6, Color(255, 255, 255), DRAWMODE_NORMAL);
    EXPECT_EQ(image->mSurface->PixelAt(0, 10), white);
    EXPECT_EQ(image->mSurface->PixelAt(1, 10), white);
    EXPECT_EQ(image->mSurface->PixelAt(2, 10), 0u);
    EXPECT_EQ(image->mSurface->PixelAt(2, 11), 0u);
}

TEST_P(SurfaceDraw, AntiAliasedLinesMixByTheirWeights)
{
    struct Case {
        double x1, y1, x2, y2;
        Color colour;
    };
    const Case cases[] = {
        {2, 3, 60, 20, Color(255, 255, 255)},          {50.5, 45.25, 10.75, 2.5, Color(30, 200, 90)},
        {5.5, 1.5, 20.25, 46.75, Color(200, 100, 50, 90)}, {60, 2, 3, 30, Color(250, 20, 90, 255)},
        {5.2, 5.3, 5.7, 5.9, Color(255, 0, 0)}, // one pixel, drawn twice
        {9, 9, 9.0000001, 9.9, Color(0, 0, 255)}, // so too, with a step that would leave the int range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1));
        auto image = Target();
        std::vector<uint32_t> want = Pixels(*image);
        // Pixels may repeat here, so each mix starts from what the previous one left. For the line
        // from (5.2, 5.3) both entries are pixel (5, 5) with the weight 255 - (3932 >> 8) = 240,
        // mixed twice.
        for (const Weighted& p : RefAAPixels(c.x1, c.y1, c.x2, c.y2, kW, kH)) {
            uint32_t& d = want[size_t(p.y) * kW + size_t(p.x)];
            d = RefAA(F, d, c.colour, p.weight);
        }
        image->DrawLineAA(c.x1, c.y1, c.x2, c.y2, c.colour, DRAWMODE_NORMAL);
        EXPECT_EQ(Compare(*image, want), "");
    }
    // Through Graphics, whole-pixel ends.
    auto image = Target();
    std::vector<uint32_t> want = Pixels(*image);
    for (const Weighted& p : RefAAPixels(1, 40, 62, 3, kW, kH)) {
        uint32_t& d = want[size_t(p.y) * kW + size_t(p.x)];
        d = RefAA(F, d, Color(20, 240, 160), p.weight);
    }
    Graphics g(image.get());
    g.SetColor(Color(20, 240, 160));
    g.DrawLineAA(1, 40, 62, 3);
    EXPECT_EQ(Compare(*image, want), "");
}

TEST_P(SurfaceDraw, AntiAliasedLinesAlongTheEdgesDrawNoNeighbourBeyondThem)
{
    auto image = Target();
    const std::vector<uint32_t> before = Pixels(*image);
    // y-major down the last column: the neighbours would be column 64.
    image->DrawLineAA(63.2, 0.5, 63.9, 40.5, Color(255, 255, 255), DRAWMODE_NORMAL);
    // x-major along the last row: the neighbours would be row 48.
    image->DrawLineAA(0.5, 47.2, 60.5, 47.9, Color(255, 255, 255), DRAWMODE_NORMAL);
    // Where rows lie back to back in memory, a neighbour at column 64 would land on column 0 of
    // the next row. The first line covers rows 0 to 40, so rows 1 to 41 are the ones to watch. Its
    // fraction grows from 6553 by 1146 on each of 39 steps to 51247, so the main pixels never
    // leave column 63.
    for (int y = 1; y < 42; ++y)
        EXPECT_EQ(image->mSurface->PixelAt(0, y), At(before, 0, y)) << y; // the next row's first pixel
    // Shows that both lines really were drawn; otherwise the check above would pass on an
    // untouched picture.
    EXPECT_NE(image->mSurface->PixelAt(63, 20), At(before, 63, 20));
    EXPECT_NE(image->mSurface->PixelAt(30, 47), At(before, 30, 47));
}

// --- Coverage fill -------------------------------------------------------------------

TEST_P(SurfaceDraw, TheCoverageFillBlendsNormallyInEveryMode)
{
    const int left = 10, top = 5, width = 20, height = 6;
    std::vector<uint8_t> coverage(size_t(width) * height);
    // 37 is odd, so the first 256 products differ modulo 256 and the 120 entries are all distinct,
    // with 0 among them.
    for (size_t i = 0; i < coverage.size(); ++i)
        coverage[i] = uint8_t(i * 37 % 256);
    // The last span reaches past the coverage map and the surface; only
    // its covered pixels on the surface are drawn.
    const Span spans[] = {{5, 10, 20}, {6, 12, 5}, {8, 10, 0}, {9, 25, 200}};
    const Color colour(200, 90, 30, 180);
    // Both modes are held to the same blending reference, so an additive result would fail here.
    for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE}) {
        auto image = Target();
        std::vector<uint32_t> want = Pixels(*image);
        for (const Span& s : spans)
            for (int x = s.mX; x < s.mX + s.mWidth && x < left + width && x < kW; ++x) {
                uint32_t& d = want[size_t(s.mY) * kW + size_t(x)];
                d = RefCover(F, d, colour, coverage[size_t(s.mY - top) * width + size_t(x - left)]);
            }
        image->FillScanLinesWithCoverage(spans, 4, colour, mode, coverage.data(), left, top, width, height);
        EXPECT_EQ(Compare(*image, want), "");
        EXPECT_EQ(image->mBits, nullptr);
    }
    auto image = Target();
    const std::vector<uint32_t> before = Pixels(*image);
    // With no spans the image must stay as it was, and the memory copy must survive as well, since
    // nothing was drawn on the surface.
    image->FillScanLinesWithCoverage(spans, 0, colour, DRAWMODE_NORMAL, coverage.data(), left, top, width, height);
    EXPECT_EQ(Compare(*image, before), "");
    EXPECT_NE(image->mBits, nullptr);
}

// --- Blits ----------------------------------------------------------------------------

TEST_P(SurfaceDraw, NormalBlitsWalkTheRunsWithTheirColour)
{
    auto sprite = MakeImage(30, 16, &Sprite);
    // Makes sure the sprite counts as having partial alpha. Without that it would be drawn by the
    // plain copy, and the mixing would go untested.
    ASSERT_TRUE(sprite->mHasAlpha);
    const Color colours[] = {Color::White,          Color(128, 128, 128),       Color(200, 200, 200, 128),
                             Color(255, 0, 0),      Color(30, 200, 90, 100),    Color(255, 255, 255, 77)};
    for (const Color& colour : colours) {
        SCOPED_TRACE(std::to_string(colour.mRed) + "," + std::to_string(colour.mGreen) + "," +
                     std::to_string(colour.mAlpha));
        auto image = Target();
        std::vector<uint32_t> want = Pixels(*image);
        auto pixel = [&](uint32_t d, uint32_t p) { return RefBlit(F, d, p, colour); };
        ExpectBlit(want, *sprite, 4, 6, Rect(0, 0, 30, 16), false, pixel);
        // A source rectangle that ends inside the long opaque runs.
        ExpectBlit(want, *sprite, 30, 25, Rect(2, 3, 20, 12), false, pixel);
        Graphics g(image.get());
        g.SetColorizeImages(true);
        g.SetColor(colour);
        g.DrawImage(sprite.get(), 4, 6);
        g.DrawImage(sprite.get(), 30, 25, Rect(2, 3, 20, 12));
        EXPECT_EQ(Compare(*image, want), "");
        EXPECT_TRUE(sprite->mDrawn);
    }
}

// Rows of partly transparent runs of every width from 1 to 40, each after a
// transparent start of its own length and before opaque and transparent
// ends; 15 colours, so that the picture also has a palette form.
uint32_t Runs(int x, int y)
{
    // The row number sets both lengths: 40 rows give widths 1 to 40 and starts 0 to 8. The longest
    // row, y = 35, needs 8 + 36 columns and 3 opaque ones after them, 47 of the 48 available, so
    // no run is cut.
    const int start = y % 9, width = y + 1;
    const uint32_t rgb = 0x102030u + 0x0B1305u * uint32_t((x * 7 + y * 3) % 15);
    // Six partial alphas, plus 0 and 255, with 15 colours make at most 120 different words.
    static const uint32_t partial[] = {1, 37, 64, 128, 200, 254};
    if (x < start)
        return rgb;
    if (x < start + width)
        return partial[(x + y) % 6] << 24 | rgb;
    // After three opaque pixels the rest of the row is transparent, except for single opaque
    // pixels in every fourth column, which makes very short runs.
    return x < start + width + 3 || x % 4 == 1 ? 0xFF000000u | rgb : rgb;
}

// The mirrored picture of Runs.
uint32_t RunsMirrored(int x, int y)
{
    // 47 is the last column of a picture 48 wide, so this has to change together with kRunsW.
    return Runs(47 - x, y);
}

TEST_P(SurfaceDraw, RowKernelsGiveWhatTheGenericStepsGiveOnEveryWidthAndAlignment)
{
    // The plain blits go through the row kernels where the surface allows;
    // the mirrored blit of the mirrored picture takes the per-pixel steps.
    constexpr int kRunsW = 48, kRunsH = 40;
    for (bool palette : {false, true}) {
        auto runs = MakeImage(kRunsW, kRunsH, &Runs);
        auto mirrored = MakeImage(kRunsW, kRunsH, &RunsMirrored);
        if (palette) {
            ASSERT_TRUE(runs->Palletize());
            ASSERT_TRUE(mirrored->Palletize());
        }
        for (const Color& colour : {Color::White, Color(128, 128, 128), Color(255, 230, 120), Color(200, 200, 200, 128),
                                    Color(30, 200, 90, 100)}) {
            for (int shift = 0; shift < 8; ++shift) {
                SCOPED_TRACE(std::string(palette ? "palette" : "bits") + " shift " + std::to_string(shift) + " colour " +
                             std::to_string(colour.mRed) + "," + std::to_string(colour.mAlpha));
                // Source columns [cut, 48) to x = shift.
                const int cut = shift % 3;
                auto plain = Target(), generic = Target();
                Graphics g(plain.get());
                g.SetColorizeImages(true);
                g.SetColor(colour);
                g.DrawImage(runs.get(), shift, 2, Rect(cut, 0, kRunsW - cut, kRunsH));
                Graphics h(generic.get());
                h.SetColorizeImages(true);
                h.SetColor(colour);
                h.DrawImageMirror(mirrored.get(), shift, 2, Rect(0, 0, kRunsW - cut, kRunsH), true);
                ASSERT_EQ(Compare(*plain, Pixels(*generic)), "");
            }
        }
    }
}

// 600 x 20, a glow on transparency: rows transparent for more than the
// longest run the table holds, then a soft band with a few opaque pixels,
// then transparent again; few enough colours for a palette form.
uint32_t WideGlow(int x, int y)
{
    // The band starts at 290 to 294 and ends before 330 to 342, so the run lengths change from row
    // to row.
    const int from = 290 + y % 5, to = 330 + (y * 7) % 13;
    const uint32_t rgb = 0xFFE0A0u - 0x030201u * uint32_t(y % 3);
    if (x < from || x >= to)
        return rgb & 0x00F0F0F0u;
    if ((x + y) % 17 == 0)
        return 0xFF000000u | rgb;
    const int edge = std::min(x - from, to - 1 - x);
    // Alpha rises by 12 per column from both edges of the band and stops at 254, so the soft
    // pixels never become opaque ones.
    return uint32_t(std::min(254, 1 + edge * 12 + y % 3)) << 24 | rgb;
}

TEST_P(SurfaceDraw, APaletteFormPictureDrawsAsItsWords)
{
    struct Case {
        const char* name;
        uint32_t (*pixel)(int, int);
        int w, h, x, y;
        Rect part;
    };
    // Whole, cut by the surface's edges, and a part that starts inside a
    // long transparent run.
    const Case cases[] = {
        {"runs", &Runs, 48, 40, 5, 3, Rect(0, 0, 48, 40)},
        {"runs cut", &Runs, 48, 40, -7, 20, Rect(0, 0, 48, 40)},
        {"keyed", &Keyed, 12, 12, 50, 37, Rect(0, 0, 12, 12)},
        {"glow", &WideGlow, 600, 20, -280, 4, Rect(0, 0, 600, 20)},
        {"glow part", &WideGlow, 600, 20, 3, 25, Rect(270, 1, 90, 17)},
    };
    for (const Case& c : cases) {
        auto words = MakeImage(c.w, c.h, c.pixel);
        auto palette = MakeImage(c.w, c.h, c.pixel);
        ASSERT_TRUE(palette->Palletize()) << c.name;
        for (const Color& colour : {Color::White, Color(128, 128, 128), Color(255, 230, 120), Color(200, 200, 200, 128),
                                    Color(30, 200, 90, 100)}) {
            SCOPED_TRACE(std::string(c.name) + " colour " + std::to_string(colour.mRed) + "," +
                         std::to_string(colour.mAlpha));
            auto fromWords = Target(), fromPalette = Target();
            // Draws the same picture twice, from plain words and from its palette form, with equal
            // settings. The word-based result serves as the expectation, so no reference formula
            // is needed.
            for (auto [image, source] : {std::pair{fromWords.get(), words.get()}, {fromPalette.get(), palette.get()}}) {
                Graphics g(image);
                g.SetColorizeImages(true);
                g.SetColor(colour);
                g.DrawImage(source, c.x, c.y, c.part);
            }
            ASSERT_EQ(Compare(*fromPalette, Pixels(*fromWords)), "");
            ASSERT_NE(palette->mPaletteIndices, nullptr); // drawn from its indices
        }
    }
}

TEST_P(SurfaceDraw, GreyAndOtherColoursTakeDifferentRoads)
{
    // On 16-bit surfaces the grey road mixes at 5-bit precision and the
    // general road per channel; their results differ for this sprite.
    if (F.bits == 32)
        GTEST_SKIP() << "both roads round alike on 32-bit surfaces";
    auto sprite = MakeImage(30, 16, &Sprite);
    auto grey = Target(), general = Target();
    for (auto [image, colour] : {std::pair{grey.get(), Color(128, 128, 128)}, std::pair{general.get(), Color(255, 0, 0)}}) {
        Graphics g(image);
        g.SetColorizeImages(true);
        g.SetColor(colour);
        g.DrawImage(sprite.get(), 0, 0);
    }
    std::vector<uint32_t> wantGrey = Pixels(*Target()), wantGeneral = wantGrey;
    // The grey colour through the general road's arithmetic would give
    // another picture: the road matters.
    auto generalArithmetic = [&](uint32_t d, uint32_t p) {
        // The general formula with the factor 128 for all channels. For a 5-bit channel with
        // source 20, old value 31 and alpha 201 it gives (31 * 55 + 20 * 128) >> 8 = 16. The grey
        // form gives (20 * 16 + 31 * 6) >> 5 = 15.
        const uint32_t a = p >> 24;
        if (a == 0)
            return d;
        return EachChannel(F, [&](int c) {
            const uint32_t n = F.NativeChannel(p, c);
            return a == 255 ? (n * 128) >> 8 : (F.Get(d, c) * (256 - a) + n * 128) >> 8;
        });
    };
    ExpectBlit(wantGrey, *sprite, 0, 0, Rect(0, 0, 30, 16), false, generalArithmetic);
    EXPECT_NE(Compare(*grey, wantGrey), "");
    // Red has unequal factors, so the ordinary reference takes its general branch and must match
    // exactly.
    ExpectBlit(wantGeneral, *sprite, 0, 0, Rect(0, 0, 30, 16), false,
               [&](uint32_t d, uint32_t p) { return RefBlit(F, d, p, Color(255, 0, 0)); });
    EXPECT_EQ(Compare(*general, wantGeneral), "");
}

TEST_P(SurfaceDraw, AdditiveBlitsAddTheNativeColours)
{
    auto sprite = MakeImage(30, 16, &Sprite);
    // White adds the native colour as it is; the second colour becomes the factors 141, 42 and 180
    // after its alpha, so each channel is scaled differently.
    for (const Color& colour : {Color::White, Color(200, 60, 255, 180)}) {
        auto image = Target();
        std::vector<uint32_t> want = Pixels(*image);
        ExpectBlit(want, *sprite, 20, 20, Rect(0, 0, 30, 16), false,
                   [&](uint32_t d, uint32_t p) { return RefAddBlit(F, d, p, colour); });
        Graphics g(image.get());
        g.SetColorizeImages(true);
        g.SetColor(colour);
        g.SetDrawMode(DRAWMODE_ADDITIVE);
        g.DrawImage(sprite.get(), 20, 20);
        EXPECT_EQ(Compare(*image, want), "");
    }
    // White on white saturates every channel.
    auto white = Target([](int, int) { return 0xFFFFFFFFu; });
    auto full = MakeImage(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    Graphics g(white.get());
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.DrawImage(full.get(), 0, 0);
    EXPECT_EQ(white->mSurface->PixelAt(2, 2), F.bits == 32 ? 0xFFFFFFu : F.is555 ? 0x7FFFu : 0xFFFFu);
}

TEST_P(SurfaceDraw, MirroredBlitsDrawTheMirroredPicture)
{
    auto sprite = MakeImage(30, 16, &Sprite);
    for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE}) {
        auto image = Target();
        std::vector<uint32_t> want = Pixels(*image);
        ExpectBlit(want, *sprite, 10, 12, Rect(0, 0, 30, 16), true, [&](uint32_t d, uint32_t p) {
            return mode == DRAWMODE_NORMAL ? RefBlit(F, d, p, Color::White) : RefAddBlit(F, d, p, Color::White);
        });
        Graphics g(image.get());
        g.SetDrawMode(mode);
        g.DrawImageMirror(sprite.get(), 10, 12, Rect(0, 0, 30, 16));
        EXPECT_EQ(Compare(*image, want), "");
    }
    // A source whose left half is transparent leaves the right half of the
    // destination rectangle as it was.
    auto half = MakeImage(10, 4, [](int x, int) { return x < 5 ? 0x00000000u : 0xFF102030u; });
    auto image = Target();
    const std::vector<uint32_t> before = Pixels(*image);
    Graphics g(image.get());
    g.DrawImageMirror(half.get(), 0, 0, Rect(0, 0, 10, 4));
    // Source column 9 lands at x = 0 and column 5 at x = 4, so the columns below 5 must have
    // changed and 5 to 9, fed by the transparent half, must not.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(image->mSurface->PixelAt(x, 1) == At(before, x, 1), x >= 5) << x;
}

TEST_P(SurfaceDraw, SourcesWithoutPartialAlphaAreCopied)
{
    auto opaque = MakeImage(20, 10, &Opaque);
    auto keyed = MakeImage(20, 10, &Keyed);
    // These two flags are the precondition of the test: there is transparency, but no partial
    // alpha that would need mixing.
    ASSERT_FALSE(keyed->mHasAlpha);
    ASSERT_TRUE(keyed->mHasTrans);
    auto image = Target();
    std::vector<uint32_t> want = Pixels(*image);
    auto copy = [&](uint32_t d, uint32_t p) { return (p >> 24) == 0 ? d : F.Native(p); };
    ExpectBlit(want, *opaque, 1, 1, Rect(0, 0, 20, 10), false, copy);
    ExpectBlit(want, *keyed, 30, 30, Rect(0, 0, 20, 10), false, copy);
    Graphics g(image.get());
    g.DrawImage(opaque.get(), 1, 1);
    g.DrawImage(keyed.get(), 30, 30);
    EXPECT_EQ(Compare(*image, want), "");
}

TEST_P(SurfaceDraw, SurfaceSourcesAreCopiedByTheHardwareWithTheirKey)
{
    auto keyed = std::make_unique<DDImage>(mDisplay.get());
    auto bits = MakeImage(20, 10, &Keyed);
    keyed->SetBits(bits->GetBits(), 20, 10);
    ASSERT_TRUE(keyed->GenerateSurface());
    auto image = Target();
    std::vector<uint32_t> want = Pixels(*image);
    // FromArgb rather than Native, because the expected pixels have no alpha in the top byte here,
    // unlike those copied from a memory image. The transparent pixels must not show on the target.
    ExpectBlit(want, *bits, 50, 40, Rect(0, 0, 20, 10), false,
               [&](uint32_t d, uint32_t p) { return (p >> 24) == 0 ? d : F.FromArgb(p); });
    Graphics g(image.get());
    g.DrawImage(keyed.get(), 50, 40); // cut by the surface's right and bottom edges
    EXPECT_EQ(Compare(*image, want), "");
    EXPECT_EQ(image->mBits, nullptr);
}

TEST_P(SurfaceDraw, VolatileSourcesBlendTheirOwnPixels)
{
    auto sprite = MakeImage(30, 16, &Sprite);
    sprite->SetVolatile(true);
    for (bool rgbOrder : {true, false}) {
        SCOPED_TRACE(rgbOrder);
        auto image = Target();
        // (Making a surface sets the flag from the primary's masks.)
        const bool saved = gDisplayRGBOrder;
        // This has to follow Target(), which would overwrite the flag. The old value is put back
        // right after the draw, as the flag is global and later surfaces and tests read it.
        gDisplayRGBOrder = rgbOrder;
        std::vector<uint32_t> want = Pixels(*image);
        ExpectBlit(want, *sprite, 8, 8, Rect(0, 0, 30, 16), false, [&](uint32_t d, uint32_t p) {
            return rgbOrder ? RefVolatile(F, d, p) : RefVolatileMasked(F, d, p);
        });
        Graphics g(image.get());
        g.DrawImage(sprite.get(), 8, 8);
        gDisplayRGBOrder = saved;
        EXPECT_EQ(Compare(*image, want), "");
        EXPECT_EQ(sprite->mNativeAlpha, nullptr); // no caches built
    }
    if (F.bits == 16 && !F.is555) {
        // Opaque 0xF800 (red) over black: 31/32 of the way, red 30.
        auto red = MakeImage(1, 1, [](int, int) { return 0xFFFF0000u; });
        red->SetVolatile(true);
        auto black = Target([](int, int) { return 0xFF000000u; });
        Graphics g(black.get());
        g.DrawImage(red.get(), 0, 0);
        // Both volatile forms agree on this value, since the masked one also ends at 0xF000, so
        // the check does not depend on the flag.
        EXPECT_EQ(black->mSurface->PixelAt(0, 0), 30u << 11);
    }
}

// --- Clipping, failed locks, what draws nothing -------------------------------------

TEST_P(SurfaceDraw, EveryRoutineClipsToTheSurface)
{
    // Called directly, past the drawing context's clipping.
    auto sprite = MakeImage(30, 16, &Sprite);
    auto keyed = MakeImage(20, 10, &Keyed);
    auto image = Target();
    std::vector<uint32_t> want = Pixels(*image);
    const Color colour(90, 180, 30, 140);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 15; ++x)
            want[size_t(y) * kW + size_t(x)] = RefFill(F, At(want, x, y), colour);
    for (int y = 40; y < kH; ++y)
        for (int x = 50; x < kW; ++x)
            want[size_t(y) * kW + size_t(x)] = RefAdd(F, At(want, x, y), colour);
    // The expectations below follow the order of the draws further down, because some areas
    // overlap. For example, the additive blit starts at row 10, where the mirrored blit above it
    // still has its last row, and it runs into the keyed copy from row 20 on.
    auto blit = [&](uint32_t d, uint32_t p) { return RefBlit(F, d, p, Color::White); };
    ExpectBlit(want, *sprite, -10, 40, Rect(0, 0, 30, 16), false, blit);
    ExpectBlit(want, *sprite, 50, -5, Rect(0, 0, 30, 16), true, blit);
    ExpectBlit(want, *sprite, -20, 20, Rect(0, 0, 30, 16), true, blit);
    ExpectBlit(want, *sprite, 55, 10, Rect(0, 0, 30, 16), false,
               [&](uint32_t d, uint32_t p) { return RefAddBlit(F, d, p, Color::White); });
    ExpectBlit(want, *keyed, 58, 20, Rect(0, 0, 20, 10), false,
               [&](uint32_t d, uint32_t p) { return (p >> 24) == 0 ? d : F.Native(p); });

    EXPECT_TRUE(image->NormalFillRect(Rect(-5, -5, 20, 25), colour));
    EXPECT_TRUE(image->AdditiveFillRect(Rect(50, 40, 100, 100), colour));
    EXPECT_TRUE(image->NormalBlit(sprite.get(), -10, 40, Rect(0, 0, 30, 16), Color::White));
    EXPECT_TRUE(image->NormalBlitMirror(sprite.get(), 50, -5, Rect(0, 0, 30, 16), Color::White));
    EXPECT_TRUE(image->NormalBlitMirror(sprite.get(), -20, 20, Rect(0, 0, 30, 16), Color::White));
    EXPECT_TRUE(image->AdditiveBlit(sprite.get(), 55, 10, Rect(0, 0, 30, 16), Color::White));
    EXPECT_TRUE(image->NormalBlit(keyed.get(), 58, 20, Rect(0, 0, 20, 10), Color::White));
    EXPECT_EQ(Compare(*image, want), "");

    // Lines through and beyond the surface draw the part on it.
    auto lines = Target();
    // RefLinePixels knows nothing of the surface's size and RefAAPixels bounds the neighbours
    // alone, so the loops filter the pixels themselves. The three lines are applied in drawing
    // order, each starting from the picture the previous ones left.
    want = Pixels(*lines);
    for (auto [x, y] : RefLinePixels(-20.5, -10, 90, 60))
        if (x >= 0 && y >= 0 && x < kW && y < kH)
            want[size_t(y) * kW + size_t(x)] = RefLine(F, At(want, x, y), colour);
    for (auto [x, y] : RefLinePixels(70, -3, -6, 50))
        if (x >= 0 && y >= 0 && x < kW && y < kH)
            want[size_t(y) * kW + size_t(x)] = RefAdd(F, At(want, x, y), colour);
    for (const Weighted& p : RefAAPixels(-10.5, 30.25, 80.5, 60.5, kW, kH))
        if (p.x >= 0 && p.y >= 0 && p.x < kW && p.y < kH)
            want[size_t(p.y) * kW + size_t(p.x)] = RefAA(F, At(want, p.x, p.y), colour, p.weight);
    EXPECT_TRUE(lines->NormalDrawLine(-20.5, -10, 90, 60, colour));
    EXPECT_TRUE(lines->AdditiveDrawLine(70, -3, -6, 50, colour));
    EXPECT_TRUE(lines->NormalDrawLineAA(-10.5, 30.25, 80.5, 60.5, colour));
    EXPECT_EQ(Compare(*lines, want), "");
    // Far beyond any surface: nothing is walked.
    EXPECT_FALSE(lines->NormalDrawLine(-1e12, 0, 1e12, 5, colour));
}

TEST_P(SurfaceDraw, AFailedLockDrawsNothingAndKeepsTheMemoryCopies)
{
    auto sprite = MakeImage(30, 16, &Sprite);
    auto keyed = MakeImage(20, 10, &Keyed);
    const Color colour(90, 180, 30, 140);
    const Span span{3, 2, 10};
    const uint8_t coverage[10] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    // Each entry calls one routine and returns its result. The last two call functions without a
    // result and return false themselves, so for them the checks on the surface and the memory
    // copy carry the test.
    const std::pair<const char*, std::function<bool(DDImage&)>> routines[] = {
        {"NormalFillRect", [&](DDImage& i) { return i.NormalFillRect(Rect(0, 0, 10, 10), colour); }},
        {"AdditiveFillRect", [&](DDImage& i) { return i.AdditiveFillRect(Rect(0, 0, 10, 10), colour); }},
        {"NormalDrawLine", [&](DDImage& i) { return i.NormalDrawLine(0, 0, 20, 9, colour); }},
        {"AdditiveDrawLine", [&](DDImage& i) { return i.AdditiveDrawLine(0, 0, 20, 9, colour); }},
        {"NormalDrawLineAA", [&](DDImage& i) { return i.NormalDrawLineAA(0, 0, 20, 9, colour); }},
        {"NormalBlit", [&](DDImage& i) { return i.NormalBlit(sprite.get(), 0, 0, Rect(0, 0, 30, 16), colour); }},
        {"NormalBlit copy", [&](DDImage& i) { return i.NormalBlit(keyed.get(), 0, 0, Rect(0, 0, 20, 10), Color::White); }},
        {"AdditiveBlit", [&](DDImage& i) { return i.AdditiveBlit(sprite.get(), 0, 0, Rect(0, 0, 30, 16), colour); }},
        {"NormalBlitMirror", [&](DDImage& i) { return i.NormalBlitMirror(sprite.get(), 0, 0, Rect(0, 0, 30, 16), colour); }},
        {"AdditiveBlitMirror",
         [&](DDImage& i) { return i.AdditiveBlitMirror(sprite.get(), 0, 0, Rect(0, 0, 30, 16), colour); }},
        {"FillScanLinesWithCoverage",
         [&](DDImage& i) {
             i.FillScanLinesWithCoverage(&span, 1, colour, DRAWMODE_NORMAL, coverage, 2, 3, 10, 1);
             return false;
         }},
        {"FillRect", [&](DDImage& i) {
             i.FillRect(Rect(0, 0, 10, 10), colour, DRAWMODE_NORMAL);
             return false;
         }},
    };
    for (const auto& [name, draw] : routines) {
        SCOPED_TRACE(name);
        auto image = Target();
        const std::vector<uint32_t> before = Pixels(*image);
        // The failure is set up after the target has been made and its pixels read, so that the
        // draw meets it and not the preparation. Starting from ConfigOf(F) keeps the surface
        // format the same.
        platform::DirectDrawConfig config = ConfigOf(F);
        config.lockFailures = 1;
        Configure(config);
        EXPECT_FALSE(draw(*image));
        // A lock that failed must not be counted, or the image would look locked from then on.
        EXPECT_EQ(image->mLockCount, 0);
        EXPECT_EQ(Compare(*image, before), "");
        EXPECT_NE(image->mBits, nullptr);
        EXPECT_FALSE(image->mSurface->IsLocked());
    }
}

TEST_P(SurfaceDraw, WhatDrawsNothingSaysSo)
{
    auto image = Target();
    const std::vector<uint32_t> before = Pixels(*image);
    class NotAMemoryImage : public Image {};
    // An image that is not a MemoryImage offers no pixels to these routines. They refuse it, yet
    // it is still expected to be marked as drawn.
    NotAMemoryImage other;
    other.mWidth = 4;
    other.mHeight = 4;
    EXPECT_FALSE(image->NormalBlit(&other, 0, 0, Rect(0, 0, 4, 4), Color::White));
    EXPECT_FALSE(image->AdditiveBlit(&other, 0, 0, Rect(0, 0, 4, 4), Color::White));
    EXPECT_FALSE(image->NormalBlitMirror(&other, 0, 0, Rect(0, 0, 4, 4), Color::White));
    EXPECT_TRUE(other.mDrawn);
    EXPECT_FALSE(image->AdditiveDrawLineAA(0, 0, 10, 10, Color::White));

    auto sprite = MakeImage(30, 16, &Sprite);
    // Set after the checks above, so that their refusals cannot come from this flag. From here on
    // the arguments are ordinary ones, and the flag is what must stop each routine.
    image->mNoSoftwareDraw = true;
    EXPECT_FALSE(image->NormalFillRect(Rect(0, 0, 10, 10), Color::White));
    EXPECT_FALSE(image->AdditiveFillRect(Rect(0, 0, 10, 10), Color::White));
    EXPECT_FALSE(image->NormalDrawLine(0, 0, 20, 9, Color::White));
    EXPECT_FALSE(image->AdditiveDrawLine(0, 0, 20, 9, Color::White));
    EXPECT_FALSE(image->NormalBlit(sprite.get(), 0, 0, Rect(0, 0, 30, 16), Color::White));
    EXPECT_FALSE(image->AdditiveBlit(sprite.get(), 0, 0, Rect(0, 0, 30, 16), Color::White));
    EXPECT_FALSE(image->NormalBlitMirror(sprite.get(), 0, 0, Rect(0, 0, 30, 16), Color::White));
    EXPECT_EQ(Compare(*image, before), "");
}

INSTANTIATE_TEST_SUITE_P(Formats, SurfaceDraw, ::testing::Values(&kX888, &k565, &k555),
                         [](const ::testing::TestParamInfo<const Format*>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and requires them to be unique, which the format names satisfy.
                             return std::string(info.param->name);
                         });

} // namespace

} // namespace ddimagesurfacetest
