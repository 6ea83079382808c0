/*
 * Tests stretched blits into a MemoryImage: the clipping that maps a cut destination back to a
 * fractional source rectangle, the fast form that picks the nearest pixel, and the slow form that
 * averages or interpolates. The last argument of StretchBlit chooses between the two forms.
 * Expected pixels are worked out by hand or recomputed in the test, and larger pictures are
 * compared with golden values. Several tests draw from both the bits and the palette form of a
 * source, which must give the same result.
 */
#include "graphics/MemoryImage.h"

#include "tests/support/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Korvo;
using namespace imagetest;

namespace {

// Copies one row out of the image. Rows follow each other without padding, so row y starts at y x
// mWidth.
std::vector<uint32_t> Row(MemoryImage& image, int y)
{
    const uint32_t* bits = image.GetBits() + y * image.mWidth;
    return std::vector<uint32_t>(bits, bits + image.mWidth);
}

const Rect kAll(0, 0, 10000, 10000);

} // namespace

// In the first case the destination 10 to 30 is cut at 15 and loses 5 of 20 columns, a quarter, so
// the source loses 2.5 of 10 on the left. The output rectangles are compared only when the call
// succeeds.
TEST(StretchClip, MapsTheClippedDestinationBackToTheSource)
{
    struct Case {
        Rect src, clip, dest;
        bool result;
        FRect f;
        Rect d;
    };
    const Case cases[] = {
        {Rect(0, 0, 10, 10), Rect(15, 0, 100, 100), Rect(10, 10, 20, 20), true, FRect(2.5, 0, 7.5, 10),
         Rect(15, 10, 15, 20)},
        {Rect(4, 2, 8, 6), Rect(0, 0, 100, 100), Rect(0, 0, 16, 3), true, FRect(4, 2, 8, 6), Rect(0, 0, 16, 3)},
        {Rect(0, 0, 10, 10), Rect(0, 0, 5, 100), Rect(5, 0, 20, 20), false, FRect(), Rect()}, // touches only
        {Rect(0, 0, 10, 10), kAll, Rect(5, 0, -20, 20), false, FRect(), Rect()},              // negative width
    };
    for (const Case& c : cases) {
        FRect f;
        Rect d;
        EXPECT_EQ(MemoryImage::ClipStretchRects(c.src, c.clip, c.dest, f, d), c.result);
        if (c.result) {
            EXPECT_EQ(f, c.f);
            EXPECT_EQ(d, c.d);
        }
    }
}

TEST(FastStretch, PicksTheNearestPixelAndBlends)
{
    MemoryImage src = MakeImage(3, 1, {0xFF0000FFu, 0xFF00FF00u, 0x80FF0000u});
    MemoryImage dest = Solid(7, 1, 0xFF000000u);
    dest.StretchBlit(&src, Rect(0, 0, 7, 1), Rect(0, 0, 3, 1), kAll, Color::White, 0, true);
    // Columns 0, 0, 0, 1, 1, 2, 2; opaque pixels give (c x 255) >> 8.
    const uint32_t blue = 0xFF0000FEu, green = 0xFF00FE00u, red = Argb(255, 127, 0, 0);
    EXPECT_EQ(Row(dest, 0), (std::vector<uint32_t>{blue, blue, blue, green, green, red, red}));
    EXPECT_TRUE(src.mDrawn);
}

TEST(FastStretch, MatchesTheBlendArithmetic)
{
    // Source column trunc(n x 13 / 37), row trunc(r x 9 / 11), accumulated; the
    // blend D = Ba + (255 - Ba) x Ca / 255, E = Ca x 255 / D.
    std::vector<uint32_t> pixels = MixedPixels(13, 9, 6);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = pixels[i % 100];
    for (bool palette : {false, true}) {
        for (bool opaque : {false, true}) {
            MemoryImage src = MakeImage(13, 9, pixels);
            if (palette) {
                ASSERT_TRUE(src.Palletize());
            }
            // An opaque destination has Ba = 255, so D = 255 and E = Ca. The mixed one also brings
            // in destinations of partial alpha, where D and E differ.
            std::vector<uint32_t> destPixels = MixedPixels(40, 12, 2);
            if (opaque)
                for (uint32_t& p : destPixels)
                    p |= 0xFF000000u;
            MemoryImage dest = MakeImage(40, 12, destPixels);
            dest.StretchBlit(&src, Rect(1, 1, 37, 11), Rect(0, 0, 13, 9), kAll, Color::White, 0, true);
            double sy = 0;
            // The positions are summed up step by step, not computed as r x 9 / 11, because
            // rounding builds up differently and could truncate to another source pixel.
            for (int r = 0; r < 11; ++r, sy += 9.0 / 11) {
                double sx = 0;
                for (int n = 0; n < 37; ++n, sx += 13.0 / 37) {
                    const uint32_t C = pixels[size_t(int(sy) * 13 + int(sx))];
                    const uint32_t B = destPixels[size_t((r + 1) * 40 + n + 1)];
                    uint32_t expected = B;
                    const uint32_t ca = C >> 24, ba = B >> 24;
                    // A clear source pixel leaves the destination alone. This also keeps D above
                    // zero: even with Ba = 0 it is Ca itself, and then E = 255.
                    if (ca != 0) {
                        const uint32_t D = ba + (255 - ba) * ca / 255, E = ca * 255 / D;
                        expected = D << 24;
                        for (int s = 0; s < 24; s += 8)
                            expected |= (((((B >> s) & 0xFF) * (256 - E)) >> 8) + ((((C >> s) & 0xFF) * E) >> 8)) << s;
                    }
                    ASSERT_EQ(At(dest, n + 1, r + 1), expected)
                        << n << "," << r << (palette ? " palette" : "") << (opaque ? " opaque" : "");
                }
            }
        }
    }
}

// A colour that differs from white only in its alpha, 254, already stops the fast form, yet the
// call still counts as a change. The mode makes no difference: normal and additive draw the same.
TEST(FastStretch, ColourOtherThanWhiteDrawsNothingAndModeIsIgnored)
{
    const std::vector<uint32_t> pixels = MixedPixels(5, 4, 8);
    MemoryImage src = MakeImage(5, 4, pixels);
    MemoryImage tinted = Solid(9, 9, 0xFF336699u);
    const int changes = tinted.mChangeCount;
    tinted.StretchBlit(&src, Rect(0, 0, 9, 9), Rect(0, 0, 5, 4), kAll, Color(255, 255, 255, 254), 0, true);
    EXPECT_EQ(Checksum(tinted), Checksum(Solid(9, 9, 0xFF336699u)));
    EXPECT_EQ(tinted.mChangeCount, changes + 1);

    MemoryImage normal = Solid(9, 9, 0x40336699u);
    MemoryImage additive = Solid(9, 9, 0x40336699u);
    normal.StretchBlit(&src, Rect(0, 0, 9, 9), Rect(0, 0, 5, 4), kAll, Color::White, 0, true);
    additive.StretchBlit(&src, Rect(0, 0, 9, 9), Rect(0, 0, 5, 4), kAll, Color::White, 1, true);
    EXPECT_EQ(Checksum(normal), Checksum(additive));
}

// Halving makes each destination pixel the average of a 2 x 2 block. Opaque white comes out as
// 254, not 255, and the test pins that loss.
TEST(SlowStretch, ReductionAveragesBlocks)
{
    MemoryImage src = Solid(4, 4, 0xFFFFFFFFu);
    MemoryImage dest = Solid(2, 2, 0xFF000000u);
    dest.StretchBlit(&src, Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), kAll, Color::White, 0, false);
    EXPECT_EQ(Row(dest, 0), (std::vector<uint32_t>{0xFFFEFEFEu, 0xFFFEFEFEu}));
    EXPECT_EQ(Row(dest, 1), (std::vector<uint32_t>{0xFFFEFEFEu, 0xFFFEFEFEu}));
}

TEST(SlowStretch, EnlargementInterpolatesLinearly)
{
    // White and black columns: cells 255 x 257, 171 and 85 of 257, then 0.
    const std::vector<uint32_t> pixels = {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u};
    for (bool palette : {false, true}) {
        MemoryImage src = MakeImage(2, 2, pixels);
        if (palette) {
            ASSERT_TRUE(src.Palletize());
        }
        MemoryImage dest = Solid(4, 4, 0xFF000000u);
        dest.StretchBlit(&src, Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), kAll, Color::White, 0, false);
        // The outer destination columns land on the outer source columns and the two between them
        // at thirds, giving about 170 and 85 before the blend takes a little off. Both source rows
        // are equal, so the four rows drawn are too.
        const std::vector<uint32_t> expected = {0xFFFEFEFEu, Argb(255, 169, 169, 169), Argb(255, 83, 83, 83),
                                                0xFF000000u};
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(Row(dest, y), expected) << "row " << y << (palette ? " palette" : "");
    }
}

TEST(SlowStretch, TheRightNeighbourStaysInTheRow)
{
    // The last column of the last row interpolates with weight 0 to its
    // right; in the palette form there is no byte after the indices, so the
    // neighbour must be the pixel itself. Both forms draw the same.
    std::vector<uint32_t> pixels = MixedPixels(5, 3, 4);
    MemoryImage bits = MakeImage(5, 3, pixels);
    MemoryImage pal = MakeImage(5, 3, pixels);
    ASSERT_TRUE(pal.Palletize());
    MemoryImage a = Solid(13, 7, 0xFF102030u);
    MemoryImage b = Solid(13, 7, 0xFF102030u);
    a.StretchBlit(&bits, Rect(0, 0, 13, 7), Rect(0, 0, 5, 3), kAll, Color::White, 0, false);
    b.StretchBlit(&pal, Rect(0, 0, 13, 7), Rect(0, 0, 5, 3), kAll, Color::White, 0, false);
    EXPECT_EQ(Checksum(a), Checksum(b));
}

// Unlike the fast form, the slow one still draws with a colour other than white and simply leaves
// the tint out.
TEST(SlowStretch, IgnoresColourAndModeAndSkipsTransparency)
{
    const std::vector<uint32_t> pixels = MixedPixels(6, 5, 12);
    MemoryImage src = MakeImage(6, 5, pixels);
    MemoryImage plain = Solid(11, 8, 0x80405060u);
    MemoryImage tinted = Solid(11, 8, 0x80405060u);
    plain.StretchBlit(&src, Rect(0, 0, 11, 8), Rect(0, 0, 6, 5), kAll, Color::White, 0, false);
    tinted.StretchBlit(&src, Rect(0, 0, 11, 8), Rect(0, 0, 6, 5), kAll, Color(255, 0, 0, 90), 1, false);
    EXPECT_EQ(Checksum(plain), Checksum(tinted));

    // The clear source is white under alpha 0, so colour leaking through would brighten the
    // destination.
    MemoryImage clear = Solid(6, 5, 0x00FFFFFFu);
    for (bool fast : {false, true}) {
        MemoryImage dest = Solid(9, 9, 0x80405060u);
        dest.StretchBlit(&clear, Rect(0, 0, 9, 9), Rect(0, 0, 6, 5), kAll, Color::White, 0, fast);
        EXPECT_EQ(Checksum(dest), Checksum(Solid(9, 9, 0x80405060u))) << fast;
    }
}

// A negative width or a destination wholly outside returns before the change count moves. The
// later calls overhang the image on the left, right and bottom, and the sentinel behind pixel 99
// shows whether a row ran on.
TEST(Stretch, ClippedAndOutsideDestinations)
{
    MemoryImage src = MakeImage(8, 8, MixedPixels(8, 8, 5));
    MemoryImage dest = Solid(10, 10, 0xFF000000u);
    const int changes = dest.mChangeCount;
    dest.StretchBlit(&src, Rect(0, 0, -10, 10), Rect(0, 0, 8, 8), kAll, Color::White, 0, false);
    dest.StretchBlit(&src, Rect(20, 20, 10, 10), Rect(0, 0, 8, 8), kAll, Color::White, 0, true);
    EXPECT_EQ(dest.mChangeCount, changes);
    // A clip larger than the image never writes past it.
    dest.StretchBlit(&src, Rect(-5, 3, 30, 30), Rect(0, 0, 8, 8), kAll, Color::White, 0, false);
    dest.StretchBlit(&src, Rect(-5, 3, 30, 30), Rect(0, 0, 8, 8), kAll, Color::White, 0, true);
    EXPECT_EQ(dest.GetBits()[100], kBitsSentinel);
}

// For a memory destination both mirrored calls leave the pixels as they are, so callers cannot
// rely on them to flip a picture.
TEST(Stretch, MirroredBlitsIntoMemoryDrawNothing)
{
    MemoryImage src = Solid(4, 4, 0xFFFFFFFFu);
    MemoryImage dest = Solid(4, 4, 0xFF000000u);
    dest.BlitMirrored(&src, 0, 0, Rect(0, 0, 4, 4), Color::White, 0);
    dest.StretchBlitMirrored(&src, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), kAll, Color::White, 0, false);
    EXPECT_EQ(Checksum(dest), Checksum(Solid(4, 4, 0xFF000000u)));
}

TEST(Stretch, Goldens)
{
    const std::vector<uint32_t> pixels = RunPixels(40, 30, 77);
    // At most 250 colours, so Palletize can succeed.
    std::vector<uint32_t> few = pixels;
    for (size_t i = 0; i < few.size(); ++i)
        few[i] = pixels[i % 250];
    struct Case {
        const char* name;
        Rect dest, src;
        bool fast, palette;
        uint32_t expected;
    };
    // The cases cover enlarging and reducing in both forms. The mixed one does both at once, 31
    // columns down to 23 and 20 rows up to 50. The clipped one spans -9 to 81 and -7 to 63, beyond
    // the clip on all four sides. Clip, image sizes and seeds are fixed, and the golden values
    // depend on them.
    const Case cases[] = {
        {"stretch_fast_up", Rect(3, 2, 71, 53), Rect(2, 1, 33, 25), true, false, 0x25317a2cu},
        {"stretch_fast_down_palette", Rect(1, 1, 17, 11), Rect(0, 0, 40, 30), true, true, 0xf917dae4u},
        {"stretch_slow_up", Rect(3, 2, 71, 53), Rect(2, 1, 33, 25), false, false, 0xc2f3cf3bu},
        {"stretch_slow_down", Rect(1, 1, 17, 11), Rect(0, 0, 40, 30), false, false, 0xc2a77b20u},
        {"stretch_slow_mixed_palette", Rect(0, 4, 23, 50), Rect(5, 3, 31, 20), false, true, 0xd0116f2du},
        {"stretch_slow_clipped", Rect(-9, -7, 90, 70), Rect(0, 0, 40, 30), false, false, 0x8475ea1fu},
    };
    for (const Case& c : cases) {
        MemoryImage src = MakeImage(40, 30, c.palette ? few : pixels);
        if (c.palette) {
            ASSERT_TRUE(src.Palletize());
        }
        MemoryImage dest = MakeImage(80, 60, MixedPixels(80, 60, 3));
        dest.StretchBlit(&src, c.dest, c.src, Rect(2, 3, 70, 50), Color::White, 0, c.fast);
        ExpectGolden(dest, c.expected, c.name);
    }
}
