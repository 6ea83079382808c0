/*
 * Tests the rotated and subpixel blits into a MemoryImage, together with GetRotatedBounds, which
 * gives the box a rotated rectangle covers. Sources built by the helpers of ImageTestUtil.h are
 * blitted and the destination is checked pixel by pixel, by checksum against a second drawing, or
 * against a golden value. Scale254 and ReachedPixels state the arithmetic a second time: one
 * predicts a colour, the other which pixels get drawn. A blit leaves out some border pixels of its
 * source, so exact checks look at inner columns.
 */
#include "graphics/MemoryImage.h"

#include "tests/support/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace memoryimagerotatetest {

using namespace Korvo;
using namespace imagetest;
// Other test files bring image makers of the same names to the global
// scope, where the directive above puts these; declared here, these win.
using imagetest::At;
using imagetest::Solid;

namespace {

// Predicts an opaque source pixel after a white, normal blit onto a clear pixel: a colour channel
// c becomes (c x 254) >> 8 and alpha stays 255. For c = 255 that is 64770 >> 8 = 253.
uint32_t Scale254(uint32_t p)
{
    uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8)
        out |= ((((p >> s) & 0xFF) * 254) >> 8) << s;
    return out;
}

const Rect kAll(0, 0, 10000, 10000);

} // namespace

// The source offset (2, 2) must not shift the box. The failures are a box wholly right of the
// clip, 3.5 against an edge at 3, and a source rectangle of zero width.
TEST(RotatedBounds, AngleZeroIsTheRectangle)
{
    MemoryImage dest = Solid(1, 1, 0);
    FRect box;
    ASSERT_TRUE(dest.GetRotatedBounds(3.5f, 7.25f, Rect(2, 2, 10, 6), kAll, 0.0, box, 0, 0));
    EXPECT_EQ(box, FRect(3.5, 7.25, 10, 6));
    EXPECT_FALSE(dest.GetRotatedBounds(3.5f, 7.25f, Rect(2, 2, 10, 6), Rect(0, 0, 3, 3), 0.0, box, 0, 0));
    EXPECT_FALSE(dest.GetRotatedBounds(3.5f, 7.25f, Rect(2, 2, 0, 6), kAll, 0.0, box, 0, 0));
}

// The pivot (4, 2) lands at (14, 12) and stays there, so the turned 8 x 4 rectangle covers 12 to
// 16 across and 8 to 16 down. The tolerance is needed because the cosine of M_PI / 2 is not quite
// zero.
TEST(RotatedBounds, QuarterTurnAboutTheMiddle)
{
    MemoryImage dest = Solid(1, 1, 0);
    FRect box;
    ASSERT_TRUE(dest.GetRotatedBounds(10, 10, Rect(0, 0, 8, 4), kAll, M_PI / 2, box, 4, 2));
    EXPECT_NEAR(box.mX, 12, 1e-5);
    EXPECT_NEAR(box.mY, 8, 1e-5);
    EXPECT_NEAR(box.mWidth, 4, 1e-5);
    EXPECT_NEAR(box.mHeight, 8, 1e-5);
}

// On whole positions a sample takes no share from its neighbours, so Scale254 can predict it from
// one pixel. It holds for opaque pixels only, hence the forced alpha.
TEST(RotatedBlit, IntegerBlitFSamplesOnPixels)
{
    const std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p = MixedPixels(5, 4, 17);
        for (uint32_t& v : p)
            v |= 0xFF000000u;
        // Index 6 is column 1, row 1 and lands at (3, 4), where the last check reads it; index 0
        // lies in the undrawn column 0.
        p[0] = 0xFFFFFFFFu;
        p[6] = 0xFFFFFFFFu;
        return p;
    }();
    MemoryImage src = MakeImage(5, 4, pixels);
    MemoryImage dest = Solid(10, 10, 0u);
    dest.BlitF(&src, 2, 3, Rect(0, 0, 5, 4), kAll, Color::White, 0);
    EXPECT_TRUE(src.mDrawn);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const int j = x - 2, i = y - 3;
            // Columns 1 to W - 2 and rows 0 to H - 2.
            const bool drawn = j >= 1 && j <= 3 && i >= 0 && i <= 2;
            EXPECT_EQ(At(dest, x, y), drawn ? Scale254(pixels[size_t(i * 5 + j)]) : 0u) << x << "," << y;
        }
    }
    EXPECT_EQ(At(dest, 3, 4), 0xFFFDFDFDu); // 255 becomes 253
}

// Draws the same 5 x 4 pixels once out of a 9 x 7 image and once from an image holding nothing
// else. Stepping rows by the rectangle's width 5 instead of 9 would spoil the first from its
// second row on.
TEST(RotatedBlit, SourceRectangleRowsStepByTheImageWidth)
{
    const std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p = MixedPixels(9, 7, 23);
        for (uint32_t& v : p)
            v |= 0xFF000000u;
        return p;
    }();
    MemoryImage whole = MakeImage(9, 7, pixels);
    std::vector<uint32_t> part;
    for (int y = 2; y < 6; ++y)
        for (int x = 3; x < 8; ++x)
            part.push_back(pixels[size_t(y * 9 + x)]);
    MemoryImage cut = MakeImage(5, 4, part);
    MemoryImage a = Solid(12, 12, 0xFF000000u);
    MemoryImage b = Solid(12, 12, 0xFF000000u);
    a.BlitRotated(&whole, 2.3f, 1.6f, Rect(3, 2, 5, 4), kAll, Color::White, 0, 0.3, 2.5f, 2.0f);
    b.BlitRotated(&cut, 2.3f, 1.6f, Rect(0, 0, 5, 4), kAll, Color::White, 0, 0.3, 2.5f, 2.0f);
    EXPECT_EQ(Checksum(a), Checksum(b));
    // Guards the comparison above, which two blits that draw nothing would also pass.
    EXPECT_NE(Checksum(a), Checksum(Solid(12, 12, 0xFF000000u)));
}

// A source of one colour gives the same sample everywhere, so one pixel shows the arithmetic. With
// the blit at (1, 1), pixel (2, 1) is source column 1, the first one drawn, and (1, 1) is column
// 0, which must keep its value.
TEST(RotatedBlit, CompositingRules)
{
    struct Case {
        const char* name;
        uint32_t src, dest;
        Color color;
        int mode;
        uint32_t expected;
    };
    // In the partial case red is 200 x 127 >> 8 = 99, then 256 x 99 / 127 = 199, or 0xC7. In the
    // additive case 99 + 50 = 149, or 0x95. Tinted additive red is 253 x 100 >> 8 = 98, or 0x62.
    const Case cases[] = {
        // Partial coverage into a transparent pixel: T = 127, alpha T - 1,
        // channels un-premultiplied: 256 x C / T.
        {"partial", 0x80C86400u, 0x00000000u, Color::White, 0, 0x7EC76200u},
        // Opaque but modulated: A = 254 x 255 >> 8 = 253.
        {"tinted", 0xFFFFFFFFu, 0xFF000000u, Color(255, 128, 0, 255), 0, 0xFFFC7E00u},
        // Additive white: C = 100 x 254 >> 8 = 99 added, alpha kept.
        {"additive", 0xFF646464u, 0x07323232u, Color::White, 1, 0x07959595u},
        // Additive tinted: factors 100, 50, 25 of 255.
        {"additive-tinted", 0xFFFFFFFFu, 0x07000000u, Color(200, 100, 50, 128), 1, 0x07623118u},
        // Any other mode draws additively.
        {"mode-2", 0xFF646464u, 0x07323232u, Color::White, 2, 0x07959595u},
        // Transparent neighbourhoods leave the pixel in both modes.
        {"clear", 0x00FFFFFFu, 0x12345678u, Color::White, 0, 0x12345678u},
        {"clear-additive", 0x00FFFFFFu, 0x12345678u, Color(9, 9, 9, 9), 1, 0x12345678u},
    };
    for (const Case& c : cases) {
        MemoryImage src = Solid(4, 3, c.src);
        MemoryImage dest = Solid(6, 5, c.dest);
        dest.BlitF(&src, 1, 1, Rect(0, 0, 4, 3), kAll, c.color, c.mode);
        EXPECT_EQ(At(dest, 2, 1), c.expected) << c.name;
        EXPECT_EQ(At(dest, 1, 1), c.dest) << c.name;
    }
}

// The change count goes up as soon as the clipped box is not empty, even if no row has a pixel to
// draw, so a higher count does not prove that pixels differ.
TEST(RotatedBlit, RowsWithoutASampleStillCountAsAChange)
{
    MemoryImage src = Solid(1, 5, 0xFFFFFFFFu); // one column: no sample has a right neighbour
    MemoryImage dest = Solid(8, 8, 0u);
    const int changes = dest.mChangeCount;
    dest.BlitF(&src, 2, 2, Rect(0, 0, 1, 5), kAll, Color::White, 0);
    EXPECT_EQ(Checksum(dest), Checksum(Solid(8, 8, 0u)));
    EXPECT_EQ(dest.mChangeCount, changes + 1);

    // An empty box, or a source that is no memory image: no change at all.
    dest.BlitF(&src, 20, 20, Rect(0, 0, 1, 5), kAll, Color::White, 0);
    Image plain;
    plain.mWidth = 4;
    dest.BlitRotated(&plain, 1, 1, Rect(0, 0, 4, 4), kAll, Color::White, 0, 1.0, 0, 0);
    EXPECT_TRUE(plain.mDrawn);
    EXPECT_EQ(dest.mChangeCount, changes + 1);
}

// Destination (13, 15) is one left of and three below the pivot's place (14, 12), which leads back
// to source column 1, row 1. That is why two columns are red. (13, 10) leads back to column 6,
// which is white.
TEST(RotatedBlit, QuarterTurnIsCounterClockwise)
{
    // A red left column on white: turned a quarter counter-clockwise on the
    // screen, the left column ends at the bottom.
    std::vector<uint32_t> pixels(8 * 4, 0xFFFFFFFFu);
    for (int y = 0; y < 4; ++y) {
        pixels[size_t(y * 8)] = 0xFFFF0000u;
        pixels[size_t(y * 8 + 1)] = 0xFFFF0000u;
    }
    MemoryImage src = MakeImage(8, 4, pixels);
    MemoryImage dest = Solid(30, 30, 0u);
    dest.BlitRotated(&src, 10, 10, Rect(0, 0, 8, 4), kAll, Color::White, 0, M_PI / 2, 4, 2);
    EXPECT_EQ(At(dest, 13, 15), 0xFFFD0000u) << std::hex << At(dest, 13, 15);
    EXPECT_EQ(At(dest, 13, 10), 0xFFFDFDFDu) << std::hex << At(dest, 13, 10);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (x < 12 || x >= 16 || y < 8 || y >= 16) {
                ASSERT_EQ(At(dest, x, y), 0u) << x << "," << y;
            }
}

// The clip reaches far outside the 10 x 10 image, so the blit must cut its rows and columns to the
// image itself. Word 100 is the sentinel right behind the last pixel.
TEST(RotatedBlit, ClipLargerThanTheImageWritesNothingOutside)
{
    MemoryImage src = MakeImage(16, 16, MixedPixels(16, 16, 41));
    MemoryImage dest = Solid(10, 10, 0xFF000000u);
    dest.BlitRotated(&src, -3.3f, -2.7f, Rect(0, 0, 16, 16), Rect(-50, -50, 200, 200), Color::White, 1, 0.7, 8, 8);
    dest.BlitRotated(&src, 2.2f, 1.1f, Rect(0, 0, 16, 16), Rect(-50, -50, 200, 200), Color(3, 4, 5, 6), 0, 2.1, 0, 0);
    EXPECT_EQ(dest.GetBits()[100], kBitsSentinel);
    // A source rectangle outside the source image draws nothing.
    MemoryImage before(dest);
    // The rectangle starts inside the 16 x 16 source but runs to 26; the part that exists is not
    // drawn either.
    dest.BlitRotated(&src, 0, 0, Rect(10, 10, 16, 16), kAll, Color::White, 0, 0.2, 0, 0);
    EXPECT_EQ(Checksum(dest), Checksum(before));
}

TEST(RotatedBlit, Goldens)
{
    const std::vector<uint32_t> pixels = RunPixels(40, 30, 5);
    // Repeating the first 240 pixels keeps the picture within the 256 colours a palette can hold.
    std::vector<uint32_t> few = pixels;
    for (size_t i = 0; i < few.size(); ++i)
        few[i] = pixels[i % 240];
    struct Case {
        const char* name;
        float x, y;
        double angle;
        float cx, cy;
        Color color;
        int mode;
        bool palette;
        uint32_t expected;
    };
    const Case cases[] = {
        {"rot_subpixel", 10.25f, 7.75f, 0.0, 0, 0, Color::White, 0, false, 0xb894297au},
        {"rot_white", 20.4f, 15.6f, 0.61, 20, 15, Color::White, 0, false, 0x21d5a1efu},
        {"rot_white_palette", 20.4f, 15.6f, 0.61, 20, 15, Color::White, 0, true, 0x33ea33ecu},
        {"rot_tinted", 12.0f, 20.5f, -1.9, 3.5f, 8, Color(90, 200, 255, 170), 0, false, 0x6c7a2116u},
        {"rot_additive", 25.7f, 9.1f, 2.8, 20, 15, Color::White, 1, true, 0x136db7f1u},
        {"rot_additive_tinted", 5.5f, 5.5f, 4.0, 0, 0, Color(255, 60, 10, 200), 1, false, 0x02aabae4u},
    };
    for (const Case& c : cases) {
        MemoryImage src = MakeImage(40, 30, c.palette ? few : pixels);
        if (c.palette) {
            ASSERT_TRUE(src.Palletize());
        }
        MemoryImage dest = MakeImage(80, 60, MixedPixels(80, 60, 19));
        dest.BlitRotated(&src, c.x, c.y, Rect(2, 1, 36, 27), Rect(3, 2, 70, 52), c.color, c.mode, c.angle, c.cx, c.cy);
        ExpectGolden(dest, c.expected, c.name);
    }
}

TEST(RotatedBlit, PaletteFormDrawsLikeTheBits)
{
    std::vector<uint32_t> pixels = RunPixels(20, 20, 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = pixels[i % 200];
    MemoryImage bits = MakeImage(20, 20, pixels);
    MemoryImage pal = MakeImage(20, 20, pixels);
    ASSERT_TRUE(pal.Palletize());
    for (int mode : {0, 1}) {
        MemoryImage a = MakeImage(30, 30, MixedPixels(30, 30, 2));
        MemoryImage b = MakeImage(30, 30, MixedPixels(30, 30, 2));
        a.BlitRotated(&bits, 4.5f, 3.25f, Rect(0, 0, 20, 20), kAll, Color(200, 150, 100, 250), mode, 0.4, 10, 10);
        b.BlitRotated(&pal, 4.5f, 3.25f, Rect(0, 0, 20, 20), kAll, Color(200, 150, 100, 250), mode, 0.4, 10, 10);
        EXPECT_EQ(Checksum(a), Checksum(b)) << mode;
    }
}

namespace {

// The destination pixels a rotated blit of a W x H source reaches, by the
// rules of the destination box and the per-row span, for a destination of
// the given size (the clip is the whole destination).
std::vector<bool> ReachedPixels(int destW, int destH, float x, float y, int W, int H, double angle, float cx,
                                float cy)
{
    std::vector<bool> reached(size_t(destW) * size_t(destH), false);
    const float cf = float(std::cos(angle)), sf = float(std::sin(angle));
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (float px : {0.0f, float(W)})
        for (float py : {0.0f, float(H)}) {
            // Forward rotation of a corner about the pivot, with y pointing down. For a quarter
            // turn and cx = 4, px = 0 gives Y = y + cy + 4 at py = cy: the left edge goes to the
            // bottom.
            const float X = x + cx + (px - cx) * cf + (py - cy) * sf;
            const float Y = y + cy + (py - cy) * cf - (px - cx) * sf;
            minX = std::min(minX, X);
            maxX = std::max(maxX, X);
            minY = std::min(minY, Y);
            maxY = std::max(maxY, Y);
        }
    const double left = std::max<double>(minX, 0), top = std::max<double>(minY, 0);
    const double right = std::min<double>(maxX, destW), bottom = std::min<double>(maxY, destH);
    if (right - left <= 0 || bottom - top <= 0)
        return reached;
    const double c = std::cos(angle), s = std::sin(angle);
    // Source steps for one destination pixel to the right, in 16.16 fixed point. The casts cut
    // towards zero, so the tiny cosine of a quarter turn gives dU = 0 and takes the branch for a
    // constant column.
    const int64_t dU = int64_t(c * 65536), dV = int64_t(s * 65536);
    // L is the last step, not a count: a box 4 wide gives 3. A fractional width is cut, 12.5
    // giving 11, whereas the row loop below rounds up, 8.5 giving nine rows.
    const int x0 = int(left), L = int(right - left - 1.0);
    for (int k = 0; k < bottom - top; ++k) {
        const int yk = int(top) + k;
        const double DX = x0 - cx - x, DY = yk - cy - y;
        const int64_t U = int64_t((c * DX - s * DY + cx) * 65536);
        const int64_t V = int64_t((c * DY + s * DX + cy) * 65536);
        int64_t start = 0, end = L;
        bool skip = false;
        // U falls along the row, so a row starting below zero never gets in. The start skips
        // positions without a right neighbour: W - 2.5 plus less than one step stays below W - 1.
        if (dU <= -1) {
            skip = skip || U < 0;
            start = std::max(start, (int64_t(W) * 65536 - U - 0x27FFF) / dU);
            end = std::min(end, (0x7FFF - U) / dU);
        } else if (dU >= 1) {
            // U rises along the row. For angle 0, U = 0 and W = 5 the start is 65536 / 65536 = 1
            // and the end 229377 / 65536 = 3, the columns 1 to 3 seen in the BlitF test.
            skip = skip || (U >> 16) >= W - 1;
            start = std::max(start, (0x10000 - U) / dU);
            end = std::min(end, (int64_t(W) * 65536 - U - 0x17FFF) / dU);
        } else {
            skip = skip || U < 0 || U >= int64_t(W) * 65536 - 0x10000;
        }
        if (dV <= -1) {
            skip = skip || V < 0;
            start = std::max(start, (int64_t(H) * 65536 - V - 0x27FFF) / dV);
            end = std::min(end, -(V / dV));
        } else if (dV >= 1) {
            skip = skip || (V >> 16) >= H - 1;
            start = std::max(start, (0x10000 - V) / dV);
            end = std::min(end, (int64_t(H) * 65536 - V - 0x17FFF) / dV);
        } else {
            skip = skip || V < 0 || V >= int64_t(H) * 65536 - 0x10000;
        }
        if (skip)
            continue;
        // Both ends belong to the span, and a start beyond the end marks nothing. With start at
        // least 0 and end at most L the index stays inside the row.
        for (int64_t n = start; n <= end; ++n)
            reached[size_t(yk) * size_t(destW) + size_t(x0 + n)] = true;
    }
    return reached;
}

} // namespace

TEST(RotatedBlit, RowsSteppingUpTheSourceEndAtTheLastSampleInside)
{
    // Turned so that moving right walks up the source (dV <= -1), each row
    // ends at the last step whose position is not below zero, -(V / dV):
    // the horizontal rule, (0x7FFF - V) / dV, would end some rows one pixel
    // early (V = 550737, dV = -59591: 8 instead of 9).
    struct Case {
        float x, y;
        double angle;
        float cx, cy;
    };
    // The sine is negative in these cases, giving dV <= -1. The cosine is negative for -2.0 and
    // 3.9 but positive for -1.2, so U is met both falling and rising.
    const Case cases[] = {
        {14.3f, 13.7f, -2.0, 6, 4.5f},
        {10.0f, 12.0f, -2.0, 0, 0},
        {13.1f, 11.9f, -1.2, 6, 4.5f},
        {12.6f, 14.2f, 3.9, 6, 4.5f},
    };
    MemoryImage src = Solid(12, 9, 0xFFFFFFFFu);
    for (const Case& c : cases) {
        MemoryImage dest = Solid(40, 40, 0u);
        dest.BlitRotated(&src, c.x, c.y, Rect(0, 0, 12, 9), Rect(0, 0, 40, 40), Color::White, 0, c.angle, c.cx, c.cy);
        const std::vector<bool> reached = ReachedPixels(40, 40, c.x, c.y, 12, 9, c.angle, c.cx, c.cy);
        int count = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool want = reached[size_t(y * 40 + x)];
                count += want ? 1 : 0;
                ASSERT_EQ(At(dest, x, y) != 0, want) << "angle " << c.angle << " at " << x << "," << y;
            }
        // Keeps a case from passing with an empty map and an empty picture.
        EXPECT_GT(count, 40) << c.angle;
    }
}

// Ordered comparisons with NaN are false, so a test for "outside" alone would not stop it. The
// last call uses finite numbers near the largest float, whose box lies far off the image.
TEST(RotatedBlit, PositionsThatAreNoNumbersDrawNothing)
{
    MemoryImage src = Solid(6, 6, 0xFFFFFFFFu);
    MemoryImage dest = Solid(20, 20, 0xFF000000u);
    const float nan = std::nanf("");
    dest.BlitRotated(&src, nan, 3, Rect(0, 0, 6, 6), kAll, Color::White, 0, 0.4, 3, 3);
    dest.BlitRotated(&src, 3, 3, Rect(0, 0, 6, 6), kAll, Color::White, 0, 0.4, nan, 3);
    dest.BlitRotated(&src, 3, 3, Rect(0, 0, 6, 6), kAll, Color::White, 0, 0.4, -3e38f, 3e38f);
    EXPECT_EQ(Checksum(dest), Checksum(Solid(20, 20, 0xFF000000u)));
}

} // namespace memoryimagerotatetest
