// Which pixels a triangle covers, how values reach them and how texels are
// read: the traversal shared by every filler.
#include "RasterTestUtil.h"

#include "raster/TriFillers.h"
#include "raster/TriScan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace Korvo;
using namespace RasterTest;

namespace {

const uint32_t kWhite = 0xFFFFFFFF;

// Draws one triangle with FillTri32_T from a single opaque white texel and
// returns the canvas: covered pixels are 0xFFFFFFFF, the rest 0.
Canvas32 Cover(const TriVertexFixed (&v)[3], int width = 16, int height = 16)
{
    static Texture white(1, 1, {kWhite});
    Canvas32 canvas(width, height);
    TriVertexFixed copy[3] = {v[0], v[1], v[2]};
    for (TriVertexFixed& f : copy)
        f.u = f.v = 0x8000;
    FillTri32_T(copy, canvas.Data(), canvas.Pitch(), &white.info, nullptr, canvas.Whole());
    return canvas;
}

} // namespace

TEST(TriScan, IntegerTriangleCoversItsHalfOpenArea)
{
    const TriVertexFixed v[3] = {Fixed(0, 0), Fixed(4, 0), Fixed(0, 4)};
    const Canvas32 c = Cover(v, 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(y < 4 && x < 4 - y ? kWhite : 0u, c.At(x, y)) << x << "," << y;
    EXPECT_EQ(10, c.CountNot(0));
}

TEST(TriScan, FlatOrZeroAreaTrianglesDrawNothing)
{
    const TriVertexFixed sameRow[3] = {Fixed(0, 0.1), Fixed(5, 0.5), Fixed(2, 0.9)};
    EXPECT_EQ(0, Cover(sameRow).CountNot(0));
    const TriVertexFixed onLongEdge[3] = {Fixed(0, 0), Fixed(2, 2), Fixed(4, 4)};
    EXPECT_EQ(0, Cover(onLongEdge).CountNot(0));
}

TEST(TriScan, ThinTriangleAcrossARowDrawsThatRow)
{
    const TriVertexFixed v[3] = {Fixed(0, 0.95), Fixed(8, 1.05), Fixed(0, 1.05)};
    const Canvas32 c = Cover(v);
    int inRow1 = 0;
    for (int x = 0; x < c.width; ++x)
        inRow1 += c.At(x, 1) != 0;
    EXPECT_GT(inRow1, 0);
    EXPECT_EQ(inRow1, c.CountNot(0));
}

TEST(TriScan, VertexOrderDoesNotChangeCoverage)
{
    const TriVertexFixed a = Fixed(1.3, 0.7), b = Fixed(12.6, 4.2), c = Fixed(5.1, 13.9);
    const TriVertexFixed orders[6][3] = {{a, b, c}, {a, c, b}, {b, a, c}, {b, c, a}, {c, a, b}, {c, b, a}};
    const Canvas32 first = Cover(orders[0]);
    EXPECT_GT(first.CountNot(0), 40);
    for (const auto& order : orders)
        EXPECT_EQ(first.pixels, Cover(order).pixels);
}

// A jittered grid cut into two triangles per cell: every pixel inside the
// mesh belongs to exactly one triangle.
TEST(TriScan, SharedEdgesAreDrawnOnceWithoutGaps)
{
    constexpr int kCells = 6, kSize = 9, kCanvas = kCells * kSize + 8;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-3.3, 3.3);
    TriVertexFixed grid[kCells + 1][kCells + 1];
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
            const bool inner = i > 0 && j > 0 && i < kCells && j < kCells;
            grid[j][i] = Fixed(4 + i * kSize + (inner ? jitter(rng) : 0), 4 + j * kSize + (inner ? jitter(rng) : 0));
        }

    std::vector<int> count(kCanvas * kCanvas, 0);
    auto add = [&](const TriVertexFixed& p, const TriVertexFixed& q, const TriVertexFixed& r) {
        const TriVertexFixed tri[3] = {p, q, r};
        const Canvas32 c = Cover(tri, kCanvas, kCanvas);
        for (size_t k = 0; k < count.size(); ++k)
            count[k] += c.pixels[k] != 0;
    };
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            add(grid[j][i], grid[j][i + 1], grid[j + 1][i]);
            add(grid[j][i + 1], grid[j + 1][i + 1], grid[j + 1][i]);
        }

    const int end = 4 + kCells * kSize;
    for (int y = 0; y < kCanvas; ++y)
        for (int x = 0; x < kCanvas; ++x) {
            const bool inside = x >= 4 && x < end && y >= 4 && y < end;
            EXPECT_EQ(inside ? 1 : 0, count[size_t(y) * kCanvas + x]) << x << "," << y;
        }
}

TEST(TriScan, FillersLeaveTheirRecordsUnchanged)
{
    Texture tex(2, 2, {kWhite, 0x80FF0000, 0x4000FF00, 0xFF0000FF});
    const TriColorInfo color = ColorInfo(0x80402010);
    const TriVertexFixed v[3] = {Fixed(0.5, 0.5, 0x80FF8040, 0, 0), Fixed(7.5, 1, 0xFF102030, 2, 0),
                                 Fixed(2, 7.5, 0x40FFFFFF, 0, 2)};
    const TriangleFiller fillers[] = {FillTri8888_GC, FillTri8888_TBGCS, FillTri888_TGC, FillTri32_TS};
    for (TriangleFiller filler : fillers) {
        TriVertexFixed copy[3] = {v[0], v[1], v[2]};
        Canvas32 canvas(8, 8, 0x80808080);
        filler(copy, canvas.Data(), canvas.Pitch(), &tex.info, &color, canvas.Whole());
        EXPECT_EQ(0, std::memcmp(copy, v, sizeof(v)));
        EXPECT_GT(canvas.CountNot(0x80808080), 0);
    }
}

TEST(TriScan, NearestTexelReadsInsideTheTextureOnly)
{
    Texture tex(3, 2, {1, 2, 3, 4, 5, 6});
    struct Case {
        int32_t u, v;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 0, 1},
        {0x2FFFF, 0, 3},
        {0x10000, 0x1FFFF, 5},
        {-1, 0, 0},          // just left of the texture
        {0, -1, 0},          // just above it
        {0x30000, 0x10000, 0}, // one past the last column runs past the end
        {0x30000, 0, 4},     // ... or into the next row
        {0, 0x20000, 0},     // below the last row
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.expected, tri::FetchTexel(tex.info, k.u, k.v)) << k.u << "," << k.v;
}

TEST(TriScan, SmoothSampleOfConstantOpaqueTexture)
{
    Texture tex(4, 4, std::vector<uint32_t>(16, 0xFF336699));
    for (int32_t u : {0x10000, 0x18000, 0x1C123, 0x24567})
        for (int32_t v : {0x10000, 0x18000, 0x1ABCD}) {
            const uint32_t s = tri::SampleSmooth(tex.info, u, v);
            // The four weights are each rounded down, and the colour is
            // weighted by the summed alpha.
            EXPECT_GE(s >> 24, 250u);
            EXPECT_NEAR(0x33, int(tri::Channel(s, 16)), 4);
            EXPECT_NEAR(0x66, int(tri::Channel(s, 8)), 4);
            EXPECT_NEAR(0x99, int(tri::Channel(s, 0)), 4);
        }
}

TEST(TriScan, SmoothSampleAtTexelCentreIsThatTexel)
{
    Texture tex(2, 2, {0xFF102030, 0xFFC0B0A0, 0xFF405060, 0xFF708090});
    // The centre of texel (1, 0): weight 65534 of 65536 on it.
    const uint32_t s = tri::SampleSmooth(tex.info, 0x18000, 0x8000);
    EXPECT_EQ(0xFEBEAE9Eu, s); // each channel times 254 / 256
}

TEST(TriScan, SmoothSampleRunsIntoTheNextRowAndFadesBelowTheLast)
{
    Texture tex(2, 2, {0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF});
    // Halfway past the right edge of row 0 the right neighbour is the first
    // texel of row 1 (red).
    const uint32_t right = tri::SampleSmooth(tex.info, 0x20000, 0x8000);
    EXPECT_GE(tri::Channel(right, 16), 120u);
    // Halfway below the last row the lower neighbours read as 0.
    const uint32_t below = tri::SampleSmooth(tex.info, 0x8000, 0x20000);
    EXPECT_NEAR(127, int(below >> 24), 1);
    // Left of the first texel there is nothing.
    EXPECT_EQ(0u, tri::SampleSmooth(tex.info, -0x10000, -0x10000));
}

// An edge that moves 32768 pixels or more per row cannot be stepped in 16.16;
// the row it crosses still stays between the leftmost and rightmost vertex.
TEST(TriScan, SteepSidewaysEdgesStayInsideTheTriangleBox)
{
    const uint32_t kSentinel = 0x11111111;
    struct Case {
        double x0, y0, x1, y1, x2, y2;
    };
    const Case cases[] = {
        {2, 2.999, 60, 3.0001, 30, 3.00005},
        {60, 2.99999, 2, 3.00001, 3, 3.000005},
        {2, 2.99999, 61, 3.000001, 61, 3.5},
        {61, 2.5, 2, 2.999999, 61, 3.00001},
    };
    Texture tex(1, 1, {kWhite});
    for (const Case& k : cases) {
        const TriVertexFixed v[3] = {Fixed(k.x0, k.y0, kWhite), Fixed(k.x1, k.y1, kWhite),
                                     Fixed(k.x2, k.y2, kWhite)};
        for (TriangleFiller filler : {FillTri8888_G, FillTri32_T}) {
            Canvas32 canvas(128, 8, kSentinel);
            filler(v, canvas.Data(), canvas.Pitch(), &tex.info, nullptr, canvas.Whole());
            for (int y = 0; y < canvas.height; ++y)
                for (int x = 0; x < canvas.width; ++x)
                    if (y != 3 || x < 2 || x >= 61) {
                        EXPECT_EQ(kSentinel, canvas.At(x, y)) << k.x0 << " " << x << "," << y;
                    }
        }
    }
}
