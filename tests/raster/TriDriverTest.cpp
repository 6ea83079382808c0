// The triangle driver: which filler it picks, what it hands over, the strip
// and the fan, and what reaches the target.
#include "RasterTestUtil.h"

#include "raster/TriClip.h"
#include "raster/TriFillers.h"
#include "raster/TriRasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

using namespace Korvo;
using namespace RasterTest;

namespace {

// One filler call as the driver made it. The records are copied by value so that a test can read
// them after the draw has returned; the target pointer, pitch and clip are not kept.
struct Call {
    int index;
    TriVertexFixed v[3];
    TriTextureInfo texture;
    TriColorInfo color;
};

// Global because a table entry is a plain function pointer and has nowhere to carry a recorder of
// its own. Calls accumulate over successive draws until a test or SetUp clears them.
std::vector<Call> gCalls;

// The index is a template argument so that each table slot gets a distinct function that knows its
// own position. Both records are dereferenced without a check, so the driver has to pass non-null
// ones even for an untextured draw.
template <int kIndex>
void Spy(const TriVertexFixed* v, void*, uint32_t, const TriTextureInfo* texture, const TriColorInfo* color,
         const TriPixelClip*)
{
    gCalls.push_back({kIndex, {v[0], v[1], v[2]}, *texture, *color});
}

// The fold over the comma operator assigns one spy per index of the sequence, so the sequence must
// not be longer than the table.
template <size_t... kIndex>
void InstallSpies(std::index_sequence<kIndex...>)
{
    ((gTriangleFillers[kIndex] = &Spy<int(kIndex)>), ...);
}

// Position and size, so the clip covers pixels 0 to 99 on both axes.
const Rect kClip(0, 0, 100, 100);

TriVertex V(float x, float y, float u = 0, float v = 0, uint32_t color = 0) { return TriVertex{x, y, u, v, color}; }

// Calls the driver with every filler replaced by a recorder.
class TriDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCalls.clear();
        // Four target formats with 32 kinds each make the 128 entries.
        InstallSpies(std::make_index_sequence<128>());
    }
    // The table is global, so the real fillers have to go back in before another test draws with
    // it.
    void TearDown() override { InitTriangleFillers(); }

    // A null target with pitch 0 is enough here because the recorders never touch pixels. Gouraud
    // is on by default, so a plain untextured call selects entry 4 rather than the flat entry 0.
    static void Draw(const TriVertex* v, int count, const TriTextureSource* texture = nullptr,
                     const Color& color = Color::White, int format = kPixelFormat8888, bool smooth = false,
                     bool gouraud = true)
    {
        RasterizeTrianglesFromSource(v, count, texture, color, 0, kClip, nullptr, 0, format, smooth, gouraud);
    }
};

// Converts by the same truncation to 16.16 that the driver is expected to use, so the comparison
// can be exact.
bool At(const TriVertexFixed& f, double x, double y) { return f.x == int32_t(x * 65536) && f.y == int32_t(y * 65536); }

} // namespace

// The expected index is 32 * format plus 16 for textured, 8 for blended, 4 for Gouraud, 2 for
// colourised and 1 for smooth. Smooth on an opaque texture gives 16 + 8 + 1 = 25, and a smooth
// Gouraud 555 draw of a texture with holes gives 96 + 16 + 8 + 4 + 1 = 125.
TEST_F(TriDriver, PicksTheFillerForFormatAndMode)
{
    // The three sources share one opaque texel, so it is their two flags, not the texel's alpha,
    // that turn blending on.
    uint32_t texel = 0xFFFFFFFF;
    const TriTextureSource opaque{&texel, 1, 1, false, false};
    const TriTextureSource partial{&texel, 1, 1, true, false};
    const TriTextureSource holes{&texel, 1, 1, false, true};
    struct Case {
        const char* name;
        const TriTextureSource* texture;
        Color color;
        int format;
        bool smooth, gouraud;
        int expected;
    };
    const Case cases[] = {
        {"untextured, flat", nullptr, Color::White, kPixelFormat8888, false, false, 0},
        {"untextured Gouraud", nullptr, Color::White, kPixelFormat8888, false, true, 4},
        {"untextured Gouraud, smooth bit kept", nullptr, Color::White, kPixelFormat8888, true, true, 5},
        {"alpha 254 colourises", nullptr, Color(255, 255, 255, 254), kPixelFormat8888, false, true, 6},
        {"opaque texture", &opaque, Color::White, kPixelFormat8888, false, false, 16},
        {"opaque texture, smooth blends", &opaque, Color::White, kPixelFormat8888, true, false, 25},
        {"partial alpha blends", &partial, Color::White, kPixelFormat8888, false, false, 24},
        {"transparent texels blend", &holes, Color::White, kPixelFormat8888, false, false, 24},
        {"textured Gouraud colourised", &opaque, Color(0, 0, 0), kPixelFormat8888, false, true, 22},
        {"everything", &partial, Color(1, 2, 3, 4), kPixelFormat8888, true, true, 31},
        {"RGB target", &opaque, Color::White, kPixelFormat888, false, false, 48},
        {"565 target", &opaque, Color::White, kPixelFormat565, false, false, 80},
        {"555 target", &holes, Color::White, kPixelFormat555, true, true, 125},
        {"unlisted code draws as ARGB", &opaque, Color::White, 0x1234, false, false, 16},
    };
    // Small enough to need no cutting, so each case yields exactly one call and its index is
    // unambiguous.
    const TriVertex v[3] = {V(1, 1), V(5, 1), V(1, 5)};
    for (const Case& k : cases) {
        gCalls.clear();
        Draw(v, 3, k.texture, k.color, k.format, k.smooth, k.gouraud);
        ASSERT_EQ(1u, gCalls.size()) << k.name;
        EXPECT_EQ(k.expected, gCalls[0].index) << k.name;
    }
}

TEST_F(TriDriver, StripOrderAndWinding)
{
    const TriVertex v[5] = {V(1, 1), V(5, 1), V(1, 5), V(5, 5), V(1, 9)};
    // A strip of n vertices makes n - 2 triangles, so fewer than three vertices must reach no
    // filler.
    for (int count : {0, 1, 2}) {
        Draw(v, count);
        EXPECT_TRUE(gCalls.empty()) << count;
    }
    Draw(v, 5);
    ASSERT_EQ(3u, gCalls.size());
    // The odd triangle is handed over as 1, 3, 2 instead of 1, 2, 3; swapping its last two
    // vertices keeps the winding the same along the strip.
    const int expected[3][3] = {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}};
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(At(gCalls[t].v[i], v[expected[t][i]].x, v[expected[t][i]].y)) << t << " " << i;
}

TEST_F(TriDriver, SetUpOfVerticesAndRecords)
{
    uint32_t texels[15] = {};
    // Width and height differ and neither is a power of two, so swapped dimensions or a size
    // rounded up would show in the values below.
    const TriTextureSource texture{texels, 3, 5, false, false};
    const TriVertex v[3] = {V(1.5f, 2.75f, 0.5f, 0.3f, 0x80402010), V(3.00001f, 2, 1, 1, 0xFF000000),
                            V(2, 9, 0, 0, 0)};
    Draw(v, 3, &texture, Color(10, 20, 30, 40));
    ASSERT_EQ(1u, gCalls.size());
    const Call& c = gCalls[0];
    // Positions become 16.16 fixed point: 1.5 * 65536 = 98304 and 2.75 * 65536 = 180224.
    EXPECT_EQ(98304, c.v[0].x);
    EXPECT_EQ(180224, c.v[0].y);
    EXPECT_EQ(196608, c.v[1].x); // 3.00001 truncated
    EXPECT_EQ(98304, c.v[0].u);  // 3 * 0.5
    EXPECT_EQ(98304, c.v[0].v);  // 5 * 0.3f, truncated
    // Each 8-bit channel moves to the integer part of a 16.16 value, so 0x80 becomes 0x800000.
    EXPECT_EQ(0x800000, c.v[0].a);
    EXPECT_EQ(0x400000, c.v[0].r);
    EXPECT_EQ(0x200000, c.v[0].g);
    EXPECT_EQ(0x100000, c.v[0].b);
    EXPECT_EQ(0xFF0000, c.v[1].a);
    // u = 1 maps to the full width of 3 texels, one past maxU below: the driver hands the
    // coordinate over without clamping it.
    EXPECT_EQ(3 << 16, c.v[1].u);

    // The filler reads the caller's texels in place, so they must stay alive during the draw.
    EXPECT_EQ(texels, c.texture.bits);
    EXPECT_EQ(15, c.texture.widthShift);
    // The limits are the last column and row in 16.16, 3 - 1 = 2 and 5 - 1 = 4.
    EXPECT_EQ(2 << 16, c.texture.maxU);
    EXPECT_EQ(4 << 16, c.texture.maxV);
    EXPECT_EQ(3, c.texture.width);
    EXPECT_EQ(15u, c.texture.texelCount);
    EXPECT_EQ(5, c.texture.height);

    EXPECT_EQ(40, c.color.alpha);
    EXPECT_EQ(10, c.color.red);
    EXPECT_EQ(20, c.color.green);
    EXPECT_EQ(30, c.color.blue);
}

TEST_F(TriDriver, ATriangleBeyondTheGuardBoundsIsDrawnAsAFanFromItsFirstVertex)
{
    // Cut at x = -8192, whatever the clip: the cut corners come first and
    // last.
    const TriVertex v[3] = {V(-20000, 0), V(10, 0), V(10, 10)};
    // One cut corner turns the triangle into a quad, which the fan splits into vertices 0, 1, 2
    // and 0, 2, 3.
    Draw(v, 3);
    ASSERT_EQ(2u, gCalls.size());
    EXPECT_TRUE(At(gCalls[0].v[0], -8192, 0));
    EXPECT_TRUE(At(gCalls[0].v[1], 10, 0));
    EXPECT_TRUE(At(gCalls[0].v[2], 10, 10));
    EXPECT_TRUE(At(gCalls[1].v[0], -8192, 0));
    EXPECT_TRUE(At(gCalls[1].v[1], 10, 10));
    // Just x is checked: this corner lies on the edge from (10, 10) to (-20000, 0), so its y is an
    // interpolated value near 5.9.
    EXPECT_EQ(-8192 * 65536, gCalls[1].v[2].x);

    // One inside the guard bounds reaches the filler whole, clip or not.
    gCalls.clear();
    // The first corner is left of the clip but well inside the guard bounds, so keeping pixels out
    // of the area left of the clip falls to the filler.
    const TriVertex across[3] = {V(-10, 0), V(10, 0), V(10, 10)};
    Draw(across, 3);
    ASSERT_EQ(1u, gCalls.size());
    EXPECT_TRUE(At(gCalls[0].v[0], -10, 0));

    // One wholly outside the clip reaches no filler.
    gCalls.clear();
    const TriVertex outside[3] = {V(200, 0), V(300, 0), V(200, 50)};
    Draw(outside, 3);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(TriDriver, NonFiniteVerticesNeverReachTheFillers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf}) {
        gCalls.clear();
        // The bad vertex comes last and belongs to the second strip triangle alone, so the first
        // one must still be drawn.
        const TriVertex v[4] = {V(1, 1), V(5, 1), V(1, 5), V(bad, 5)};
        Draw(v, 4);
        EXPECT_EQ(1u, gCalls.size()); // only the triangle without the fourth vertex

        gCalls.clear();
        uint32_t texel = 0;
        const TriTextureSource texture{&texel, 1, 1, false, false};
        // The position is finite and just the texture coordinate is bad, which has to reject the
        // triangle when a texture is used and to be ignored when none is.
        const TriVertex t[4] = {V(1, 1), V(5, 1), V(1, 5, bad, 0), V(5, 5)};
        Draw(t, 4, &texture);
        EXPECT_TRUE(gCalls.empty()); // the third vertex is in both triangles
        Draw(t, 4); // untextured drawing does not read u and v
        EXPECT_EQ(2u, gCalls.size());
    }
}

// Scaling 1e30 by 65536 would not fit in an int32_t, so the cut has to come before the conversion.
// Within these bounds even the difference of two coordinates fits: 24575 * 65536 is below 2^31.
TEST_F(TriDriver, FarVerticesArriveInsideTheGuardBounds)
{
    const TriVertex v[3] = {V(-1e30f, -1e30f), V(1e30f, 0), V(0, 1e30f)};
    Draw(v, 3);
    ASSERT_FALSE(gCalls.empty());
    for (const Call& c : gCalls)
        for (const TriVertexFixed& f : c.v) {
            EXPECT_GE(f.x, -8192 * 65536);
            EXPECT_LE(f.x, 16383 * 65536);
            EXPECT_GE(f.y, -8192 * 65536);
            EXPECT_LE(f.y, 16383 * 65536);
        }
}

// A null slot must be skipped rather than called. TearDown fills the table again afterwards.
TEST_F(TriDriver, NullEntryDrawsNothing)
{
    for (TriangleFiller& f : gTriangleFillers)
        f = nullptr;
    const TriVertex v[3] = {V(1, 1), V(5, 1), V(1, 5)};
    Draw(v, 3);
    EXPECT_TRUE(gCalls.empty());
}

TEST(TriFillerTable, EntriesByIndex)
{
    InitTriangleFillers();
    // The columns follow the order of the format blocks: 8888, 888, 565, 555.
    const TriangleFiller G[4] = {FillTri8888_G, FillTri888_G, FillTri565_G, FillTri555_G};
    const TriangleFiller GC[4] = {FillTri8888_GC, FillTri888_GC, FillTri565_GC, FillTri555_GC};
    // Offsets 16 to 31 of each format block.
    const TriangleFiller textured[16][4] = {
        {FillTri32_T, FillTri32_T, FillTri565_T, FillTri555_T},
        {FillTri32_TS, FillTri32_TS, FillTri565_TS, FillTri555_TS},
        {FillTri8888_TC, FillTri888_TC, FillTri565_TC, FillTri555_TC},
        {FillTri8888_TCS, FillTri888_TCS, FillTri565_TCS, FillTri555_TCS},
        {FillTri8888_TG, FillTri888_TG, FillTri565_TG, FillTri555_TG},
        {FillTri8888_TGS, FillTri888_TGS, FillTri565_TGS, FillTri555_TGS},
        {FillTri8888_TGC, FillTri888_TGC, FillTri565_TGC, FillTri555_TGC},
        {FillTri8888_TGCS, FillTri888_TGCS, FillTri565_TGCS, FillTri555_TGCS},
        {FillTri8888_TB, FillTri888_TB, FillTri565_TB, FillTri555_TB},
        {FillTri8888_TBS, FillTri888_TBS, FillTri565_TBS, FillTri555_TBS},
        {FillTri8888_TBC, FillTri888_TBC, FillTri565_TBC, FillTri555_TBC},
        {FillTri8888_TBCS, FillTri888_TBCS, FillTri565_TBCS, FillTri555_TBCS},
        {FillTri8888_TBG, FillTri888_TBG, FillTri565_TBG, FillTri555_TBG},
        {FillTri8888_TBGS, FillTri888_TBGS, FillTri565_TBGS, FillTri555_TBGS},
        {FillTri8888_TBGC, FillTri888_TBGC, FillTri565_TBGC, FillTri555_TBGC},
        {FillTri8888_TBGCS, FillTri888_TBGCS, FillTri565_TBGCS, FillTri555_TBGCS},
    };
    // Index 38, for example, is format 1 at offset 6 and must be FillTri888_GC. In the untextured
    // half the smooth and blend bits make no difference, so offsets 6, 7, 14 and 15 share one
    // filler, and offsets without the Gouraud bit hold FillTriNone.
    for (int index = 0; index < 128; ++index) {
        const int format = index / 32, offset = index % 32;
        TriangleFiller expected = FillTriNone;
        if (offset >= 16)
            expected = textured[offset - 16][format];
        else if (offset == 4 || offset == 5 || offset == 12 || offset == 13)
            expected = G[format];
        else if (offset == 6 || offset == 7 || offset == 14 || offset == 15)
            expected = GC[format];
        EXPECT_EQ(expected, gTriangleFillers[index]) << index;
    }
    // Installing again must leave the same entries, since the tests call InitTriangleFillers
    // repeatedly in one process.
    TriangleFiller before[128];
    std::copy(std::begin(gTriangleFillers), std::end(gTriangleFillers), before);
    InitTriangleFillers();
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(gTriangleFillers)));
}

namespace {

// Reads a pixel of any target format back as 0xAARRGGBB (alpha 0xFF for
// 16-bit formats), channels widened by shifting.
uint32_t Decode(int format, uint32_t pixel)
{
    // The format here is the table's block number, not a kPixelFormat code.
    switch (format) {
    case 2:
        // The 5-bit red field lands at bits 19 to 23, the top of its byte. The low bits stay zero,
        // so white 0xFFFF decodes to 0xFFF8FCF8; comparisons with full 8-bit values need a
        // tolerance.
        return 0xFF000000 | ((pixel >> 11) & 31) << 19 | ((pixel >> 5) & 63) << 10 | (pixel & 31) << 3;
    case 3:
        return 0xFF000000 | ((pixel >> 10) & 31) << 19 | ((pixel >> 5) & 31) << 11 | (pixel & 31) << 3;
    default:
        return pixel;
    }
}

// Draws one triangle of constant values with the table entry and returns
// the decoded pixel (1, 1).
uint32_t DrawEntry(int index, const std::vector<uint32_t>& texels, int32_t u, uint32_t color, uint32_t vertexColor,
                   uint32_t target)
{
    // The texels form a single row, so v = 0x8000 is the centre of that row, and u alone chooses
    // the texel.
    Texture tex(int(texels.size()), 1, texels);
    const TriColorInfo colorInfo = ColorInfo(color);
    TriVertexFixed v[3] = {Fixed(0, 0, vertexColor), Fixed(8, 0, vertexColor), Fixed(0, 8, vertexColor)};
    for (TriVertexFixed& f : v) {
        f.u = u;
        f.v = 0x8000;
    }
    const int format = index / 32;
    // Blocks 2 and 3 write 16-bit pixels and need a canvas of that pixel size; the target value is
    // cut down to its low 16 bits to match.
    if (format >= 2) {
        Canvas16 canvas(8, 8, uint16_t(target));
        gTriangleFillers[index](v, canvas.Data(), canvas.Pitch(), &tex.info, &colorInfo, canvas.Whole());
        return Decode(format, canvas.At(1, 1));
    }
    Canvas32 canvas(8, 8, target);
    gTriangleFillers[index](v, canvas.Data(), canvas.Pitch(), &tex.info, &colorInfo, canvas.Whole());
    return canvas.At(1, 1);
}

} // namespace

// Each entry behaves as the kind its index names.
TEST(TriFillerTable, EveryEntryDrawsItsKind)
{
    InitTriangleFillers();
    const uint32_t kGray = 0x80808080;
    for (int index = 0; index < 128; ++index) {
        const int format = index / 32;
        // Mid grey in each format: 0x8410 has fields 16, 32, 16 and 0x4210 has 16, 16, 16. Both
        // decode to 0xFF808080, so the checks below can treat the formats alike.
        const uint32_t gray = format >= 2 ? (format == 2 ? 0x8410 : 0x4210) : kGray;
        const uint32_t grayDecoded = Decode(format, gray);
        // The kind is read straight from the index bits. Most checks below compare such a bit with
        // an observed effect for equality, so an entry fails when the effect is missing and also
        // when it appears uninvited.
        const bool textured = index & 16, blend = index & 8, gouraud = index & 4, colorize = index & 2,
                   smooth = index & 1;
        const auto green = [](uint32_t c) { return (c >> 8) & 0xFF; };
        const auto blue = [](uint32_t c) { return c & 0xFF; };
        SCOPED_TRACE(index);

        if (!textured) {
            // Vertex colour without green; draw colour without blue.
            const uint32_t c = DrawEntry(index, {0}, 0x8000, 0xFFFFFF00, 0xFFFF00FF, gray);
            // Without a texture or vertex colours there is nothing to draw, so the pixel has to
            // keep its grey.
            if (!gouraud) {
                EXPECT_EQ(grayDecoded, c);
                continue;
            }
            // Blue can vanish just through the draw colour, and green is missing from the vertex
            // colour itself. Red is full in both, which shows that something was drawn.
            EXPECT_EQ(colorize, blue(c) < 8);
            EXPECT_LT(green(c), 8u);
            EXPECT_GT((c >> 16) & 0xFF, 200u);
            continue;
        }
        // A fully transparent white texel: blended kinds keep the pixel.
        EXPECT_EQ(blend, DrawEntry(index, {0x00FFFFFF}, 0x8000, 0xFFFFFFFF, 0xFFFFFFFF, gray) == grayDecoded);
        // Vertex colour without green.
        EXPECT_EQ(gouraud, green(DrawEntry(index, {0xFFFFFFFF}, 0x8000, 0xFFFFFFFF, 0xFFFF00FF, gray)) < 8);
        // Draw colour without blue.
        EXPECT_EQ(colorize, blue(DrawEntry(index, {0xFFFFFFFF}, 0x8000, 0xFFFFFF00, 0xFFFFFFFF, gray)) < 8);
        // Halfway between a black and a white texel.
        const uint32_t mid = green(DrawEntry(index, {0xFF000000, 0xFFFFFFFF}, 0x10000, 0xFFFFFFFF, 0xFFFFFFFF, gray));
        // u = 0x10000 is the border between the two texels, whose centres lie at 0.5 and 1.5.
        // Smooth sampling mixes them to about 128, while nearest sampling returns pure black or
        // white, outside the 64 to 192 window.
        EXPECT_EQ(smooth, mid > 64 && mid < 192) << mid;
        // Half-transparent draw over a clear pixel: an ARGB target keeps
        // track of coverage, an RGB one is opaque afterwards.
        if (format < 2 && (gouraud || colorize)) {
            const uint32_t c = DrawEntry(index, {0xFFFFFFFF}, 0x8000, 0x80FFFFFF, 0x80FFFFFF, 0);
            EXPECT_EQ(format == 0, (c >> 24) < 0xFF) << std::hex << c;
        }
    }
}

TEST(TriDriverDraw, TheClipRectangleBoundsEveryWrite)
{
    // The triangle's long edge is x + y = 55 and the clip's farthest pixel is (17, 18), so the
    // triangle covers the whole clip. That lets the loop demand white inside as well as the
    // sentinel outside.
    InitTriangleFillers();
    const uint32_t kSentinel = 0x5A5A5A5A;
    Canvas32 canvas(24, 24, kSentinel);
    const TriVertex v[3] = {V(-5, -5, 0, 0, 0xFFFFFFFF), V(60, -5, 0, 0, 0xFFFFFFFF), V(-5, 60, 0, 0, 0xFFFFFFFF)};
    RasterizeTrianglesFromSource(v, 3, nullptr, Color::White, 0, Rect(2, 3, 16, 16), canvas.Data(), canvas.Pitch(),
                                 kPixelFormat8888, false, true);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const bool inside = x >= 2 && x < 18 && y >= 3 && y < 19;
            EXPECT_EQ(inside ? 0xFFFFFFFF : kSentinel, canvas.At(x, y)) << x << "," << y;
        }
}

// The two triangles share the diagonal from vertex 1 to vertex 2, where a wrong edge rule would
// either draw a pixel twice or leave it out.
TEST(TriDriverDraw, QuadStripCoversEachPixelOnce)
{
    InitTriangleFillers();
    // Half-transparent white over black: a pixel drawn twice would be brighter.
    const uint32_t c = 0x80FFFFFF;
    const TriVertex v[4] = {V(1.3f, 1.6f, 0, 0, c), V(13.7f, 2.2f, 0, 0, c), V(0.8f, 12.1f, 0, 0, c),
                            V(14.2f, 13.9f, 0, 0, c)};
    Canvas32 canvas(16, 16, 0xFF000000);
    RasterizeTrianglesFromSource(v, 4, nullptr, Color::White, 0, Rect(0, 0, 16, 16), canvas.Data(), canvas.Pitch(),
                                 kPixelFormat888, false, true);
    for (int y = 0; y < 16; ++y) {
        // Tracks the drawn extent of the row. Black pixels between the two ends are gaps; a row
        // with nothing drawn leaves first at -1 and skips the gap check.
        int first = -1, last = -1;
        for (int x = 0; x < 16; ++x) {
            const uint32_t p = canvas.At(x, y);
            if (p == 0xFF000000)
                continue;
            EXPECT_EQ(0xFF7F7F7Fu, p) << x << "," << y;
            first = first < 0 ? x : first;
            last = x;
        }
        for (int x = first; first >= 0 && x <= last; ++x)
            EXPECT_NE(0xFF000000u, canvas.At(x, y)) << "gap at " << x << "," << y;
    }
}

TEST(TriDriverDraw, ColourisedGouraudOnAFivePointPolygonAppliesTheColourOnce)
{
    InitTriangleFillers();
    // Two corners cut off by the left and the bottom bound make five
    // vertices, all of colour (128, 128, 128) at alpha 255; the draw colour
    // halves the alpha.
    const uint32_t c = 0xFF808080;
    const TriVertex v[3] = {V(-2, 4, 0, 0, c), V(10, 2, 0, 0, c), V(6, 20, 0, 0, c)};
    const Rect clip(0, 0, 14, 14);
    const TriVertex* tri[3] = {&v[0], &v[1], &v[2]};
    const TriVertex* polygon[64];
    // This call just proves that the shape has five corners; the driver below gets the uncut
    // triangle. The bounds end at 13 because a clip 14 wide has 13 as its last pixel.
    ASSERT_EQ(5, ClipTriangleToRect(tri, polygon, 0, 13, 0, 13));

    Canvas16 canvas(16, 16, 0xFFFF);
    RasterizeTrianglesFromSource(v, 3, nullptr, Color(255, 255, 255, 128), 0, clip, canvas.Data(), canvas.Pitch(),
                                 kPixelFormat565, false, true);
    // alpha 127 (k = 16): fields 15, 31, 15 plus 128 weighed: 7, 15, 7.
    int covered = 0;
    for (uint16_t p : canvas.pixels)
        if (p != 0xFFFF) {
            ++covered;
            // The white background contributes 15, 31, 15 and the source 7, 15, 7, which adds up
            // to 22, 46, 22. Applying the draw colour a second time would lower the alpha again
            // and give a different pixel.
            EXPECT_EQ(uint16_t(22 << 11 | 46 << 5 | 22), p);
        }
    // Keeps the test from passing when nothing was drawn, since the loop checks changed pixels
    // alone.
    EXPECT_GT(covered, 80);
}

TEST(TriDriverDraw, SpansStayInsideTheClipForExtremeVertices)
{
    InitTriangleFillers();
    const uint32_t kSentinel = 0x5A5A5A5A;
    // Allows x from 8 to 55 and y from 8 to 23, leaving a border on each side of the canvas where
    // a stray write shows up instead of landing outside the buffer.
    const Rect clip(8, 8, 48, 16);
    uint32_t texel = 0xFF00FF00;
    const TriTextureSource texture{&texel, 1, 1, false, false};
    const TriVertex cases[][3] = {
        {V(-1e30f, -1e30f), V(1e30f, 10), V(20, 1e30f)},
        {V(-3e38f, 9), V(3e38f, 9.5f), V(3e38f, 12)},
        {V(9, 11.999f), V(55, 12.0001f), V(30, 12.00005f)},   // edges moving far per row
        {V(55, 11.99999f), V(9, 12.00001f), V(10, 12.000005f)},
        {V(-40000, 11.99f), V(40000, 12.01f), V(0, 12.02f)},
    };
    for (const auto& v : cases) {
        for (int format : {kPixelFormat8888, kPixelFormat565}) {
            Canvas32 canvas(64, 32, kSentinel); // 16-bit targets use it as 128 x 32
            // A row of 64 32-bit pixels holds 128 16-bit ones in the same 256 bytes, so the pitch
            // is the same for both formats.
            const int width = format == kPixelFormat565 ? 128 : 64;
            RasterizeTrianglesFromSource(v, 3, &texture, Color::White, 0, clip, canvas.Data(), canvas.Pitch(), format,
                                         false, false);
            const auto* px16 = reinterpret_cast<const uint16_t*>(canvas.pixels.data());
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < width; ++x) {
                    const bool inside = x >= 8 && x < 56 && y >= 8 && y < 24;
                    const bool untouched = format == kPixelFormat565 ? px16[y * width + x] == 0x5A5A
                                                                     : canvas.At(x, y) == kSentinel;
                    // What appears inside the clip is left open; for shapes this extreme the test
                    // is about where writes land.
                    if (!inside) {
                        EXPECT_TRUE(untouched) << v[0].x << " format " << format << " at " << x << "," << y;
                    }
                }
        }
    }
}

// Four draws pile up on one canvas and are hashed together, so their order is part of the expected
// value. Any change of a pixel, inside or outside the clip, changes the sum.
TEST(TriDriverDraw, GoldenImagePerFormat)
{
    InitTriangleFillers();
    // An 8x8 texture with a gradient, a transparent hole and partial alpha.
    std::vector<uint32_t> texels(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Rows 0 and 1 are half transparent, texel (3, 4) is the hole and the rest is opaque.
            // Texel (5, 1), for example, becomes 0x80A02060.
            const uint32_t alpha = (x == 3 && y == 4) ? 0 : (y < 2 ? 0x80 : 0xFF);
            texels[y * 8 + x] = alpha << 24 | uint32_t(x * 32) << 16 | uint32_t(y * 32) << 8 | uint32_t((x + y) * 16);
        }
    const TriTextureSource texture{texels.data(), 8, 8, true, true};
    const TriVertex quad[4] = {V(10.3f, 4.1f, 0, 0), V(50.6f, 12.2f, 1, 0), V(3.7f, 40.9f, 0, 1),
                               V(44.2f, 52.8f, 1, 1)};
    const TriVertex shaded[3] = {V(30, 20, 0, 0, 0xFFFF0000), V(62, 30, 0, 0, 0x8000FF00),
                                 V(20, 62, 0, 0, 0xC00000FF)};
    const TriVertex tinted[3] = {V(-5, 50, 0.1f, 0.9f, 0xFFFFFFFF), V(40, 58, 0.9f, 0.8f, 0x80FF8040),
                                 V(60, 70, 0.5f, 0.1f, 0xFF204080)};
    const Rect clip(2, 2, 60, 60);

    struct Case {
        int format;
        uint64_t checksum;
    };
    // The hash runs over the bytes in memory, so these sums also depend on the byte order of the
    // machine.
    const Case cases[] = {
        {kPixelFormat8888, 0x38e59488c1879a85},
        {kPixelFormat888, 0x886e3b1c7d2bda8c},
        {kPixelFormat565, 0x39f35a09abf6c39a},
        {kPixelFormat555, 0x494f00c865c0f6e5},
    };
    for (const Case& k : cases) {
        const bool wide = k.format == kPixelFormat8888 || k.format == kPixelFormat888;
        // With 16-bit formats, 32 elements per row hold 64 pixels, so the picture has the same
        // size in each format.
        Canvas32 canvas(wide ? 64 : 32, 64, 0x40302010);
        const uint32_t pitch = canvas.Pitch();
        // The draws go from nearest sampling without tint, through smooth with a draw colour, to
        // untextured Gouraud, and end with texture, smoothing, Gouraud and draw colour together.
        RasterizeTrianglesFromSource(quad, 4, &texture, Color::White, 0, clip, canvas.Data(), pitch, k.format, false,
                                     false);
        RasterizeTrianglesFromSource(quad, 4, &texture, Color(255, 200, 100, 160), 0, clip, canvas.Data(), pitch,
                                     k.format, true, false);
        RasterizeTrianglesFromSource(shaded, 3, nullptr, Color::White, 0, clip, canvas.Data(), pitch, k.format, false,
                                     true);
        RasterizeTrianglesFromSource(tinted, 3, &texture, Color(128, 255, 255, 255), 0, clip, canvas.Data(), pitch,
                                     k.format, true, true);
        // The failure message prints the computed sum, since a mismatch alone says nothing about
        // the new value.
        EXPECT_EQ(k.checksum, Checksum(canvas.pixels)) << std::hex << k.format << " 0x" << Checksum(canvas.pixels);
    }
}

// A clip may select pixels but must not alter them. If edges or gradients were stepped from the
// clip's border with different rounding, the same pixel could change colour or coverage between
// two clips.
TEST(TriDriverDraw, UnderAnyClipATriangleWritesThePixelsOfItsWholeDrawingThere)
{
    InitTriangleFillers();
    // A texture with a gradient and soft alpha, sampled nearest and smooth.
    std::vector<uint32_t> texels(64);
    // Alpha grows from 0x60 in column 0 to 0xDE in column 7, so each texel is partly transparent
    // and a pixel drawn twice would differ.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texels[y * 8 + x] = uint32_t(0x60 + 0x12 * x) << 24 | uint32_t(x * 32) << 16 | uint32_t(y * 32) << 8 |
                                uint32_t(255 - (x + y) * 16);
    const TriTextureSource texture{texels.data(), 8, 8, true, false};
    const uint32_t a = 0xFFFF2010, b = 0x8010FF80, c = 0xC02040FF;

    struct Case {
        const char* name;
        TriVertex v[3];
        bool textured, smooth, gouraud;
    };
    const Case cases[] = {
        {"corners on pixel centres", {V(4, 4, 0, 0, a), V(36, 4, 1, 0, b), V(4, 36, 0, 1, c)}, true, false, true},
        {"edges through pixel centres, turned",
         {V(20, 2, 0, 0, a), V(38, 20, 1, 0, b), V(2, 20, 0, 1, c)},
         true,
         true,
         false},
        {"a sparkle turned by an odd angle",
         {V(7.3f, 11.9f, 0, 0, a), V(31.8f, 3.2f, 1, 0, b), V(16.1f, 36.4f, 0, 1, c)},
         true,
         true,
         true},
        {"a thin sliver across the clips", {V(1.2f, 9.7f, 0, 0, a), V(38.9f, 10.4f, 1, 0, b), V(2.5f, 10.6f, 0, 1, c)},
         true, false, true},
        {"a near-vertical sliver", {V(19.7f, 0.4f, 0, 0, a), V(20.3f, 39.2f, 1, 1, b), V(19.9f, 39.9f, 0, 1, c)},
         true, true, false},
        {"untextured, shaded, reaching past the canvas",
         {V(-12.5f, 3.3f, 0, 0, a), V(45.2f, -6.1f, 0, 0, b), V(18.4f, 52.7f, 0, 0, c)},
         false, false, true},
        {"textured, reaching past the canvas",
         {V(-30.5f, 50.3f, 0.1f, 0.9f, a), V(60.2f, -20.1f, 0.9f, 0.2f, b), V(45.4f, 60.7f, 0.5f, 0.6f, c)},
         true, true, true},
    };
    // Besides larger areas, the clips include a single column, a single row and a single pixel,
    // where a span or an edge has to start in the middle of the triangle.
    const Rect clips[] = {Rect(0, 0, 40, 40),  Rect(10, 10, 13, 9), Rect(17, 0, 1, 40), Rect(0, 10, 40, 1),
                          Rect(5, 21, 30, 19), Rect(20, 20, 1, 1),  Rect(0, 0, 21, 21), Rect(33, 2, 7, 35)};
    // Both halves alike, so that 16-bit targets see one colour too.
    const uint32_t kBackground = 0xFF40FF40;

    for (int format : {kPixelFormat8888, kPixelFormat888, kPixelFormat565}) {
        const bool wide = format != kPixelFormat565;
        // Each call draws on a fresh canvas, so no blending carries over from an earlier clip. The
        // result is widened to one uint32_t per pixel, which lets the comparison below use the
        // same indexing for 16-bit and 32-bit targets.
        auto draw = [&](const Case& k, const Rect& clip) {
            // 16-bit targets use the canvas as 40 x 40 of half its pixels.
            Canvas32 canvas(wide ? 40 : 20, 40, kBackground);
            RasterizeTrianglesFromSource(k.v, 3, k.textured ? &texture : nullptr, Color(255, 230, 200, 220), 0, clip,
                                         canvas.Data(), canvas.Pitch(), format, k.smooth, k.gouraud);
            std::vector<uint32_t> pixels(40 * 40);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    pixels[size_t(y) * 40 + x] =
                        wide ? canvas.At(x, y) : reinterpret_cast<const uint16_t*>(canvas.pixels.data())[y * 40 + x];
            return pixels;
        };
        const uint32_t background = wide ? kBackground : 0xFF40;
        for (const Case& k : cases) {
            // The reference is drawn with the clip equal to the canvas. For triangles that reach
            // past the canvas it is therefore cut too, but at the outermost border the canvas
            // allows.
            const std::vector<uint32_t> whole = draw(k, Rect(0, 0, 40, 40));
            int drawn = 0;
            for (uint32_t p : whole)
                drawn += p != background;
            // An empty reference would match empty parts, so something must have been drawn.
            EXPECT_GT(drawn, 0) << k.name;
            for (const Rect& clip : clips) {
                const std::vector<uint32_t> part = draw(k, clip);
                // Mismatches are counted and reported once per clip, instead of up to 1600
                // messages for one picture.
                int wrong = 0;
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 40; ++x) {
                        const bool inside = x >= clip.mX && x < clip.mX + clip.mWidth && y >= clip.mY &&
                                            y < clip.mY + clip.mHeight;
                        // Outside the clip the background must survive, so the same comparison
                        // also catches writes beyond the clip.
                        const uint32_t expected = inside ? whole[size_t(y) * 40 + x] : background;
                        wrong += part[size_t(y) * 40 + x] != expected;
                    }
                EXPECT_EQ(0, wrong) << k.name << ", format " << std::hex << format << std::dec << ", clip "
                                    << clip.mX << "," << clip.mY << " " << clip.mWidth << "x" << clip.mHeight;
            }
        }
    }
}
