// Rotated, stretched and mirrored blits drawn straight onto X8R8G8B8, 565 and
// 555 surfaces, through Graphics so that DDImage's dispatch takes part. The
// expected surface values come from a small reference below, written from the
// arithmetic of these blits channel by channel, not from the code under test.
#include "DisplayTestSupport.h"

#include "graphics/RotateSampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

// Apart from the helpers of the other test files built beside this one.
namespace ddimagesurfacexformtest {

using namespace Korvo;
using namespace displaytest;

namespace {

enum class Layout { X8R8G8B8, R5G6B5, X1R5G5B5 };

// The text serves the failure messages and also the suffix of the instantiated test names, so it
// must stay free of spaces and punctuation. The "?" after the switch is reached only by a value
// outside the three enumerators.
const char* NameOf(Layout layout)
{
    switch (layout) {
    case Layout::X8R8G8B8: return "X8R8G8B8";
    case Layout::R5G6B5: return "R5G6B5";
    case Layout::X1R5G5B5: return "X1R5G5B5";
    }
    return "?";
}

platform::DirectDrawConfig ConfigOf(Layout layout)
{
    platform::DirectDrawConfig config;
    // Both 16-bit layouts ask for the same desktop depth; only sixteenBitIs555 on the next line
    // tells 555 from 565.
    config.desktopBits = layout == Layout::X8R8G8B8 ? 32 : 16;
    config.sixteenBitIs555 = layout == Layout::X1R5G5B5;
    // Rows longer than their pixels: every row must be found at the pitch.
    config.extraPitchBytes = 12;
    return config;
}

// A surface layout, channel by channel (red, green, blue).
struct Format {
    int bitCount;
    // Position of the lowest bit of each channel within the surface value. In 565 the red field
    // starts at bit 11 and is 5 bits wide, so it covers bits 11 to 15.
    int shift[3];
    int bits[3];

    uint32_t Max(int c) const { return (1u << bits[c]) - 1; }
    // Shifts the field down before masking it, so the result is in field units and not in bytes:
    // 0xF800 in 565 gives a red of 31, not 248.
    uint32_t Channel(uint32_t v, int c) const { return (v >> shift[c]) & Max(c); }
};

Format FormatOf(Layout layout)
{
    switch (layout) {
    case Layout::X8R8G8B8: return {32, {16, 8, 0}, {8, 8, 8}};
    case Layout::R5G6B5: return {16, {11, 5, 0}, {5, 6, 5}};
    case Layout::X1R5G5B5: return {16, {10, 5, 0}, {5, 5, 5}};
    }
    // Reached only by a value outside the enumerators; the empty format then has zero bits
    // everywhere.
    return {};
}

uint32_t Byte(uint32_t argb, int c)
{
    // Channel 0 is red at shift 16, 1 is green at 8 and 2 is blue at 0, the same order as in
    // Format. Alpha is out of reach here, so callers take it with a shift by 24.
    return (argb >> (16 - 8 * c)) & 0xFF;
}

// The surface value of an ARGB colour: each channel keeps its high bits.
uint32_t ToSurface(const Format& f, uint32_t argb)
{
    // Alpha is dropped and the bits above the colour fields stay zero. For example 0xFFFDFDFD in
    // 565 has 253 >> 3 = 31, 253 >> 2 = 63 and again 31, which makes 0xFFFF; in 555 it makes
    // 0x7FFF.
    uint32_t v = 0;
    for (int c = 0; c < 3; ++c)
        v |= (Byte(argb, c) >> (8 - f.bits[c])) << f.shift[c];
    return v;
}

// The native value a blit reads: colour premultiplied by (alpha + 1) / 256
// in the surface layout, alpha in the top byte.
uint32_t Native(const Format& f, uint32_t argb)
{
    // With alpha 255 the factor is 256 / 256 and the colour is unchanged; with alpha 0 each byte
    // times 1 shifts down to 0, so a fully transparent pixel becomes the value 0. In between, byte
    // 200 at alpha 128 gives 200 * 129 >> 8 = 100. The product is taken on the full byte and cut
    // to the field width afterwards; the other order would round differently.
    const uint32_t a = argb >> 24;
    uint32_t v = a << 24;
    for (int c = 0; c < 3; ++c)
        v |= (((Byte(argb, c) * (a + 1)) >> 8) >> (8 - f.bits[c])) << f.shift[c];
    return v;
}

// The expected content of a surface.
struct Picture {
    Format f;
    int width, height;
    // Row by row without padding, unlike the surface itself, whose rows are longer than their
    // pixels.
    std::vector<uint32_t> v;

    // There is no range check, so a caller must have clipped x and y to the picture first.
    uint32_t& At(int x, int y) { return v[size_t(y) * size_t(width) + size_t(x)]; }

    // Stores the channels (each must fit its field) and the top byte.
    void Put(int x, int y, const uint32_t ch[3], uint32_t top = 0)
    {
        // On 16-bit formats the top byte is ignored. On 32-bit ones the whole value is replaced,
        // so a caller that passes no top expects the byte to become 0, whatever an earlier blit
        // stored there.
        uint32_t out = f.bitCount == 32 ? top << 24 : 0;
        for (int c = 0; c < 3; ++c) {
            // A channel too large for its field would carry into its neighbour and show up as a
            // wrong colour elsewhere; the check names the channel and the place instead.
            EXPECT_LE(ch[c], f.Max(c)) << "channel " << c << " overflows at " << x << "," << y;
            out |= ch[c] << f.shift[c];
        }
        At(x, y) = out;
    }
};

struct Pixels {
    int width, height;
    // Plain ARGB, not premultiplied. The references derive premultiplied values from it
    // themselves, through Native or by weighting with alpha.
    std::vector<uint32_t> argb;
    uint32_t At(int x, int y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
};

// A deterministic mixture of transparent, half-transparent and opaque pixels.
Pixels Sprite(int width, int height, uint32_t seed, int colours = 0)
{
    Pixels p{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    // The generator is a xorshift, whose state stays at 0 once it is 0, so the seed must not be 0.
    // One seed with the same size and colours gives the same picture in every run.
    uint32_t s = seed;
    auto next = [&] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    };
    for (uint32_t& px : p.argb) {
        // Of the four kinds, 0 is transparent, 1 takes an arbitrary alpha, and 2 and 3 are opaque.
        // Kind 1 draws one more number than the others, so changing this choice changes all pixels
        // that follow.
        const uint32_t kind = next() % 4;
        const uint32_t a = kind == 0 ? 0 : kind == 1 ? (next() & 0xFF) : 255;
        uint32_t rgb = next() & 0xFFFFFF;
        // Limits the RGB part to at most the given number of values, for images that are to be
        // turned into palette pictures. Alpha still varies, so there can be more distinct ARGB
        // values than this number.
        if (colours > 0)
            rgb = (rgb % uint32_t(colours)) * 0x0D1F29u & 0xFFFFFF;
        // Transparent pixels keep their random RGB, so a blit that lets it through despite alpha 0
        // gives a visible difference.
        px = (a << 24) | rgb;
    }
    return p;
}

std::unique_ptr<MemoryImage> ImageOf(const Pixels& p)
{
    auto image = std::make_unique<MemoryImage>(nullptr);
    image->SetBits(p.argb.data(), p.width, p.height);
    return image;
}

bool IsWhite(const Color& c)
{
    // Alpha counts too: (255, 255, 255, 200) is not white here and takes the tinted arithmetic.
    return c.mRed == 255 && c.mGreen == 255 && c.mBlue == 255 && c.mAlpha == 255;
}

// --- Reference: rotated blits ------------------------------------------------

struct RotateArgs {
    // Where the top left corner of the source part lies before turning, in surface coordinates,
    // that is after any translation of the Graphics.
    float x, y;
    Rect src;
    // Also in surface coordinates. A test that draws through a translated Graphics has to add the
    // translation to it by hand.
    Rect clip;
    Color color;
    // 0 is the normal blend; any other value is taken as additive.
    int mode;
    // In radians. With y growing downwards, a positive angle turns the picture counterclockwise: a
    // point right of the centre moves up.
    double angle;
    // The centre of the turn, measured from (x, y) and not from the surface origin.
    float cx, cy;
};

// Works backwards: for each surface row it finds the source position of the first column, then
// walks along the row in 16.16 fixed point, mixes four neighbouring texels at each step and blends
// the result onto pic. The truncations and their order are part of the expected result, so a
// formula that is equal on paper may give other pixels.
void ReferenceRotate(Picture& pic, const Pixels& source, const RotateArgs& a, bool rgbOrder)
{
    // The destination box: the turned corners, clipped.
    const float c = float(std::cos(a.angle)), s = float(std::sin(a.angle));
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    const float W = float(a.src.mWidth), H = float(a.src.mHeight);
    const float corners[4][2] = {{0, 0}, {W, 0}, {0, H}, {W, H}};
    for (int i = 0; i < 4; ++i) {
        // The corners are computed in float, while the walk below uses doubles from a separate
        // cosine and sine. Merging the two could move the box by a pixel.
        float X = a.x + a.cx + (corners[i][0] - a.cx) * c + (corners[i][1] - a.cy) * s;
        float Y = a.y + a.cy + (corners[i][1] - a.cy) * c - (corners[i][0] - a.cx) * s;
        // Keeps far-off places within a range that still converts to int.
        X = std::clamp(X, -1e7f, 1e7f);
        Y = std::clamp(Y, -1e7f, 1e7f);
        minX = i == 0 ? X : std::min(minX, X);
        maxX = i == 0 ? X : std::max(maxX, X);
        minY = i == 0 ? Y : std::min(minY, Y);
        maxY = i == 0 ? Y : std::max(maxY, Y);
    }
    // Left and top stay fractional here. The truncation comes later, with x0 and the row number,
    // after the size has been taken from the exact edges.
    const double left = std::max<double>(minX, a.clip.mX), top = std::max<double>(minY, a.clip.mY);
    const double width = std::min<double>(maxX, double(a.clip.mX) + a.clip.mWidth) - left;
    const double height = std::min<double>(maxY, double(a.clip.mY) + a.clip.mHeight) - top;
    if (width <= 0 || height <= 0)
        return;

    const double cd = std::cos(a.angle), sd = std::sin(a.angle);
    // Source steps per surface column in 65536ths, truncated toward zero. Without a turn they are
    // exactly 65536 and 0; a very small sine also becomes 0 and takes the branches for a constant
    // coordinate.
    const int64_t dU = int64_t(cd * 65536), dV = int64_t(sd * 65536);
    // For x = 5.5 and a source 20 wide, left is 5.5 and width 20, so x0 is 5 and last is 19. A box
    // narrower than one pixel still has column 0, because a value between -1 and 0 truncates to 0.
    const int x0 = int(left), last = int(width - 1.0);
    const int64_t sw = a.src.mWidth, sh = a.src.mHeight;
    const bool white = IsWhite(a.color);
    const uint32_t k[3] = {uint32_t(a.color.mRed), uint32_t(a.color.mGreen), uint32_t(a.color.mBlue)};
    const uint32_t ka = uint32_t(a.color.mAlpha);
    const Format& f = pic.f;

    // The height is a double, so a fractional rest adds a row: 14.5 gives rows 0 to 14.
    for (int row = 0; row < height; ++row) {
        const int y = int(top) + row;
        // Measured from the centre of the turn to the first column of the row; the next two lines
        // turn this offset back into the source. For x = 5.5 and no turn it is -0.5, so U is
        // -32768.
        const double DX = x0 - a.cx - a.x, DY = y - a.cy - a.y;
        const int64_t U = int64_t((cd * DX - sd * DY + a.cx) * 65536);
        const int64_t V = int64_t((cd * DY + sd * DX + a.cy) * 65536);
        // The range of columns whose four texels all lie inside the source part. The branches
        // below narrow it once for each source axis, and an end below start leaves the row
        // untouched.
        int64_t start = 0, end = last;
        if (dU <= -1) {
            // The walk goes left in the source, so a start left of it can never enter.
            if (U < 0)
                continue;
            // With U = 20 * 65536, a step of -65536 and 20 columns this is 163839 / 65536,
            // truncated to 2. Column 2 then reads texels 18 and 19, while column 1 would need
            // texel 20.
            start = std::max(start, (sw * 65536 - U - 0x27FFF) / dU);
            end = std::min(end, (0x7FFF - U) / dU);
        } else if (dU >= 1) {
            // The walk goes right, and a start on or after the last texel column has no right
            // neighbour left.
            if ((U >> 16) >= sw - 1)
                continue;
            // For U = -32768 and a step of 65536 this is 98304 / 65536 = 1, so the walk begins
            // half a texel inside. With 20 source columns the next line gives 1245185 / 65536 =
            // 19, where the texels are 18 and 19.
            start = std::max(start, (0x10000 - U) / dU);
            end = std::min(end, (sw * 65536 - U - 0x17FFF) / dU);
        } else if (U < 0 || U >= sw * 65536 - 0x10000) {
            // Without a step the coordinate is the same for the whole row, so one test decides
            // about all its columns.
            continue;
        }
        if (dV <= -1) {
            if (V < 0)
                continue;
            start = std::max(start, (sh * 65536 - V - 0x27FFF) / dV);
            // Not the same bound as for the columns: here the walk may go down to coordinate 0,
            // whereas the horizontal one stops at 0x7FFF or above. From 3 * 65536 with a step of
            // -65536 this gives 3, the horizontal formula gives 2.
            end = std::min(end, -(V / dV));
        } else if (dV >= 1) {
            if ((V >> 16) >= sh - 1)
                continue;
            start = std::max(start, (0x10000 - V) / dV);
            end = std::min(end, (sh * 65536 - V - 0x17FFF) / dV);
        } else if (V < 0 || V >= sh * 65536 - 0x10000) {
            // An unturned picture comes here. At y = 3.25 the first row has V = -16384 and draws
            // nothing, since it has no texel row above it.
            continue;
        }
        for (int64_t n = start; n <= end; ++n) {
            const int64_t u = U + n * dU, v = V + n * dV;
            const int j = int(u >> 16), i = int(v >> 16);
            const uint32_t texel[4] = {source.At(a.src.mX + j, a.src.mY + i), source.At(a.src.mX + j + 1, a.src.mY + i),
                                       source.At(a.src.mX + j, a.src.mY + i + 1),
                                       source.At(a.src.mX + j + 1, a.src.mY + i + 1)};
            // Clearing the lowest bit and adding 1 makes the fraction odd, from 1 to 65535. It is
            // thus never 0, even exactly on a texel, and a whole place does not give full weight
            // to one texel.
            const uint64_t fx = (uint64_t(u) & 0xFFFE) + 1, fy = (uint64_t(v) & 0xFFFE) + 1;
            // Exactly on a texel both fractions are 1, so the weights are 65535 * 65535 >> 16 =
            // 65534 for the first texel and 0 for the other three.
            const uint64_t w[4] = {((65536 - fx) * (65536 - fy)) >> 16, (fx * (65536 - fy)) >> 16,
                                   ((65536 - fx) * fy) >> 16, (fx * fy) >> 16};
            uint32_t T = 0, S[3] = {0, 0, 0};
            for (int q = 0; q < 4; ++q) {
                // The texel's share of the coverage, in 256ths. An opaque texel with weight 65534
                // gives 254, not 255.
                uint32_t A = uint32_t((w[q] * (texel[q] >> 24)) >> 16);
                // Only the normal tinted blit scales the coverage by the colour's alpha; the
                // additive one brings that alpha in through its factor below.
                if (a.mode == 0 && !white)
                    A = (A * ka) >> 8;
                T += A;
                // Weighting the colour with the share premultiplies it, so transparent texels add
                // no colour. The sums are bytes times 256, which is why the shifts below count
                // from 16.
                for (int ch = 0; ch < 3; ++ch)
                    S[ch] += Byte(texel[q], ch) * A;
            }
            const int x = x0 + int(n);
            const uint32_t d = pic.At(x, y);
            // What is left for the old pixel. Rounding down keeps the coverage at 254 or less, so
            // this is at least 2 and cannot wrap below zero.
            const uint32_t I = 256 - T;
            uint32_t out[3];
            for (int ch = 0; ch < 3; ++ch) {
                const uint32_t dc = f.Channel(d, ch), wc = uint32_t(f.bits[ch]);
                if (a.mode != 0) {
                    // A white draw multiplies by 255 / 256 and not by 1, so it adds slightly less
                    // than the texels hold.
                    const uint32_t factor = white ? 255 : k[ch] * ka / 255;
                    // Red is cut to its field before the multiplication, green and blue after it.
                    // For an opaque white texel exactly hit in 565 the sum is 64770: red is 31 *
                    // 255 >> 8 = 30, green 63 and blue 31.
                    const uint32_t added =
                        ch == 0 ? ((S[0] >> (16 - wc)) * factor) >> 8 : (S[ch] * factor) >> (24 - wc);
                    // Sums saturate at the field's maximum and do not wrap into the next channel.
                    out[ch] = std::min(dc + added, f.Max(ch));
                } else if (!white) {
                    // Here it is blue that is rounded early, losing its low eight bits before the
                    // multiplication. The colour counts as k + 1, so a component of 255 leaves the
                    // channel as it is. Its alpha is already in the sums.
                    const uint32_t part =
                        ch < 2 ? (S[ch] * (k[ch] + 1)) >> (24 - wc) : ((S[2] >> 8) * (k[2] + 1)) >> (16 - wc);
                    out[ch] = part + ((dc * I) >> 8);
                } else if (rgbOrder && f.bitCount == 16) {
                    // The old pixel is weighted with only five bits of what is left. A rest below
                    // 8, as under every opaque neighbourhood, becomes 0 and drops the old value
                    // entirely.
                    out[ch] = ((dc * (I >> 3)) >> 5) + ((S[ch] >> 8) >> (8 - wc));
                } else if (rgbOrder) {
                    out[ch] = (S[ch] >> 8) + ((dc * I) >> 8);
                } else {
                    // The colour part equals that of the two branches above, since successive
                    // right shifts add up. What differs is the weight of the old pixel, kept here
                    // in 256ths, so rgbOrder changes results on 16-bit surfaces alone.
                    out[ch] = (S[ch] >> (16 - wc)) + ((dc * I) >> 8);
                }
            }
            pic.Put(x, y, out);
        }
    }
}

// --- Reference: stretches ------------------------------------------------------

struct StretchArgs {
    Rect dest;
    Rect src;
    Rect clip;
    Color color;
    int mode;
};

// The clipped destination and the source area it shows; false when none.
bool ReferenceClip(const StretchArgs& a, bool mirror, Rect& c, double f[4])
{
    // Fills c with the visible part of the destination and f with the x, y, width and height of
    // the source area it shows, in fractional source pixels. The caller must not use either when
    // the result is false.
    const Rect& D = a.dest;
    const Rect& S = a.src;
    if (D.mWidth <= 0 || D.mHeight <= 0)
        return false;
    const int64_t x1 = std::max(D.mX, a.clip.mX);
    // The far edges are added in 64 bits, so large rectangles cannot overflow an int.
    const int64_t x2 = std::min(int64_t(D.mX) + D.mWidth, int64_t(a.clip.mX) + a.clip.mWidth);
    const int64_t y1 = std::max(D.mY, a.clip.mY);
    const int64_t y2 = std::min(int64_t(D.mY) + D.mHeight, int64_t(a.clip.mY) + a.clip.mHeight);
    c = (x2 < x1 || y2 < y1) ? Rect() : Rect(int(x1), int(y1), int(x2 - x1), int(y2 - y1));
    // Source pixels per destination pixel, from the unclipped rectangles. Clipping must not change
    // the scale, only cut away part of the picture.
    const double kx = double(S.mWidth) / D.mWidth, ky = double(S.mHeight) / D.mHeight;
    // A mirrored picture shows its left source edge at the right, so the offset counts what is cut
    // off on the right. Destination (-6, 20, 40, 22) in clip (2, 3, 38, 30) is visible from 2 to
    // 34 with a scale of 0.5: nothing is missing on the right, f[0] is 0, and the 8 hidden columns
    // take 4 source columns off the width, leaving 16.
    f[0] = mirror ? S.mX + (double(D.mX) + D.mWidth - c.mWidth - c.mX) * kx : S.mX + (double(c.mX) - D.mX) * kx;
    f[1] = S.mY + (double(c.mY) - D.mY) * ky;
    f[2] = S.mWidth + (double(c.mWidth) - D.mWidth) * kx;
    f[3] = S.mHeight + (double(c.mHeight) - D.mHeight) * ky;
    return f[2] > 0 && f[3] > 0;
}

void ReferenceNearest(Picture& pic, const Pixels& source, const StretchArgs& a, bool mirror)
{
    // Steps through the clipped area in 16.16 fixed point and takes the texel under each position
    // without any mixing. The blend works on Native values, that is on channels already reduced to
    // the surface's fields.
    Rect c;
    double f[4];
    if (!ReferenceClip(a, mirror, c, f))
        return;
    const Format& fmt = pic.f;
    // The step is truncated, so the walk falls slightly behind and does not run past the source:
    // 20 columns over 37 pixels give a step of 35424, and the last pixel reads 36 * 35424 >> 16 =
    // 19.
    const int64_t X0 = int64_t(f[0] * 65536), dX = int64_t(f[2] * 65536 / c.mWidth);
    const int64_t dY = int64_t(f[3] * 65536 / c.mHeight);
    int64_t Y = int64_t(f[1] * 65536);
    const bool white = IsWhite(a.color);
    const uint32_t ka = uint32_t(a.color.mAlpha);
    const uint32_t F[3] = {uint32_t(a.color.mRed) * ka / 255, uint32_t(a.color.mGreen) * ka / 255,
                           uint32_t(a.color.mBlue) * ka / 255};
    for (int r = 0; r < c.mHeight; ++r, Y += dY) {
        int64_t X = X0;
        for (int n = 0; n < c.mWidth; ++n, X += dX) {
            const int sx = int(X >> 16), sy = int(Y >> 16);
            EXPECT_TRUE(sx >= 0 && sx < source.width && sy >= 0 && sy < source.height) << sx << "," << sy;
            const uint32_t v = Native(fmt, source.At(sx, sy));
            // The source is still read from left to right; a mirrored blit just writes from the
            // right edge of the clipped area toward the left.
            const int x = mirror ? c.mX + c.mWidth - 1 - n : c.mX + n, y = c.mY + r;
            const uint32_t d = pic.At(x, y);
            uint32_t out[3];
            uint32_t topByte = 0;
            if (a.mode == 0 && white) {
                const uint32_t alpha = v >> 24;
                // A skipped pixel keeps its old value including the top byte, which is not the
                // same as writing it back through Put.
                if (alpha == 0)
                    continue;
                for (int ch = 0; ch < 3; ++ch)
                    out[ch] = ((fmt.Channel(d, ch) * (256 - alpha)) >> 8) + fmt.Channel(v, ch);
                // Only this normal white blend leaves the source's alpha in the top byte of a
                // 32-bit surface. The tinted and additive ones store 0 there.
                topByte = alpha;
            } else if (a.mode == 0) {
                // The coverage after the colour's alpha: an opaque texel with a colour alpha of
                // 180 gives 180, so the old pixel keeps 76 / 256. F holds the colour times the
                // same alpha, for instance 200 * 180 / 255 = 141.
                const uint32_t K = (v >> 24) * ka / 255;
                if (K == 0)
                    continue;
                for (int ch = 0; ch < 3; ++ch)
                    out[ch] = (fmt.Channel(d, ch) * (256 - K) + fmt.Channel(v, ch) * F[ch]) >> 8;
            } else {
                // Tests the whole native value and not just alpha. A black texel with some alpha
                // adds nothing to the colour but is still written, which clears the top byte.
                if (v == 0)
                    continue;
                for (int ch = 0; ch < 3; ++ch) {
                    const uint32_t added = white ? fmt.Channel(v, ch) : fmt.Channel(v, ch) * F[ch] / 256;
                    out[ch] = std::min(fmt.Channel(d, ch) + added, fmt.Max(ch));
                }
            }
            pic.Put(x, y, out, topByte);
        }
    }
}

// The filtered stretch of an opaque source enlarged by linear interpolation
// (no reduction), then copied opaque onto the surface.
void ReferenceFilteredEnlargement(Picture& pic, const Pixels& source, const StretchArgs& a)
{
    Rect c;
    double f[4];
    if (!ReferenceClip(a, false, c, f))
        return;
    // The formulas below hold for enlargement in both directions only. A failed assertion leaves
    // just this helper, with the picture as it was.
    ASSERT_GT(c.mWidth, f[2]);
    ASSERT_GT(c.mHeight, f[3]);
    // The source rows the area touches, from the one holding its top edge and cut off at the
    // bottom of the source. The vertical pass counts its rows from here.
    const int y0 = std::max(0, int(std::floor(f[1])));
    const int rows = std::min(int(std::ceil(f[1] - std::floor(f[1]) + f[3])), source.height - y0);
    // The step is chosen so that the last pixel lands on the last source column: 5 columns over 17
    // pixels give 4 / 16 = 0.25, and pixel 16 samples at 4.0. A single pixel would divide by zero
    // and takes the plain ratio.
    const double l = c.mWidth == 1 ? f[2] / c.mWidth : (f[2] - 1) / (c.mWidth - 1);
    const double u = c.mHeight == 1 ? f[3] / c.mHeight : (f[3] - 1) / (c.mHeight - 1);
    // Horizontal pass: cells of the span rows, in 257ths.
    std::vector<std::array<int64_t, 4>> cells(size_t(rows) * size_t(c.mWidth));
    for (int i = 0; i < rows; ++i)
        for (int n = 0; n < c.mWidth; ++n) {
            const double w = f[0] + l * n;
            const int left = int(w);
            // At position 0.25 the left texel weighs 0.75 * 257, truncated to 192, and the right
            // one gets the remaining 65. Taking the rest from 257 keeps the sum exact despite the
            // truncation.
            const int64_t wa = int64_t((1 - (w - left)) * 257);
            // The last column has no right neighbour, so it stands in for itself.
            const uint32_t p = source.At(left, y0 + i), q = source.At(std::min(left + 1, source.width - 1), y0 + i);
            for (int ch = 0; ch < 4; ++ch) {
                const int shift = ch == 3 ? 24 : 16 - 8 * ch;
                cells[size_t(i) * size_t(c.mWidth) + size_t(n)][size_t(ch)] =
                    ((p >> shift) & 0xFF) * wa + ((q >> shift) & 0xFF) * (257 - wa);
            }
        }
    // Vertical pass in 256ths, then the blend into the empty temporary image
    // and the opaque copy onto the surface.
    for (int n = 0; n < c.mHeight; ++n) {
        const double v = (f[1] - std::trunc(f[1])) + u * n;
        const int b = int(v);
        // The weights of both passes multiply to 257 * 256 = 65792, a little more than 65536. An
        // even colour therefore survives the shift by 16 unchanged: 255 * 65792 >> 16 is still
        // 255.
        const int64_t wb = int64_t((1 - (v - b)) * 256);
        const int b1 = std::min(b + 1, rows - 1);
        for (int m = 0; m < c.mWidth; ++m) {
            uint32_t value[4];
            for (int ch = 0; ch < 4; ++ch)
                value[ch] = uint32_t((cells[size_t(b) * size_t(c.mWidth) + size_t(m)][size_t(ch)] * wb +
                                      cells[size_t(b1) * size_t(c.mWidth) + size_t(m)][size_t(ch)] * (256 - wb)) >>
                                     16);
            // The copy below assumes an opaque result. An alpha under 255 would need a blend with
            // the old pixel.
            ASSERT_EQ(value[3], 255u);
            uint32_t out[3];
            // The multiplication by 255 / 256 lowers every value except 0 by one, so 255 becomes
            // 254 before it is cut to the field.
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = ((255 * value[ch]) >> 8) >> (8 - pic.f.bits[ch]);
            pic.Put(c.mX + m, c.mY + n, out);
        }
    }
}

// --- Fixture -----------------------------------------------------------------

class SurfaceXform : public DisplayFixture, public ::testing::WithParamInterface<Layout> {
protected:
    static constexpr int kWidth = 48;
    static constexpr int kHeight = 36;

    // Leaves the surface and mExpected with the same opaque background, so a test has to repeat in
    // the reference just what it draws. The failure checks are EXPECTs and do not stop the test by
    // themselves.
    SurfaceXform() : DisplayFixture(320, 240, ConfigOf(GetParam())), mFormat(FormatOf(GetParam()))
    {
        EXPECT_EQ(Init(), 0);
        mDest = std::make_unique<DDImage>(mDisplay.get());
        mBackground = Sprite(kWidth, kHeight, 77);
        // Opaque pixels let the image have a surface; one with partial alpha gets none.
        for (uint32_t& p : mBackground.argb)
            p |= 0xFF000000u;
        mDest->SetBits(mBackground.argb.data(), kWidth, kHeight);
        EXPECT_TRUE(mDest->GenerateSurface());
        mExpected = Picture{mFormat, kWidth, kHeight, {}};
        // The top byte is expected to start at 0, although the background's own alpha is 255.
        for (uint32_t p : mBackground.argb)
            mExpected.v.push_back(ToSurface(mFormat, p));
    }

    uint32_t SurfaceAt(int x, int y) { return mDest->mSurface->PixelAt(x, y); }

    // The first pixel where the surface differs from the expected picture
    // (under the given value mask), as text; "" when they agree.
    std::string Difference(uint32_t mask = 0xFFFFFFFFu)
    {
        if (mDest->mSurface == nullptr)
            return "no surface";
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // The mask is applied to both values. Tests use it to leave out the alpha byte of
                // 32-bit surfaces where that byte is not part of what they check.
                const uint32_t got = SurfaceAt(x, y) & mask, want = mExpected.At(x, y) & mask;
                if (got != want) {
                    char text[96];
                    std::snprintf(text, sizeof(text), "(%d,%d): %08x instead of %08x", x, y, got, want);
                    return text;
                }
            }
        return "";
    }

    Rect Whole() const { return Rect(0, 0, kWidth, kHeight); }

    Format mFormat;
    // Built on the raw pointer of the base fixture's display. As a member of the derived class it
    // is destroyed before that display.
    std::unique_ptr<DDImage> mDest;
    Pixels mBackground;
    Picture mExpected;
};

// Clears the RGB-order flag for its life.
struct ScopedNoRgbOrder {
    // The old value is taken before the flag is cleared. The destructor restores it even when an
    // assertion leaves the test early, which matters because the flag is global and another test
    // asserts that it is set.
    ScopedNoRgbOrder() : mOld(gDisplayRGBOrder) { gDisplayRGBOrder = false; }
    ~ScopedNoRgbOrder() { gDisplayRGBOrder = mOld; }
    bool mOld;
};

// --- Rotated blits -------------------------------------------------------------

TEST_P(SurfaceXform, RotatedBlitsMatchThePerFormatArithmetic)
{
    // The reference is called with rgbOrder true below, which is right only while this flag is
    // set.
    ASSERT_TRUE(gDisplayRGBOrder);
    const Pixels sprite = Sprite(20, 14, 5);
    const Pixels few = Sprite(20, 14, 9, 40);
    auto image = ImageOf(sprite);
    auto palette = ImageOf(few);
    ASSERT_TRUE(palette->Palletize());

    struct Step {
        const char* name;
        MemoryImage* image;
        const Pixels* pixels;
        RotateArgs args;
        std::function<void(Graphics&)> draw;
    };
    const Rect all = Whole();
    const Color tint(90, 200, 255, 170), addTint(255, 60, 10, 200);
    // Every step pairs a draw through Graphics with the arguments that describe the same blit to
    // the reference. The pictures pile up: each blit blends onto the result of those before it, so
    // a new step in the middle changes what the later ones start from.
    const std::vector<Step> steps = {
        {"sub-pixel", image.get(), &sprite, {5.5f, 3.25f, Rect(0, 0, 20, 14), all, Color::White, 0, 0.0, 0, 0},
         [&](Graphics& g) { g.DrawImageF(image.get(), 5.5f, 3.25f); }},
        {"white", image.get(), &sprite, {20.4f, 10.6f, Rect(0, 0, 20, 14), all, Color::White, 0, 0.61, 8, 6},
         [&](Graphics& g) { g.DrawImageRotatedF(image.get(), 20.4f, 10.6f, 0.61, 8, 6); }},
        {"tinted", image.get(), &sprite, {12.0f, 14.5f, Rect(0, 0, 20, 14), all, tint, 0, -1.9, 3.5f, 8},
         [&](Graphics& g) {
             g.SetColorizeImages(true);
             g.SetColor(tint);
             g.DrawImageRotatedF(image.get(), 12.0f, 14.5f, -1.9, 3.5f, 8);
         }},
        {"additive", image.get(), &sprite, {25.7f, 9.1f, Rect(0, 0, 20, 14), all, Color::White, 1, 2.8, 10, 7},
         [&](Graphics& g) {
             g.SetDrawMode(DRAWMODE_ADDITIVE);
             g.DrawImageRotatedF(image.get(), 25.7f, 9.1f, 2.8, 10, 7);
         }},
        {"additive-tinted", image.get(), &sprite, {5.5f, 5.5f, Rect(0, 0, 20, 14), all, addTint, 1, 4.0, 0, 0},
         [&](Graphics& g) {
             g.SetDrawMode(DRAWMODE_ADDITIVE);
             g.SetColorizeImages(true);
             g.SetColor(addTint);
             g.DrawImageRotatedF(image.get(), 5.5f, 5.5f, 4.0, 0, 0);
         }},
        {"palette", palette.get(), &few, {14.3f, 13.7f, Rect(0, 0, 20, 14), all, Color::White, 0, -2.0, 10, 7},
         [&](Graphics& g) { g.DrawImageRotatedF(palette.get(), 14.3f, 13.7f, -2.0, 10, 7); }},
        {"palette-additive", palette.get(), &few, {2.3f, 1.7f, Rect(0, 0, 20, 14), all, Color::White, 1, 0.3, 10, 7},
         [&](Graphics& g) {
             g.SetDrawMode(DRAWMODE_ADDITIVE);
             g.DrawImageRotatedF(palette.get(), 2.3f, 1.7f, 0.3, 10, 7);
         }},
        // Neither turned nor between texels: each pixel takes one texel's
        // share, drawn plain, tinted, added, from a palette, and in part.
        {"whole place", image.get(), &sprite, {5.0f, 3.0f, Rect(0, 0, 20, 14), all, Color::White, 0, 0.0, 0, 0},
         [&](Graphics& g) { g.DrawImageF(image.get(), 5.0f, 3.0f); }},
        {"whole place, tinted", image.get(), &sprite, {12.0f, 4.0f, Rect(0, 0, 20, 14), all, tint, 0, 0.0, 0, 0},
         [&](Graphics& g) {
             g.SetColorizeImages(true);
             g.SetColor(tint);
             g.DrawImageF(image.get(), 12.0f, 4.0f);
         }},
        {"whole place, additive", image.get(), &sprite,
         {4.0f, 6.0f, Rect(0, 0, 20, 14), all, addTint, 1, 0.0, 0, 0},
         [&](Graphics& g) {
             g.SetDrawMode(DRAWMODE_ADDITIVE);
             g.SetColorizeImages(true);
             g.SetColor(addTint);
             g.DrawImageF(image.get(), 4.0f, 6.0f);
         }},
        {"whole place, palette", palette.get(), &few, {2.0f, 1.0f, Rect(0, 0, 20, 14), all, Color::White, 0, 0.0, 0, 0},
         [&](Graphics& g) { g.DrawImageF(palette.get(), 2.0f, 1.0f); }},
        {"whole place, clipped", image.get(), &sprite,
         {3.0f + 7.0f, 2.0f + 4.0f, Rect(3, 2, 15, 11), Rect(7, 6, 12, 9), Color::White, 0, 0.0, 0, 0},
         [&](Graphics& g) {
             // The reference arguments above already hold the sum: the image at (7, 4) lands at
             // (10, 6), and the clip at (4, 4) becomes (7, 6).
             g.Translate(3, 2);
             g.SetClipRect(4, 4, 12, 9);
             g.DrawImageF(image.get(), 7.0f, 4.0f, Rect(3, 2, 15, 11));
         }},
        // Translated, clipped, and a part of the source.
        {"clipped", image.get(), &sprite,
         {3.0f + 7.25f, 2.0f + 4.5f, Rect(3, 2, 15, 11), Rect(7, 6, 22, 17), Color::White, 0, 1.2, 7, 5},
         [&](Graphics& g) {
             // Again the translation moves both: the clip ends at (7, 6) and the image at (10.25,
             // 6.5).
             g.Translate(3, 2);
             g.SetClipRect(4, 4, 22, 17);
             g.DrawImageRotatedF(image.get(), 7.25f, 4.5f, 1.2, 7, 5, Rect(3, 2, 15, 11));
         }},
    };
    for (const Step& step : steps) {
        // A fresh Graphics for every step, so that colour, draw mode, translation and clip do not
        // carry over.
        Graphics g(mDest.get());
        step.draw(g);
        ReferenceRotate(mExpected, *step.pixels, step.args, true);
        EXPECT_EQ(mDest->mBits, nullptr) << step.name; // the surface is the master copy
        // Stops at the first mismatch, because the following steps would start from a wrong
        // surface and all report differences.
        ASSERT_EQ(Difference(), "") << NameOf(GetParam()) << " " << step.name;
    }
    EXPECT_NE(palette->mPaletteIndices, nullptr); // drawn from, never expanded
}

TEST_P(SurfaceXform, RotatedBlitsOfOtherLayoutsGoThroughTheMasks)
{
    // Without the RGB-order flag the white rows take the general arithmetic.
    ScopedNoRgbOrder noOrder;
    const Pixels sprite = Sprite(16, 12, 31);
    auto image = ImageOf(sprite);
    Graphics g(mDest.get());
    g.DrawImageRotatedF(image.get(), 9.3f, 7.6f, 0.45, 8, 6);
    // Its last argument selects the general formula for white, with the old pixel weighted in
    // 256ths.
    ReferenceRotate(mExpected, sprite, {9.3f, 7.6f, Rect(0, 0, 16, 12), Whole(), Color::White, 0, 0.45, 8, 6}, false);
    EXPECT_EQ(Difference(), "");
}

TEST_P(SurfaceXform, OpaqueNeighbourhoodsWithLittleRoomLeftReplaceThePixel)
{
    // Every opaque neighbourhood has a coverage of 251 to 254; the packed
    // 16-bit rows then keep nothing of the old value (a 32-bit one keeps up
    // to 2 / 256 of it).
    const Pixels white{4, 3, std::vector<uint32_t>(12, 0xFFFFFFFFu)};
    auto image = ImageOf(white);
    Graphics g(mDest.get());
    g.DrawImageF(image.get(), 10, 10);
    if (mFormat.bitCount == 16) {
        // These are the first and last pixels drawn: at a whole place the range formulas leave
        // columns 11 and 12 and rows 10 and 11 of the 4 by 3 picture. The coverage is 254, so the
        // colour is 255 * 254 >> 8 = 253 = 0xFD, and the remaining 2 >> 3 is 0.
        EXPECT_EQ(SurfaceAt(11, 10), ToSurface(mFormat, 0xFFFDFDFDu));
        EXPECT_EQ(SurfaceAt(12, 11), ToSurface(mFormat, 0xFFFDFDFDu));
    }
    ReferenceRotate(mExpected, white, {10, 10, Rect(0, 0, 4, 3), Whole(), Color::White, 0, 0.0, 0, 0}, true);
    EXPECT_EQ(Difference(), "");
}

TEST_P(SurfaceXform, ABlitDrawnAgainAtOnePlaceBlendsTheSourceAsItIsNow)
{
    // A picture drawn the same way frame after frame keeps its samples: each
    // draw must still blend onto what lies under it now, show the source's
    // pixels of now, and follow a new place, part or clip, as the first draw
    // of each did.
    const Pixels first = Sprite(20, 14, 5);
    Pixels second = Sprite(20, 14, 23);
    const Pixels few = Sprite(20, 14, 9, 40);
    auto image = ImageOf(first);
    auto palette = ImageOf(few);
    ASSERT_TRUE(palette->Palletize());
    // Names the pixels the image holds at the moment. A step that changes the image must move this
    // pointer or update what it points to, or the reference draws an outdated picture.
    const Pixels* shown = &first;
    struct Draw {
        const char* name;
        RotateArgs args;
        bool palette = false;
        std::function<void()> before; // what changes before this draw
    };
    const Rect all = Whole();
    const RotateArgs place{5.5f, 3.25f, Rect(0, 0, 20, 14), all, Color::White, 0, 0.0, 0, 0};
    const RotateArgs whole{6.0f, 2.0f, Rect(0, 0, 20, 14), all, Color::White, 0, 0.0, 0, 0};
    // Source part (2, 1) is drawn two pixels right and one down from the earlier place, so its
    // texels fall on the same fractions as in the whole picture.
    const RotateArgs part{5.5f + 2, 3.25f + 1, Rect(2, 1, 15, 11), Rect(4, 3, 14, 9), Color::White, 0, 0.0, 0, 0};
    auto repaint = [&](uint32_t seed) {
        // What lies under the picture changes (an opaque blit writes each
        // pixel's own value).
        Pixels under = Sprite(kWidth, kHeight, seed);
        for (uint32_t& p : under.argb)
            p |= 0xFF000000u;
        auto back = ImageOf(under);
        Graphics g(mDest.get());
        g.DrawImage(back.get(), 0, 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // The expected picture takes over the surface as it is, including the top byte the
                // opaque blit may have left. The next line then checks the colour against the
                // source, so a wrong blit is not silently adopted.
                mExpected.At(x, y) = SurfaceAt(x, y);
                ASSERT_EQ(SurfaceAt(x, y) & 0xFFFFFFu, ToSurface(mFormat, under.At(x, y)) & 0xFFFFFFu);
            }
    };
    // The order matters. Repeated draws give the image the chance to keep its samples, and the
    // step after them changes one thing, the pixels, place, part or clip, that kept samples must
    // not ignore.
    const std::vector<Draw> draws = {
        {"first", place, false, nullptr},
        {"again", place, false, [&] { repaint(101); }},
        {"and again", place, false, [&] { repaint(102); }},
        {"its pixels changed", place, false,
         [&] {
             image->SetBits(second.argb.data(), second.width, second.height);
             shown = &second;
             repaint(103);
         }},
        {"once more", place, false, [&] { repaint(104); }},
        {"drawn into", place, false,
         [&] {
             Graphics into(image.get());
             into.SetColor(Color(10, 200, 30, 255));
             into.FillRect(3, 2, 6, 5);
             // Reads the picture back after the fill and stores it in second, to which shown
             // already points. The pixel at (4, 3) lies inside the filled rectangle, so its value
             // proves that the fill arrived.
             const uint32_t* now = image->GetBits();
             second.argb.assign(now, now + second.argb.size());
             ASSERT_EQ(second.At(4, 3), 0xFF0AC81Eu);
             repaint(105);
         }},
        {"drawn into, again", place, false, [&] { repaint(106); }},
        {"moved by a fraction", {5.75f, 3.25f, Rect(0, 0, 20, 14), all, Color::White, 0, 0.0, 0, 0}, false,
         [&] { repaint(107); }},
        {"a part, clipped", part, false, [&] { repaint(108); }},
        {"a part, clipped, again", part, false, [&] { repaint(109); }},
        {"at a whole place", whole, false, [&] { repaint(113); }},
        {"at a whole place, again", whole, false, [&] { repaint(114); }},
        {"at a whole place, once more", whole, false, [&] { repaint(115); }},
        {"a palette picture", place, true, [&] { repaint(110); }},
        {"a palette picture, again", place, true, [&] { repaint(111); }},
        {"a palette picture, once more", place, true, [&] { repaint(112); }},
        // Samples made ahead for whole places: read from the first draw at
        // one, wherever it lands; a place between pixels samples anew.
        {"made ahead, at a whole place", whole, false,
         [&] {
             image->KeepWholePixelSamples();
             repaint(116);
         }},
        {"made ahead, a part at a whole place, clipped",
         {6.0f + 2, 2.0f + 1, Rect(2, 1, 15, 11), Rect(4, 3, 14, 9), Color::White, 0, 0.0, 0, 0}, false,
         [&] { repaint(117); }},
        {"made ahead, moved by a fraction", place, false, [&] { repaint(118); }},
        {"made ahead, its pixels changed", whole, false,
         [&] {
             image->SetBits(first.argb.data(), first.width, first.height);
             shown = &first;
             repaint(119);
         }},
        {"made ahead, a palette picture", whole, true,
         [&] {
             palette->KeepWholePixelSamples();
             repaint(120);
         }},
    };
    for (const Draw& draw : draws) {
        // Runs before the Graphics for the blit is made, as it may repaint the surface and replace
        // the source's pixels.
        if (draw.before)
            draw.before();
        Graphics g(mDest.get());
        const RotateArgs& a = draw.args;
        MemoryImage* source = draw.palette ? palette.get() : image.get();
        g.SetClipRect(a.clip);
        g.DrawImageF(source, a.x, a.y, a.src);
        ReferenceRotate(mExpected, draw.palette ? few : *shown, a, true);
        ASSERT_EQ(Difference(), "") << NameOf(GetParam()) << " " << draw.name;
        if (std::string(draw.name) == "and again") {
            // Drawn from the kept samples by now.
            ASSERT_NE(image->mKeptSamples, nullptr);
            EXPECT_TRUE(image->mKeptSamples->full);
        }
        // Finds the steps by the beginning of their name, so renaming one of them would silently
        // drop this check.
        if (std::string(draw.name).rfind("made ahead", 0) == 0) {
            // Made ahead and kept through the draws, until the pixels change.
            const bool changed = std::string(draw.name) == "made ahead, its pixels changed";
            // After the change of pixels either the whole record or its texels must be gone; in
            // the other steps both must still be there, even after a draw between pixels.
            EXPECT_EQ(source->mKeptSamples == nullptr || source->mKeptSamples->texels.empty(), changed)
                << draw.name;
        }
    }
}

// --- Stretched and mirrored blits -----------------------------------------------------

TEST_P(SurfaceXform, NearestStretchesAndMirrorsMatchThePerFormatArithmetic)
{
    const Pixels sprite = Sprite(20, 14, 11);
    const Pixels few = Sprite(12, 10, 3, 30);
    auto image = ImageOf(sprite);
    auto palette = ImageOf(few);
    ASSERT_TRUE(palette->Palletize());

    struct Step {
        const char* name;
        const Pixels* pixels;
        StretchArgs args;
        bool mirror;
        std::function<void(Graphics&)> draw;
    };
    const Rect all = Whole();
    const Color tint(200, 90, 40, 180), addTint(60, 255, 120, 150);
    // As with the rotated steps, the blits pile up on one surface and must be repeated in the
    // reference in the same order. The mirror flag and the arguments have to describe what the
    // lambda beside them draws.
    const std::vector<Step> steps = {
        {"enlarge", &sprite, {Rect(3, 4, 37, 23), Rect(0, 0, 20, 14), all, Color::White, 0}, false,
         [&](Graphics& g) { g.DrawImage(image.get(), 3, 4, 37, 23); }},
        {"reduce", &sprite, {Rect(30, 2, 9, 7), Rect(0, 0, 20, 14), all, Color::White, 0}, false,
         [&](Graphics& g) { g.DrawImage(image.get(), 30, 2, 9, 7); }},
        {"tinted", &sprite, {Rect(6, 8, 31, 19), Rect(0, 0, 20, 14), all, tint, 0}, false,
         [&](Graphics& g) {
             g.SetColorizeImages(true);
             g.SetColor(tint);
             g.DrawImage(image.get(), 6, 8, 31, 19);
         }},
        {"additive", &sprite, {Rect(1, 1, 25, 30), Rect(0, 0, 20, 14), all, Color::White, 1}, false,
         [&](Graphics& g) {
             g.SetDrawMode(DRAWMODE_ADDITIVE);
             g.DrawImage(image.get(), 1, 1, 25, 30);
         }},
        {"additive-tinted", &sprite, {Rect(20, 10, 27, 21), Rect(2, 1, 15, 12), all, addTint, 1}, false,
         [&](Graphics& g) {
             g.SetDrawMode(DRAWMODE_ADDITIVE);
             g.SetColorizeImages(true);
             g.SetColor(addTint);
             g.DrawImage(image.get(), Rect(20, 10, 27, 21), Rect(2, 1, 15, 12));
         }},
        {"palette", &few, {Rect(4, 3, 29, 25), Rect(0, 0, 12, 10), all, Color::White, 0}, false,
         [&](Graphics& g) { g.DrawImage(palette.get(), 4, 3, 29, 25); }},
        {"off-the-edges", &sprite, {Rect(-7, -5, 33, 21), Rect(0, 0, 20, 14), all, Color::White, 0}, false,
         [&](Graphics& g) { g.DrawImage(image.get(), -7, -5, 33, 21); }},
        {"mirror", &sprite, {Rect(5, 6, 30, 20), Rect(0, 0, 20, 14), all, Color::White, 0}, true,
         [&](Graphics& g) { g.DrawImageMirror(image.get(), Rect(5, 6, 30, 20), Rect(0, 0, 20, 14)); }},
        // The mirrored stretch samples nearest pixels even when asked for filtering.
        {"mirror-unfast", &sprite, {Rect(12, 2, 17, 11), Rect(0, 0, 20, 14), all, Color::White, 0}, true,
         [&](Graphics& g) {
             // Overrides the fast stretch that the loop below switches on before each draw.
             g.SetFastStretch(false);
             g.DrawImageMirror(image.get(), Rect(12, 2, 17, 11), Rect(0, 0, 20, 14));
         }},
        {"mirror-clipped", &sprite, {Rect(-6, 20, 40, 22), Rect(0, 0, 20, 14), Rect(2, 3, 38, 30), tint, 0}, true,
         [&](Graphics& g) {
             g.SetClipRect(2, 3, 38, 30);
             g.SetColorizeImages(true);
             g.SetColor(tint);
             g.DrawImageMirror(image.get(), Rect(-6, 20, 40, 22), Rect(0, 0, 20, 14));
         }},
        {"mirror-additive", &few, {Rect(14, 4, 24, 20), Rect(0, 0, 12, 10), all, addTint, 1}, true,
         [&](Graphics& g) {
             g.SetDrawMode(DRAWMODE_ADDITIVE);
             g.SetColorizeImages(true);
             g.SetColor(addTint);
             g.DrawImageMirror(palette.get(), Rect(14, 4, 24, 20), Rect(0, 0, 12, 10));
         }},
    };
    for (const Step& step : steps) {
        Graphics g(mDest.get());
        // Without this a plain stretch would be filtered, and the nearest-pixel reference would
        // not apply.
        g.SetFastStretch(true);
        step.draw(g);
        ReferenceNearest(mExpected, *step.pixels, step.args, step.mirror);
        EXPECT_EQ(mDest->mBits, nullptr) << step.name;
        ASSERT_EQ(Difference(), "") << NameOf(GetParam()) << " " << step.name;
    }
    EXPECT_NE(palette->mPaletteIndices, nullptr);
}

TEST_P(SurfaceXform, PurgedSourcesAreStretchedFromTheirNativeValues)
{
    // A purged image keeps only its native values, which are all the
    // nearest-pixel loops read: it is drawn without being expanded again.
    const Pixels sprite = Sprite(14, 10, 23);
    MemoryImage image(&mApp);
    image.SetBits(sprite.argb.data(), 14, 10);
    // The two assertions that follow make sure the premise holds: the ARGB pixels are gone and the
    // native values are there.
    image.PurgeBits();
    ASSERT_EQ(image.mBits, nullptr);
    ASSERT_NE(image.mNativeAlpha, nullptr);
    Graphics g(mDest.get());
    g.SetFastStretch(true);
    g.DrawImage(&image, 3, 2, 30, 25);
    g.DrawImageMirror(&image, Rect(20, 9, 21, 15), Rect(0, 0, 14, 10));
    EXPECT_EQ(image.mBits, nullptr);
    // The two stretches overlap, so the reference has to repeat them in the order they were drawn.
    ReferenceNearest(mExpected, sprite, {Rect(3, 2, 30, 25), Rect(0, 0, 14, 10), Whole(), Color::White, 0}, false);
    ReferenceNearest(mExpected, sprite, {Rect(20, 9, 21, 15), Rect(0, 0, 14, 10), Whole(), Color::White, 0}, true);
    EXPECT_EQ(Difference(), "");
}

TEST_P(SurfaceXform, MirroredStretchesDrawTheMirroredPicture)
{
    // A one-to-one mirrored stretch of opaque pixels is the picture turned
    // left to right.
    Pixels opaque = Sprite(10, 6, 21);
    for (uint32_t& p : opaque.argb)
        p |= 0xFF000000u;
    auto image = ImageOf(opaque);
    Graphics g(mDest.get());
    g.DrawImageMirror(image.get(), Rect(4, 5, 10, 6), Rect(0, 0, 10, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(SurfaceAt(4 + 9 - x, 5 + y) & 0xFFFFFFu, ToSurface(mFormat, opaque.At(x, y))) << x << "," << y;
}

TEST_P(SurfaceXform, FilteredStretchesOfOpaqueImagesAreExact)
{
    Pixels opaque = Sprite(5, 4, 13);
    for (uint32_t& p : opaque.argb)
        p |= 0xFF000000u;
    auto image = ImageOf(opaque);
    Graphics g(mDest.get());
    // From 5 by 4 to 17 by 13 both steps are exactly 0.25, as 4 / 16 and 3 / 12. Fast stretch is
    // not asked for, which leads to the filtered path.
    g.DrawImage(image.get(), 6, 9, 17, 13);
    ReferenceFilteredEnlargement(mExpected, opaque, {Rect(6, 9, 17, 13), Rect(0, 0, 5, 4), Whole(), Color::White, 0});
    // The blit that puts the resampled picture on the surface may store an
    // alpha byte on 32-bit surfaces: only the colour is compared.
    EXPECT_EQ(Difference(mFormat.bitCount == 32 ? 0xFFFFFFu : 0xFFFFu), "");
    EXPECT_EQ(mDest->mBits, nullptr);
}

TEST_P(SurfaceXform, FilteredStretchesApplyTheSourceAlphaOnce)
{
    // White at alpha 128 enlarged over black and over grey 200: the filtered
    // colour over the old one at weight 128 / 256, 127 and 227. Applying the
    // alpha twice gave 63 and 163 (dark fringes).
    auto dest = std::make_unique<DDImage>(mDisplay.get());
    std::vector<uint32_t> background(40 * 12);
    for (size_t i = 0; i < background.size(); ++i)
        background[i] = (i % 40) < 20 ? 0xFF000000u : 0xFFC8C8C8u;
    dest->SetBits(background.data(), 40, 12);
    ASSERT_TRUE(dest->GenerateSurface());
    const Pixels half{4, 4, std::vector<uint32_t>(16, 0x80FFFFFFu)};
    auto image = ImageOf(half);
    Graphics g(dest.get());
    g.DrawImage(image.get(), 2, 2, 8, 8);
    g.DrawImage(image.get(), 24, 2, 8, 8);
    for (int c = 0; c < 3; ++c) {
        const int drop = 8 - mFormat.bits[c];
        // The pixel lies well inside the first enlarged picture, over black, and the one below it
        // inside the second, over grey. There 200 * 128 / 256 = 100 is added to 127. Both are
        // compared in field units, with a tolerance of one for rounding.
        EXPECT_NEAR(int(mFormat.Channel(dest->mSurface->PixelAt(5, 5), c)), 127 >> drop, 1) << c;
        EXPECT_NEAR(int(mFormat.Channel(dest->mSurface->PixelAt(27, 5), c)), (127 + 100) >> drop, 1) << c;
    }
}

TEST_P(SurfaceXform, TheHardwareStretchBlitsTheSourceRectangleInWholePixels)
{
    // A surface image drawn fast, white, normal and without partial alpha is
    // stretched by the display: F = (10.25, 0, 30.75, 8) blits source
    // columns 10 to 40 (right edge 41 exclusive).
    auto sourcePixels = Sprite(41, 8, 17);
    for (uint32_t& p : sourcePixels.argb)
        p |= 0xFF000000u;
    auto source = std::make_unique<DDImage>(mDisplay.get());
    source->SetBits(sourcePixels.argb.data(), 41, 8);
    ASSERT_TRUE(source->GenerateSurface());
    // Has the same background as mDest but receives the blit straight from the display layer, so
    // the test compares two surfaces and needs no reference arithmetic.
    auto twin = std::make_unique<DDImage>(mDisplay.get());
    twin->SetBits(mBackground.argb.data(), kWidth, kHeight);
    ASSERT_TRUE(twin->GenerateSurface());

    Graphics g(mDest.get());
    g.SetFastStretch(true);
    // Five of the 20 destination columns lie left of the surface. At 41 / 20 = 2.05 source columns
    // each, they cut off 10.25 and leave 30.75.
    g.DrawImage(source.get(), -5, 3, 20, 8);
    // Right and bottom edges are exclusive: 15 columns from 0 and 8 rows from 3.
    const platform::DDRect dst{0, 3, 15, 11}, src{10, 0, 41, 8};
    platform::DDBltFx fx;
    ASSERT_EQ(twin->mSurface->Blt(&dst, source->mSurface, &src, platform::ddblt::kWait, &fx), 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(SurfaceAt(x, y), twin->mSurface->PixelAt(x, y)) << x << "," << y;
    EXPECT_EQ(mDest->mBits, nullptr);
}

// --- Failures and limits ------------------------------------------------------------

TEST_P(SurfaceXform, AFailedLockDrawsNothingAndKeepsTheMemoryCopy)
{
    const Pixels sprite = Sprite(20, 14, 5);
    auto image = ImageOf(sprite);
    // The draws must leave this copy in place. In the other tests a successful blit drops it,
    // because the surface then becomes the master.
    ASSERT_NE(mDest->mBits, nullptr);
    platform::DirectDrawConfig config = ConfigOf(GetParam());
    config.lockFailures = -1;
    Configure(config);
    Graphics g(mDest.get());
    g.SetFastStretch(true);
    // Four ways to draw are tried: turned, between pixels, stretched and mirrored.
    g.DrawImageRotatedF(image.get(), 10.5f, 3.5f, 0.7, 10, 7);
    g.DrawImageF(image.get(), 1.5f, 2.5f);
    g.DrawImage(image.get(), 2, 3, 30, 20);
    g.DrawImageMirror(image.get(), Rect(2, 3, 30, 20), Rect(0, 0, 20, 14));
    // The usual configuration returns before the surface is read for the comparison.
    Configure(ConfigOf(GetParam()));
    EXPECT_EQ(Difference(), "");
    ASSERT_NE(mDest->mBits, nullptr);
    EXPECT_TRUE(std::equal(mBackground.argb.begin(), mBackground.argb.end(), mDest->mBits));
}

TEST_P(SurfaceXform, BlitsReachingPastTheSurfaceDrawOnlyOnIt)
{
    const Pixels sprite = Sprite(30, 24, 8);
    auto image = ImageOf(sprite);
    const Rect huge(-1000, -1000, 3000, 3000);
    // Called on the image itself and not through Graphics, which would have clipped to the surface
    // first. The reference gets the surface as its clip, so the blit is expected to cut the huge
    // clip down by itself.
    mDest->BlitRotated(image.get(), -4.5f, -3.25f, Rect(0, 0, 30, 24), huge, Color::White, 0, 0.5, 15, 12);
    ReferenceRotate(mExpected, sprite, {-4.5f, -3.25f, Rect(0, 0, 30, 24), Whole(), Color::White, 0, 0.5, 15, 12},
                    true);
    ASSERT_EQ(Difference(), "") << "rotated";
    mDest->BlitRotated(image.get(), 30.5f, 20.25f, Rect(0, 0, 30, 24), huge, Color(9, 99, 199, 99), 1, 2.5, 0, 0);
    ReferenceRotate(mExpected, sprite,
                    {30.5f, 20.25f, Rect(0, 0, 30, 24), Whole(), Color(9, 99, 199, 99), 1, 2.5, 0, 0}, true);
    ASSERT_EQ(Difference(), "") << "rotated additive";
    // The destination starts left of and above the surface and ends beyond it, so all four edges
    // are cut.
    mDest->StretchBlit(image.get(), Rect(-20, -15, 90, 70), Rect(0, 0, 30, 24), huge, Color::White, 0, true);
    ReferenceNearest(mExpected, sprite, {Rect(-20, -15, 90, 70), Rect(0, 0, 30, 24), Whole(), Color::White, 0}, false);
    ASSERT_EQ(Difference(), "") << "stretch";
    mDest->StretchBlitMirrored(image.get(), Rect(-25, -10, 100, 60), Rect(0, 0, 30, 24), huge, Color::White, 1, true);
    ReferenceNearest(mExpected, sprite, {Rect(-25, -10, 100, 60), Rect(0, 0, 30, 24), Whole(), Color::White, 1}, true);
    ASSERT_EQ(Difference(), "") << "mirror";
}

TEST_P(SurfaceXform, ImagesThatCannotBeDrawnFromDrawNothing)
{
    // A source that is no memory image: nothing drawn, the surface stays the
    // master copy.
    Image plain;
    plain.mWidth = 8;
    plain.mHeight = 8;
    mDest->BlitRotated(&plain, 1, 1, Rect(0, 0, 8, 8), Whole(), Color::White, 0, 0.3, 0, 0);
    // The image is marked as drawn and the memory copy of the destination is dropped even though
    // no pixel changed.
    EXPECT_TRUE(plain.mDrawn);
    EXPECT_EQ(mDest->mBits, nullptr);
    EXPECT_EQ(Difference(), "");

    // A surface image whose surface cannot be read back has no pixels to
    // give: every path draws nothing (and nothing crashes).
    auto source = std::make_unique<DDImage>(mDisplay.get());
    const Pixels sprite = Sprite(12, 9, 2);
    std::vector<uint32_t> opaque = sprite.argb;
    for (uint32_t& p : opaque)
        p |= 0xFF000000u;
    source->SetBits(opaque.data(), 12, 9);
    ASSERT_TRUE(source->GenerateSurface());
    // Leaves the source with its surface alone; the flag set on the next line then keeps its
    // pixels from being read back.
    source->DeleteNonSurfaceData();
    source->mNoSoftwareDraw = true;
    Graphics g(mDest.get());
    g.SetColorizeImages(true);
    // An alpha of 200 makes the colour other than white, which keeps the draws below out of the
    // hardware stretch; that one would not need the pixels.
    g.SetColor(Color(255, 255, 255, 200));
    g.DrawImageRotatedF(source.get(), 3, 4, 0.5, 6, 4);
    g.SetFastStretch(true);
    g.DrawImage(source.get(), 0, 0, 30, 20);
    g.DrawImageMirror(source.get(), Rect(0, 0, 30, 20), Rect(0, 0, 12, 9));
    // Repeats the stretch on the filtered path, after the nearest-pixel one above.
    g.SetFastStretch(false);
    g.DrawImage(source.get(), 0, 0, 30, 20);
    EXPECT_EQ(Difference(), "");

    // Sends the same draws to the destination's memory pixels. The flag is taken back before the
    // surface is asked for, so that the comparison sees what these draws left.
    mDest->mMemoryOnly = true;
    g.DrawImageRotatedF(source.get(), 3, 4, 0.5, 6, 4);
    g.DrawImage(source.get(), 0, 0, 30, 20);
    mDest->mMemoryOnly = false;
    ASSERT_NE(mDest->GetSurface(), nullptr);
    EXPECT_EQ(Difference(), "");
}

TEST_P(SurfaceXform, DestinationsThatMayNotBeDrawnKeepTheirPixels)
{
    const Pixels sprite = Sprite(12, 9, 2);
    auto image = ImageOf(sprite);
    // The rotated blit leaves an image marked not to be drawn in software alone.
    mDest->mNoSoftwareDraw = true;
    mDest->BlitRotated(image.get(), 3, 4, Rect(0, 0, 12, 9), Whole(), Color::White, 0, 0.5, 6, 4);
    mDest->mNoSoftwareDraw = false;
    EXPECT_EQ(Difference(), "");
    // The blit gave up before touching anything, so the memory copy is still there, unlike after
    // the plain image in the test before.
    EXPECT_NE(mDest->mBits, nullptr);

    // An image with partial alpha has no surface: the stretch loops cannot
    // lock it, and a mirrored stretch clipped to nothing must not drop the
    // bits, its only pixels.
    auto alpha = std::make_unique<DDImage>(mDisplay.get());
    std::vector<uint32_t> pixels(16 * 16, 0x80402010u);
    alpha->SetBits(pixels.data(), 16, 16);
    alpha->StretchBlitMirrored(image.get(), Rect(0, 0, 16, 16), Rect(0, 0, 12, 9), Rect(0, 0, 16, 16), Color::White, 0,
                               true);
    // Destination and clip do not overlap here: one starts at (20, 20), the other ends at 16.
    alpha->StretchBlitMirrored(image.get(), Rect(20, 20, 16, 16), Rect(0, 0, 12, 9), Rect(0, 0, 16, 16), Color::White,
                               0, true);
    alpha->StretchBlit(image.get(), Rect(0, 0, 16, 16), Rect(0, 0, 12, 9), Rect(0, 0, 16, 16), Color::White, 0, true);
    // Nor can the display hardware stretch into it.
    auto surfaceSource = std::make_unique<DDImage>(mDisplay.get());
    std::vector<uint32_t> opaque(12 * 9, 0xFF102030u);
    surfaceSource->SetBits(opaque.data(), 12, 9);
    ASSERT_TRUE(surfaceSource->GenerateSurface());
    alpha->StretchBlit(surfaceSource.get(), Rect(0, 0, 16, 16), Rect(0, 0, 12, 9), Rect(0, 0, 16, 16), Color::White,
                       0, true);
    ASSERT_NE(alpha->mBits, nullptr);
    EXPECT_EQ(alpha->mSurface, nullptr);
    // Checks all 16 * 16 pixels, so none of the four stretches above may have written even one.
    EXPECT_TRUE(std::all_of(alpha->mBits, alpha->mBits + 256, [](uint32_t p) { return p == 0x80402010u; }));
}

// Each test runs once for every layout. The lambda's result becomes part of the test name, for
// example Layouts/SurfaceXform.MirroredStretchesDrawTheMirroredPicture/R5G6B5.
INSTANTIATE_TEST_SUITE_P(Layouts, SurfaceXform,
                         ::testing::Values(Layout::X8R8G8B8, Layout::R5G6B5, Layout::X1R5G5B5),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(NameOf(info.param)); });

} // namespace

} // namespace ddimagesurfacexformtest
