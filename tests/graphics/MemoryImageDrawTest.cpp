/*
 * Holds the drawing calls of MemoryImage (fills, lines, blits and triangles) to values worked out
 * by hand, to a second form of the blend arithmetic, or to checksums of whole pictures. The larger
 * blit tests keep a copy of the old destination pixels, make the call, then feed old pixel and
 * source pixel to the functions in ref; the results must agree bit for bit, so even the rounding
 * in ref matters. Triangle drawing is checked through a recording callback put in the rasterizer's
 * place, whose arguments are then inspected. Side effects such as the change count, the drawn flag
 * and the word just past the pixels are watched as well.
 */
#include "graphics/MemoryImage.h"
#include "graphics/TriangleRaster.h"

#include "tests/support/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace memoryimagedrawtest {

using namespace Korvo;
using namespace imagetest;
// Other test files bring image makers of the same names to the global
// scope, where the directive above puts these; declared here, these win.
using imagetest::At;
using imagetest::Solid;

namespace {

// The blend arithmetic written out plainly, with real divisions and no
// shortcuts, to hold the optimised loops against.
namespace ref {

// Pixels are packed as alpha, red, green, blue from the top byte down, so shift is 16 for red, 8
// for green and 0 for blue.
uint32_t Ch(uint32_t p, int shift)
{
    return (p >> shift) & 0xFF;
}

// Gives the resulting alpha n and the source's share w of the blended colour, both up to 255. Over
// an opaque destination n is 255 and w is simply a; over an empty one with a = 128, n is 128 and w
// is 128 * 255 / 128 = 255, so the colour comes almost wholly from the source. The callers return
// early when a is 0, because with da also 0 the second line would divide by zero.
void Weights(uint32_t da, uint32_t a, uint32_t& n, uint32_t& w)
{
    n = da + ((255 - da) * a) / 255;
    w = (a * 255) / n;
}

uint32_t NormalWhiteOpaque(uint32_t D, uint32_t S)
{
    const uint32_t sa = S >> 24;
    if (sa == 0)
        return D;
    // Needed for an exact copy: the blend below would weight the source by 255 / 256 and turn a
    // channel of 255 over black into 254.
    if (sa == 255)
        return S;
    // Red and blue are blended together in one word, each product shifted down before the sum, and
    // the mask drops the fraction bits of red that fall into green's place. For D = 0xFF0000FF and
    // S = 0x80FF0000 the two halves are 0x00007F and 0x7F8000, which leaves 0x7F007F. Green is
    // shifted once, after its sum, so it can round differently from the other two.
    const uint32_t rb = ((((D & 0xFF00FF) * (256 - sa)) >> 8) + (((S & 0xFF00FF) * sa) >> 8)) & 0xFF00FF;
    const uint32_t g = (((D & 0xFF00) * (256 - sa) + (S & 0xFF00) * sa) >> 8) & 0xFF00;
    return 0xFF000000u | rb | g;
}

// Has no shortcut for an opaque source, unlike NormalWhiteOpaque: with sa = 255 the weight w is
// 255, so a source channel of 255 over black comes out as 254. That difference is what tells the
// two white paths apart in the tests.
uint32_t NormalWhite(uint32_t D, uint32_t S)
{
    const uint32_t sa = S >> 24;
    if (sa == 0)
        return D;
    uint32_t n, w;
    Weights(D >> 24, sa, n, w);
    const uint32_t rb = ((((D & 0xFF00FF) * (256 - w)) >> 8) + (((S & 0xFF00FF) * w) >> 8)) & 0xFF00FF;
    const uint32_t g = (((D & 0xFF00) * (256 - w) + (S & 0xFF00) * w) >> 8) & 0xFF00;
    return (n << 24) | rb | g;
}

// k is the grey level shared by the three channels and ca the colour's alpha, which scales the
// source alpha before the weights are taken.
uint32_t NormalGrey(uint32_t D, uint32_t S, uint32_t k, uint32_t ca)
{
    const uint32_t a = (S >> 24) * ca / 255;
    if (a == 0)
        return D;
    uint32_t n, w;
    Weights(D >> 24, a, n, w);
    const uint32_t t = (((S & 0xFF00FF) * k) >> 8) & 0xFF00FF;
    const uint32_t rb = (((t * w) >> 8) + (((D & 0xFF00FF) * (256 - w)) >> 8)) & 0xFF00FF;
    // Green is multiplied by w and k at once and truncated once, while red and blue were already
    // truncated when scaled by k. With S white, k = 128 and w = 255 over black, green gives 127
    // but red and blue give 126. The product still fits: 0xFF00 * 255 * 255 is just under 2^32.
    const uint32_t g = ((((S & 0xFF00) * w * k) >> 16) + (((D & 0xFF00) * (256 - w)) >> 8)) & 0xFF00;
    return (n << 24) | rb | g;
}

uint32_t NormalColour(uint32_t D, uint32_t S, const Color& c)
{
    const uint32_t a = (S >> 24) * uint32_t(c.mAlpha) / 255;
    if (a == 0)
        return D;
    uint32_t n, w;
    Weights(D >> 24, a, n, w);
    const uint32_t r = (Ch(S, 16) * w * uint32_t(c.mRed) + Ch(D, 16) * (256 - w) * 256) >> 16;
    const uint32_t g = (Ch(S, 8) * w * uint32_t(c.mGreen) + Ch(D, 8) * (256 - w) * 256) >> 16;
    // Blue truncates its two terms separately, while red and green add first and truncate once, so
    // blue can end one lower. With source and destination channels of 255, w = 128 and a colour
    // channel of 254, the terms are 126.5 and 127.5: red and green give 254, blue gives 126 + 127
    // = 253.
    const uint32_t b = ((Ch(S, 0) * w * uint32_t(c.mBlue)) >> 16) + ((Ch(D, 0) * (256 - w)) >> 8);
    return (n << 24) | (r << 16) | (g << 8) | b;
}

// Works out what each channel adds in t, then sums and clamps. srcAlpha says whether the source
// alpha weights the addition; without it, even a source pixel of alpha 0 adds its full colour.
uint32_t Additive(uint32_t D, uint32_t S, const Color& c, bool srcAlpha)
{
    const uint32_t sa = S >> 24;
    uint32_t t[3];
    for (int i = 0; i < 3; ++i) {
        const uint32_t s = Ch(S, 16 - 8 * i);
        // White skips the scaling by k, so the source channel is added exactly; going through the
        // other branch with k = 255 would turn 255 into 254.
        if (c == Color::White) {
            t[i] = srcAlpha ? (s * sa) >> 8 : s;
        } else {
            const uint32_t k = uint32_t(c[i]) * uint32_t(c.mAlpha) / 255;
            if (!srcAlpha)
                t[i] = (s * k) >> 8;
            else if (i < 2)
                t[i] = (s * k * sa) >> 16;
            else
                t[i] = (((k * s) >> 8) * sa) >> 8;
        }
    }
    // The destination keeps its own alpha: an additive blit changes only the colour channels.
    uint32_t out = D & 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
        const uint32_t v = Ch(D, 16 - 8 * i) + t[i];
        out |= (v > 255 ? 255 : v) << (16 - 8 * i);
    }
    return out;
}

} // namespace ref

// One tint and destination setup for the normal blits. When flagsOpaque is false the tests call
// SetImageMode(true, true) on the destination, so that its flags allow alpha whatever the pixels
// hold.
struct BlitCase {
    const char* name;
    Color color;
    bool destOpaque;  // every destination pixel opaque
    bool flagsOpaque; // and its flags say so: the run-length path for white
};

// The order matters: the blit golden test pairs these rows with its checksums by position, so a
// new row needs a checksum at the same place. The last row has opaque pixels without opaque flags,
// so it expects NormalWhite and not the run-length result.
const BlitCase kBlitCases[] = {
    {"white-opaque-dest", Color::White, true, true},
    {"white", Color::White, false, false},
    {"grey", Color(128, 128, 128, 200), false, false},
    {"grey-opaque-dest", Color(77, 77, 77, 255), true, true},
    {"colour", Color(255, 64, 10, 180), false, false},
    {"colour-opaque-dest", Color(20, 200, 90, 255), true, true},
    {"white-opaque-pixels", Color::White, true, false},
};

uint32_t RefNormal(const BlitCase& c, uint32_t D, uint32_t S)
{
    // White has to be tested first, since its three channels are equal and it would otherwise pass
    // for a grey. flagsOpaque makes a difference for white only.
    if (c.color == Color::White)
        return c.flagsOpaque ? ref::NormalWhiteOpaque(D, S) : ref::NormalWhite(D, S);
    if (c.color.mRed == c.color.mGreen && c.color.mGreen == c.color.mBlue)
        return ref::NormalGrey(D, S, uint32_t(c.color.mRed), uint32_t(c.color.mAlpha));
    return ref::NormalColour(D, S, c.color);
}

// A destination whose pixels are opaque when its flags say so (the run-length
// path assumes that), else mixed.
MemoryImage MakeDest(int w, int h, bool opaque, uint32_t seed)
{
    std::vector<uint32_t> pixels = MixedPixels(w, h, seed);
    if (opaque)
        for (uint32_t& p : pixels)
            p |= 0xFF000000u;
    return MakeImage(w, h, pixels);
}

} // namespace

// --- Fills ------------------------------------------------------------------

TEST(MemoryImageFill, ExactValues)
{
    struct Case {
        uint32_t dest;
        Color color;
        int mode;
        uint32_t expected;
    };
    // In the second row an empty destination gives N = 128 and w = 255, so 10, 20 and 30 become 9,
    // 19 and 29. In the third w = 128, and each channel is its own half plus 127, as in 5 + 127 =
    // 0x84. An additive fill clamps, 200 + 100 becoming 255, and sets the alpha to 255, where an
    // additive blit keeps it.
    const Case cases[] = {
        {0x00000000u, Color(10, 20, 30, 255), 0, 0xFF0A141Eu},
        {0x00000000u, Color(10, 20, 30, 128), 0, 0x8009131Du},
        {0xFFFFFFFFu, Color(10, 20, 30, 128), 0, 0xFF84898Eu},
        {0x12345678u, Color(10, 20, 30, 0), 0, 0x12345678u},
        {0x80C80A0Au, Color(100, 0, 0, 255), 1, 0xFFFF0A0Au},
        {0x00102030u, Color(255, 255, 255, 51), 1, 0xFF435363u}, // k = 51 * 255 / 255
        {0x00000000u, Color(10, 20, 30, 255), 2, 0xFF0A141Eu},   // any other mode fills normally
    };
    for (const Case& c : cases) {
        MemoryImage image = Solid(3, 3, c.dest);
        // Only the middle pixel of the nine is filled; the two corners checked below show that
        // nothing spilled over.
        image.FillRect(Rect(1, 1, 1, 1), c.color, c.mode);
        EXPECT_EQ(At(image, 1, 1), c.expected) << std::hex << c.dest << " mode " << c.mode;
        EXPECT_EQ(At(image, 0, 0), c.dest);
        EXPECT_EQ(At(image, 2, 2), c.dest);
    }
}

TEST(MemoryImageFill, FillAndClearMarkTheChange)
{
    MemoryImage image = Solid(4, 4, 0xFF000000u);
    // Asked for before the fill, so that a null mRLAlpha afterwards means the fill dropped it and
    // not that it was never requested.
    image.GetRLAlphaData();
    const int changes = image.mChangeCount;
    image.FillRect(Rect(0, 0, 2, 2), Color(1, 2, 3), 0);
    EXPECT_EQ(image.mChangeCount, changes + 1);
    EXPECT_EQ(image.mRLAlpha, nullptr);
    // Covers columns and rows 1 to 2, so it overlaps the filled square at (1, 1) only: (0, 0) must
    // keep the fill and (3, 3) its first value.
    image.ClearRect(Rect(1, 1, 2, 2));
    EXPECT_EQ(At(image, 0, 0), 0xFF010203u);
    EXPECT_EQ(At(image, 1, 1), 0u);
    EXPECT_EQ(At(image, 2, 2), 0u);
    EXPECT_EQ(At(image, 3, 3), 0xFF000000u);
    EXPECT_EQ(image.mChangeCount, changes + 2);
}

TEST(MemoryImageFill, RectanglesBeyondTheImageAreCut)
{
    MemoryImage image = Solid(4, 4, 0u);
    // Cut to columns 0 to 3 and rows 2 to 3. The clear that follows is cut to the single pixel (3,
    // 0), which is why (3, 3) must still hold the fill.
    image.FillRect(Rect(-2, 2, 10, 10), Color(9, 9, 9), 0);
    image.ClearRect(Rect(3, -5, 10, 6));
    EXPECT_EQ(At(image, 0, 2), 0xFF090909u);
    EXPECT_EQ(At(image, 3, 3), 0xFF090909u);
    EXPECT_EQ(At(image, 0, 1), 0u);
    // Word 16 lies just past the 4 by 4 pixels; it must still hold the sentinel, or a call wrote
    // beyond the image.
    EXPECT_EQ(image.GetBits()[16], kBitsSentinel);
}

TEST(MemoryImageFill, CoverageWeightsTheAlpha)
{
    MemoryImage image = Solid(4, 2, 0xFF000000u);
    const uint8_t coverage[] = {0, 255, 127, 64, // row 1 of the map
                                255, 255, 255, 255};
    // Each span is row, first column, width. The coverage map is placed at column 0, row 1, so the
    // span on row 0 lies above it and counts as uncovered.
    const Span spans[] = {{1, 0, 4}, {0, 0, 1}};
    image.FillScanLinesWithCoverage(spans, 2, Color(255, 255, 255, 255), 1, coverage, 0, 1, 4, 2);
    EXPECT_EQ(At(image, 0, 1), 0xFF000000u);                        // coverage 0: a = 0
    EXPECT_EQ(At(image, 1, 1), 0xFFFEFEFEu);                        // a = 255
    // The colour's alpha is weighted to 255 * 127 / 255 = 127, and over black the channel becomes
    // (255 * 127) >> 8 = 126. Full coverage gives 254 in the same way, as there is no exact copy
    // here.
    EXPECT_EQ(At(image, 2, 1), Argb(255, 126, 126, 126));           // a = 127
    EXPECT_EQ(At(image, 3, 1), Argb(255, 63, 63, 63));              // a = 64
    EXPECT_EQ(At(image, 0, 0), 0xFF000000u);                        // outside the map
}

// --- Lines ------------------------------------------------------------------

namespace {

// Collects the (x, y) of pixels that differ from the background. A pixel drawn with the
// background's own value is not seen, so tests must draw in a colour that shows.
std::set<std::pair<int, int>> Changed(MemoryImage& image, uint32_t background)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < image.mHeight; ++y)
        for (int x = 0; x < image.mWidth; ++x)
            if (At(image, x, y) != background)
                out.insert({x, y});
    return out;
}

using Pixels = std::set<std::pair<int, int>>;

} // namespace

TEST(MemoryImageLine, HorizontalAndVerticalLinesAreFills)
{
    MemoryImage image = Solid(12, 12, 0u);
    // The ends are truncated and both are included: 2.7 and 8.2 give columns 2 to 8. The vertical
    // line below runs upwards through the anti-aliased call and still fills rows 1 to 9 of column
    // 3, at full strength and with no neighbour touched.
    image.DrawLine(2.7, 5, 8.2, 5, Color(1, 1, 1), 0);
    Pixels expected;
    for (int x = 2; x <= 8; ++x)
        expected.insert({x, 5});
    EXPECT_EQ(Changed(image, 0), expected);

    MemoryImage v = Solid(12, 12, 0u);
    v.DrawLineAA(3.9, 9.5, 3.9, 1.2, Color(1, 1, 1), 0);
    Pixels vertical;
    for (int y = 1; y <= 9; ++y)
        vertical.insert({3, y});
    EXPECT_EQ(Changed(v, 0), vertical);

    MemoryImage add = Solid(4, 1, 0x80C80A0Au);
    add.DrawLine(0, 0, 3, 0, Color(100, 0, 0, 255), 1);
    EXPECT_EQ(At(add, 2, 0), 0xFFFF0A0Au);
}

TEST(MemoryImageLine, BresenhamWalks)
{
    struct Case {
        double x1, y1, x2, y2;
        int mode;
        Pixels expected;
    };
    // The second row swaps the ends of the first and must give the same pixels, the third is steep
    // and the fourth climbs. In the last two 0.75 and 2.75 truncate to rows 0 and 2; the additive
    // line then matches the first row exactly, while the plain one steps down a pixel earlier.
    const Case cases[] = {
        {0, 0, 4, 2, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {4, 2, 0, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {0, 0, 2, 4, 0, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {0, 2, 4, 0, 0, {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 0}}},
        // The plain line starts its error with the fraction of the start row...
        {0, 0.75, 4, 2.75, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        // ... the additive one does not.
        {0, 0.75, 4, 2.75, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
    };
    for (const Case& c : cases) {
        MemoryImage image = Solid(6, 6, 0xFF000000u);
        image.DrawLine(c.x1, c.y1, c.x2, c.y2, Color(200, 0, 0), c.mode);
        EXPECT_EQ(Changed(image, 0xFF000000u), c.expected) << c.x1 << "," << c.y1 << " mode " << c.mode;
    }
}

TEST(MemoryImageLine, PlainLinePixelValues)
{
    MemoryImage white = Solid(5, 5, 0u);
    white.DrawLine(0, 0, 4, 3, Color::White, 0);
    EXPECT_EQ(At(white, 0, 0), 0xFFFEFEFEu); // 255 is written as 254

    MemoryImage half = Solid(5, 5, 0xFFFFFFFFu);
    half.DrawLine(0, 0, 4, 3, Color(0, 255, 10, 128), 0);
    // channel ((255 * 128 + 127) >> 8) + c'; c' = (255 * ((c * 128 + 128) >> 8) + 127) >> 8
    EXPECT_EQ(At(half, 0, 0), Argb(255, 127, 127 + 127, 127 + 5));

    MemoryImage add = Solid(5, 5, 0x00F00000u);
    add.DrawLine(0, 0, 4, 3, Color(100, 50, 0, 128), 1);
    // k is 50 for red and 25 for green, so red clamps at 240 + 50 and green is 25. The alpha goes
    // from 0 to 255, as with an additive fill.
    EXPECT_EQ(At(add, 0, 0), Argb(255, 255, 25, 0)); // k = 128 * c / 255
}

TEST(MemoryImageLine, OtherDrawModesDrawNothingButCountAsAChange)
{
    MemoryImage image = Solid(5, 5, 0u);
    const int changes = image.mChangeCount;
    // The lines have to slant: level and upright ones are drawn as fills, and a fill takes mode 2
    // as a normal one.
    image.DrawLine(0, 0, 4, 3, Color::White, 2);
    image.DrawLineAA(0, 0, 4, 3, Color::White, 1);
    EXPECT_TRUE(Changed(image, 0).empty());
    EXPECT_EQ(image.mChangeCount, changes + 2);
}

TEST(MemoryImageLine, AntiAliasedLine)
{
    MemoryImage image = Solid(6, 4, 0xFF000000u);
    image.DrawLineAA(0, 0, 4, 2, Color(255, 0, 0), 0);
    // Intensities 255, 127 / 128 split, 255, 127 / 128 and 127 at the end.
    const uint32_t full = 0xFFFE0000u, i127 = 0xFF7E0000u, i128 = 0xFF7F0000u;
    // Indexed as y * 6 + x. The line falls half a row per column, so columns 0 and 2 hit a row
    // exactly and get one full pixel, while columns 1 and 3 share their intensity between two
    // rows.
    std::vector<uint32_t> expected(24, 0xFF000000u);
    expected[0] = full;
    expected[1] = i127;
    expected[6 + 1] = i128;
    expected[6 + 2] = full;
    expected[6 + 3] = i127;
    expected[12 + 3] = i128;
    expected[12 + 4] = i127;
    EXPECT_EQ(std::vector<uint32_t>(image.GetBits(), image.GetBits() + 24), expected);
}

TEST(MemoryImageLine, AntiAliasedPointIsDrawnTwice)
{
    MemoryImage image = Solid(6, 6, 0u);
    image.DrawLineAA(3.5, 2.5, 3.9, 2.7, Color::White, 0);
    // e = 0.5 * 0.5 * 65536: intensity 191, drawn at the start and the end.
    EXPECT_EQ(At(image, 3, 2), 0xEEFEFEFEu);
    EXPECT_EQ(Changed(image, 0), (Pixels{{3, 2}}));
}

TEST(MemoryImageLine, Goldens)
{
    MemoryImage image = Solid(48, 40, 0xFF202020u);
    MemoryImage transparent = Solid(48, 40, 0u);
    const Color colors[] = {Color::White, Color(255, 128, 0, 140), Color(0, 90, 255, 255)};
    // The checksums depend on the fixed seed and on the order in which the four coordinates are
    // drawn from it, as well as on the order of the lines; changing any of these changes the
    // picture.
    Rng rng(7);
    for (int i = 0; i < 30; ++i) {
        const double x1 = rng.Below(4700) / 100.0, y1 = rng.Below(3900) / 100.0;
        const double x2 = rng.Below(4700) / 100.0, y2 = rng.Below(3900) / 100.0;
        const Color& c = colors[i % 3];
        image.DrawLine(x1, y1, x2, y2, c, i % 2);
        image.DrawLineAA(x2, y1, x1, y2, c, 0);
        transparent.DrawLineAA(x1, y1, x2, y2, c, 0);
    }
    ExpectGolden(image, 0x78f13685u, "lines");
    ExpectGolden(transparent, 0x9527e1d2u, "lines_aa");
}

// --- Blits ------------------------------------------------------------------

TEST(MemoryImageBlit, MatchesTheBlendArithmeticOnEveryPath)
{
    const int sw = 37, sh = 13;
    const std::vector<uint32_t> srcPixels = RunPixels(sw, sh, 11);
    for (bool palette : {false, true}) {
        // The palette form needs at most 256 colours: reuse a few.
        std::vector<uint32_t> pixels = srcPixels;
        // Repeating the first 200 pixels keeps the number of distinct colours within what
        // Palletize can take.
        if (palette)
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = srcPixels[i % 200];
        for (const BlitCase& c : kBlitCases) {
            MemoryImage src = MakeImage(sw, sh, pixels);
            if (palette) {
                ASSERT_TRUE(src.Palletize());
            }
            MemoryImage dest = MakeDest(40, 20, c.destOpaque, 5);
            if (!c.flagsOpaque)
                dest.SetImageMode(true, true);
            // Copied before the blit, because the expected value is computed from the old
            // destination pixel, which the call overwrites.
            const std::vector<uint32_t> before(dest.GetBits(), dest.GetBits() + 800);
            const Rect srcRect(3, 2, 30, 10);
            dest.Blit(&src, 6, 7, srcRect, c.color, 0);
            EXPECT_TRUE(src.mDrawn);
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 40; ++x) {
                    // Maps a destination pixel back to its source: (6, 7) comes from (3, 2), the
                    // corner of srcRect. The blit covers columns 6 to 35 and rows 7 to 16; pixels
                    // outside must keep their old value.
                    const int sx = x - 6 + 3, sy = y - 7 + 2;
                    uint32_t expected = before[size_t(y * 40 + x)];
                    if (x >= 6 && x < 36 && y >= 7 && y < 17)
                        expected = RefNormal(c, expected, pixels[size_t(sy * sw + sx)]);
                    ASSERT_EQ(At(dest, x, y), expected)
                        << c.name << (palette ? " palette" : "") << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(MemoryImageBlit, AdditiveMatchesItsTable)
{
    const int sw = 19, sh = 9;
    std::vector<uint32_t> pixels = MixedPixels(sw, sh, 21);
    // Of the 171 pixels the last 21 repeat the first, leaving at most 150 colours for the palette.
    // Doing it in place works because the first 150 map to themselves.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = pixels[i % 150];
    const Color colors[] = {Color::White, Color(200, 100, 50, 160), Color(255, 255, 255, 254)};
    for (bool palette : {false, true})
    for (bool srcAlpha : {false, true}) {
        for (const Color& color : colors) {
            MemoryImage src = MakeImage(sw, sh, pixels);
            if (palette) {
                ASSERT_TRUE(src.Palletize());
            }
            // The second argument decides whether the additive blit weights by the source alpha,
            // matching the srcAlpha handed to ref::Additive.
            src.SetImageMode(true, srcAlpha);
            MemoryImage dest = MakeDest(sw, sh, false, 9);
            const std::vector<uint32_t> before(dest.GetBits(), dest.GetBits() + sw * sh);
            dest.Blit(&src, 0, 0, Rect(0, 0, sw, sh), color, 1);
            for (int i = 0; i < sw * sh; ++i)
                ASSERT_EQ(dest.GetBits()[i], ref::Additive(before[size_t(i)], pixels[size_t(i)], color, srcAlpha))
                    << i << " alpha " << srcAlpha << " colour " << color.mRed;
        }
    }
}

TEST(MemoryImageBlit, AdditiveExactValues)
{
    struct Case {
        uint32_t dest, src;
        Color color;
        bool srcAlpha;
        uint32_t expected;
    };
    // In the last row red is (255 * 255 * 128) >> 16 = 127, while blue truncates twice: (128 *
    // 255) >> 8 = 127, then (127 * 128) >> 8 = 63.
    const Case cases[] = {
        {0x80C81010u, 0x00646464u, Color::White, false, 0x80FF7474u},
        {0x80C81010u, 0x80646464u, Color::White, true, 0x80FA4242u},       // t = (100 * 128) >> 8 = 50
        {0x00000000u, 0xFFFFFFFFu, Color(255, 0, 128, 255), false, 0x00FE007Fu},
        {0x00000000u, 0x80FFFFFFu, Color(255, 0, 128, 255), true, 0x007F003Fu},
    };
    for (const Case& c : cases) {
        MemoryImage src = Solid(1, 1, c.src);
        src.SetImageMode(false, c.srcAlpha);
        MemoryImage dest = Solid(1, 1, c.dest);
        dest.Blit(&src, 0, 0, Rect(0, 0, 1, 1), c.color, 1);
        EXPECT_EQ(At(dest, 0, 0), c.expected) << std::hex << c.src;
    }
}

TEST(MemoryImageBlit, NormalExactValues)
{
    struct Case {
        uint32_t dest, src;
        Color color;
        uint32_t expected;
    };
    const Case cases[] = {
        // Opaque destination, white: the packed blend.
        {0xFF0000FFu, 0x80FF0000u, Color::White, 0xFF7F007Fu},
        // Transparent destination: N = 128, w = 255.
        {0x00000000u, 0x80FF0000u, Color::White, 0x80FE0000u},
        // Grey 128 at full alpha onto opaque black: red and blue truncate
        // twice on the packed pair, green once.
        {0xFF000000u, 0xFFFFFFFFu, Color(128, 128, 128, 255), 0xFF7E7F7Eu},
        // Colour alpha halves the source alpha: a = 255 * 127 / 255.
        {0xFF000000u, 0xFFFF0000u, Color(255, 0, 0, 127), 0xFF7E0000u},
    };
    for (const Case& c : cases) {
        MemoryImage src = Solid(1, 1, c.src);
        MemoryImage dest = Solid(1, 1, c.dest);
        dest.Blit(&src, 0, 0, Rect(0, 0, 1, 1), c.color, 0);
        EXPECT_EQ(At(dest, 0, 0), c.expected) << std::hex << c.src << " onto " << c.dest;
    }
}

TEST(MemoryImageBlit, OntoItself)
{
    // Source and destination rows overlap: the plain loops run, not the kernels.
    for (const BlitCase& c : kBlitCases) {
        // One image is both source and destination, so forcing the alpha here makes the source
        // opaque too. The vector is kept as the untouched reference, since the blit changes the
        // image made from it.
        const std::vector<uint32_t> pixels = [&] {
            std::vector<uint32_t> p = MixedPixels(30, 12, 8);
            if (c.destOpaque)
                for (uint32_t& v : p)
                    v |= 0xFF000000u;
            return p;
        }();
        MemoryImage image = MakeImage(30, 12, pixels);
        if (!c.flagsOpaque)
            image.SetImageMode(true, true);
        image.Blit(&image, 0, 6, Rect(0, 0, 30, 6), c.color, 0);
        for (int y = 6; y < 12; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(At(image, x, y), RefNormal(c, pixels[size_t(y * 30 + x)], pixels[size_t((y - 6) * 30 + x)]))
                    << c.name << " " << x << "," << y;
    }
    MemoryImage image = MakeImage(30, 4, MixedPixels(30, 4, 9));
    const std::vector<uint32_t> before(image.GetBits(), image.GetBits() + 120);
    image.Blit(&image, 0, 0, Rect(0, 0, 30, 4), Color::White, 1);
    // No mode was set on this image, so its own mHasAlpha tells which form of the sum applies.
    // Each pixel is added to itself, and must be read before it is written.
    for (int i = 0; i < 120; ++i)
        ASSERT_EQ(image.GetBits()[i], ref::Additive(before[size_t(i)], before[size_t(i)], Color::White, image.mHasAlpha));
}

TEST(MemoryImageBlit, OpaqueAndTransparentRunsCopyOrSkip)
{
    std::vector<uint32_t> pixels = MixedPixels(64, 16, 3);
    // Leaves only alpha 255 or 0. The transparent pixels keep their colour bits, so copying one by
    // mistake would show in the result.
    for (uint32_t& p : pixels)
        p = (p >> 24) >= 128 ? (p | 0xFF000000u) : (p & 0x00FFFFFFu);
    MemoryImage src = MakeImage(64, 16, pixels);
    MemoryImage dest = MakeDest(64, 16, true, 4);
    const std::vector<uint32_t> before(dest.GetBits(), dest.GetBits() + 1024);
    dest.Blit(&src, 0, 0, Rect(0, 0, 64, 16), Color::White, 0);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(dest.GetBits()[i], (pixels[size_t(i)] >> 24) ? pixels[size_t(i)] : before[size_t(i)]) << i;
}

TEST(MemoryImageBlit, BlitsOutsideTheImagesAreCut)
{
    MemoryImage src = MakeImage(8, 8, MixedPixels(8, 8, 2));
    MemoryImage dest = Solid(10, 10, 0xFF000000u);
    dest.Blit(&src, -3, -2, Rect(0, 0, 8, 8), Color::White, 0);
    // The source rectangle starts 4 columns before the image, which moves the destination from
    // column 7 to 11, past the 10 columns there are. The blit after it ends at row -2, above the
    // image.
    dest.Blit(&src, 7, 6, Rect(-4, 0, 20, 8), Color(1, 2, 3, 200), 0);
    dest.Blit(&src, 5, -9, Rect(0, 0, 8, 8), Color::White, 1);
    EXPECT_EQ(dest.GetBits()[100], kBitsSentinel);
    // Moving the source rectangle into the image moves the destination too.
    MemoryImage one = Solid(4, 1, 0xFF000000u);
    MemoryImage pattern = MakeImage(3, 1, {0xFF000001u, 0xFF000002u, 0xFF000003u});
    // Source column -1 does not exist, so source columns 0 and 1 land on destination columns 1 and
    // 2, and the outer two pixels stay as they were.
    one.Blit(&pattern, 0, 0, Rect(-1, 0, 3, 1), Color::White, 0);
    EXPECT_EQ(std::vector<uint32_t>(one.GetBits(), one.GetBits() + 4),
              (std::vector<uint32_t>{0xFF000000u, 0xFF000001u, 0xFF000002u, 0xFF000000u}));
}

TEST(MemoryImageBlit, ASourceThatIsNoMemoryImageDrawsNothing)
{
    Image plain;
    MemoryImage dest = Solid(2, 2, 0u);
    const int changes = dest.mChangeCount;
    dest.Blit(&plain, 0, 0, Rect(0, 0, 1, 1), Color::White, 0);
    // The source is marked as drawn even though nothing was, while the destination's change count
    // stays put; a line in an unsupported mode, by contrast, does count.
    EXPECT_TRUE(plain.mDrawn);
    EXPECT_EQ(dest.mChangeCount, changes);
}

TEST(MemoryImageBlit, Goldens)
{
    const std::vector<uint32_t> srcPixels = RunPixels(50, 30, 99);
    MemoryImage src = MakeImage(50, 30, srcPixels);
    const uint32_t expected[] = {0x94d04ddeu, 0x9c3af8c7u, 0x4ffec88bu, 0x3adbf06du, 0x695a44afu, 0xe7f81960u, 0x3e734297u};
    int i = 0;
    for (const BlitCase& c : kBlitCases) {
        MemoryImage dest = MakeDest(64, 48, c.destOpaque, 31);
        if (!c.flagsOpaque)
            dest.SetImageMode(true, true);
        dest.Blit(&src, 5, 9, Rect(0, 0, 50, 30), c.color, 0);
        // Overlaps the normal blit on rows 9 to 20, so the checksum also covers adding onto pixels
        // that have just been blended.
        dest.Blit(&src, 20, 1, Rect(10, 4, 30, 20), c.color, 1);
        ExpectGolden(dest, expected[i++], std::string("blit_") + c.name);
    }
}

// --- Through the triangle rasterizer ---------------------------------------

namespace {

// One recorded call to the rasterizer. The vertices are copied so that they can be read after the
// call has returned; texture and bits are plain pointers, kept for comparison only. The fields
// follow the order of the initialiser in CaptureRaster.
struct RasterCall {
    std::vector<TriVertex> vertices;
    MemoryImage* texture;
    Color color;
    int drawMode;
    Rect clip;
    void* bits;
    int pitch, format;
    bool smooth, gouraud;
};
// Global because the hook is a plain function pointer and has no object in which to keep its
// records.
std::vector<RasterCall> gCalls;

void CaptureRaster(const TriVertex* v, int count, MemoryImage* texture, const Color& color, int drawMode,
                   const Rect& clip, void* bits, int pitch, int format, bool smooth, bool gouraud)
{
    gCalls.push_back({std::vector<TriVertex>(v, v + count), texture, color, drawMode, clip, bits, pitch, format,
                      smooth, gouraud});
}

// Installs the recording callback for the length of one test and takes it out again, so that no
// later test draws into gCalls. Clearing in SetUp lets each test count its calls from zero.
class TriangleHook : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCalls.clear();
        SetTriangleRasterizer(&CaptureRaster);
    }
    void TearDown() override { SetTriangleRasterizer(nullptr); }
};

} // namespace

TEST_F(TriangleHook, MatrixBlitSendsAStripOfTwoTriangles)
{
    MemoryImage src = Solid(40, 20, 0xFFFFFFFFu);
    MemoryImage dest = Solid(100, 50, 0u);
    Matrix3 m;
    m.LoadIdentity();
    m.m[0][0] = 2.0f; // scale x by 2
    const int changes = dest.mChangeCount;
    dest.BlitMatrix(&src, 50.0f, 25.0f, m, Rect(-10, 0, 500, 30), Color(1, 2, 3, 4), 1, Rect(10, 5, 20, 10), true);
    ASSERT_EQ(gCalls.size(), 1u);
    const RasterCall& call = gCalls[0];
    ASSERT_EQ(call.vertices.size(), 4u);
    // The 20 by 10 source rectangle is centred on (50, 25): half its width is 10, doubled to 20 by
    // the matrix, and the half pixel is taken off, giving 29.5. The texture coordinates are
    // fractions of the whole image, 10 / 40 = 0.25 and 30 / 40 = 0.75.
    EXPECT_FLOAT_EQ(call.vertices[0].x, -20.0f + 50.0f - 0.5f);
    EXPECT_FLOAT_EQ(call.vertices[0].y, -5.0f + 25.0f - 0.5f);
    EXPECT_FLOAT_EQ(call.vertices[3].x, 20.0f + 50.0f - 0.5f);
    EXPECT_FLOAT_EQ(call.vertices[3].y, 5.0f + 25.0f - 0.5f);
    EXPECT_FLOAT_EQ(call.vertices[0].u, 0.25f);
    EXPECT_FLOAT_EQ(call.vertices[1].u, 0.75f);
    EXPECT_FLOAT_EQ(call.vertices[2].v, 0.75f);
    EXPECT_FLOAT_EQ(call.vertices[0].v, 0.25f);
    EXPECT_EQ(call.vertices[2].color, 0xFFFFFFFFu);
    EXPECT_EQ(call.texture, &src);
    EXPECT_EQ(call.color, Color(1, 2, 3, 4));
    EXPECT_EQ(call.drawMode, 1);
    EXPECT_EQ(call.clip, Rect(0, 0, 100, 30)); // kept inside the image
    EXPECT_EQ(call.bits, dest.mBits);
    EXPECT_EQ(call.pitch, 400);
    EXPECT_EQ(call.format, 0x8888);
    EXPECT_TRUE(call.smooth);
    EXPECT_FALSE(call.gouraud);
    EXPECT_TRUE(src.mDrawn);
    EXPECT_EQ(dest.mChangeCount, changes + 1);

    dest.SetImageMode(false, false); // forced opaque: the RGB fillers
    dest.BlitMatrix(&src, 0, 0, m, Rect(0, 0, 10, 10), Color::White, 0, Rect(0, 0, 40, 20), false);
    EXPECT_EQ(gCalls.back().format, 0x888);
    EXPECT_FALSE(gCalls.back().smooth);
}

TEST_F(TriangleHook, TexturedTrianglesGoOneByOne)
{
    MemoryImage src = Solid(4, 4, 0xFFFFFFFFu);
    MemoryImage dest = Solid(20, 20, 0u);
    const TriVertex tris[2][3] = {
        {{1, 2, 0, 0, 0}, {5, 2, 1, 0, 0}, {1, 6, 0, 1, 0}},
        {{5, 2, 1, 0, 0}, {5, 6, 1, 1, 0x80FF0000u}, {1, 6, 0, 1, 0}},
    };
    dest.BlitTexturedTriangles(&src, tris, 2, Rect(0, 0, 20, 20), Color::White, 0, 0.5f, 3.0f, false);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].vertices.size(), 3u);
    // The offsets (0.5, 3) are simply added, so (5, 2) becomes (5.5, 5); there is no half-pixel
    // shift here as there is in BlitMatrix.
    EXPECT_FLOAT_EQ(gCalls[0].vertices[1].x, 5.5f);
    EXPECT_FLOAT_EQ(gCalls[0].vertices[1].y, 5.0f);
    EXPECT_FLOAT_EQ(gCalls[1].vertices[1].u, 1.0f);
    EXPECT_FALSE(gCalls[0].gouraud);
    // The second triangle has a vertex with a colour that is not zero, which turns shading on for
    // that call alone; the vertices of the first all carry 0.
    EXPECT_TRUE(gCalls[1].gouraud);

    Image plain;
    dest.BlitTexturedTriangles(&plain, tris, 1, Rect(0, 0, 20, 20), Color::White, 0, 0, 0, false);
    EXPECT_EQ(gCalls.back().texture, nullptr); // untextured fill
}

TEST(TriangleRaster, NothingIsDrawnWithoutARasterizer)
{
    // Set here rather than left to the fixture, so the test does not depend on which tests ran
    // before it.
    SetTriangleRasterizer(nullptr);
    MemoryImage src = Solid(4, 4, 0xFFFFFFFFu);
    MemoryImage dest = Solid(8, 8, 0u);
    Matrix3 m;
    m.LoadIdentity();
    const int changes = dest.mChangeCount;
    dest.BlitMatrix(&src, 4, 4, m, Rect(0, 0, 8, 8), Color::White, 0, Rect(0, 0, 4, 4), true);
    EXPECT_EQ(Checksum(dest), Checksum(std::vector<uint32_t>(64, 0u).data(), 64));
    // The call counts as a change even though the pixels are still all zero.
    EXPECT_EQ(dest.mChangeCount, changes + 1);
}

} // namespace memoryimagedrawtest
