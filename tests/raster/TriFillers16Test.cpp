// Per-pixel results of the fillers for 16-bit targets.
#include "RasterTestUtil.h"

#include "raster/TriFillers.h"

#include <gtest/gtest.h>

using namespace Korvo;
using namespace RasterTest;

namespace {

// One table row: a single filler call and the pixel it must leave. texel and color are 0xAARRGGBB;
// target is the 16-bit pixel before the draw and expected the pixel after it. Inputs that a filler
// kind does not use are left 0.
struct Case {
    const char* name;
    TriangleFiller filler;
    uint32_t texel;
    uint32_t color;
    // Vertex colour fields in 16.16, so 255 is stored as 0xFF0000.
    int32_t a, r, g, b;
    uint16_t target;
    uint16_t expected;
};

void RunCases(const Case* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const Case& k = cases[i];
        const uint16_t got = Shade<uint16_t>(k.filler, k.texel, k.color, k.a, k.r, k.g, k.b, k.target);
        // EXPECT_EQ does not stop the loop, so one run reports every failing row, each by its
        // name.
        EXPECT_EQ(k.expected, got) << k.name << std::hex << " got 0x" << got << " expected 0x" << k.expected;
    }
}

const int32_t k255 = F(255);

} // namespace

TEST(Fillers565, ShadingSteps)
{
    // The blended rows fit k = 31 - (alpha >> 3), where k / 32 of the target is kept: alpha 9
    // gives 30, 239 gives 2. Texels and Gouraud colours switch to a plain write at different
    // points: texel alpha 240 already writes, while Gouraud alpha 240 still blends and 241 writes.
    // A written 0x123456 packs to fields 2, 13, 10, which is 0x11AA.
    const Case cases[] = {
        {"texel alpha 8 keeps", FillTri565_TB, 0x08FFFFFF, 0, 0, 0, 0, 0, 0x1234, 0x1234},
        // k = 30: fields 29, 59, 29 plus 1, 2, 1
        {"texel alpha 9 blends", FillTri565_TB, 0x09FFFFFF, 0, 0, 0, 0, 0, 0xFFFF, 0xF7BE},
        // k = 2: fields 1, 3, 1 plus 29, 59, 29
        {"texel alpha 239 blends", FillTri565_TB, 0xEFFFFFFF, 0, 0, 0, 0, 0, 0xFFFF, 0xF7DE},
        {"texel alpha 240 writes", FillTri565_TB, 0xF0123456, 0, 0, 0, 0, 0, 0xFFFF, 0x11AA},
        // red 14 + 15, green 29 + 31, blue 14 + 15
        {"white at 128 over white", FillTri565_TB, 0x80FFFFFF, 0, 0, 0, 0, 0, 0xFFFF, 0xEF9D},
        {"plain writes a transparent texel", FillTri565_T, 0x00123456, 0, 0, 0, 0, 0, 0xFFFF, 0x11AA},
        {"Gouraud alpha 255 writes", FillTri565_G, 0, 0, k255, k255, k255, k255, 0, 0xFFFF},
        {"Gouraud alpha 240 blends with k 1", FillTri565_G, 0, 0, F(240), k255, k255, k255, 0, 0xEF7D},
        {"Gouraud alpha 241 writes", FillTri565_G, 0, 0, F(241), k255, k255, k255, 0, 0xFFFF},
        {"Gouraud alpha 8 keeps", FillTri565_G, 0, 0, F(8), k255, k255, k255, 0x1234, 0x1234},
        {"colourised opaque", FillTri565_TC, 0xFFFFFFFF, 0xFFFF00FF, 0, 0, 0, 0, 0, 0xF81F},
        // K = (127, 254, 254, 254) per pixel: alpha 126, colour 253.
        {"textured Gouraud colourised", FillTri565_TGC, 0xFFFFFFFF, 0x80FFFFFF, k255, k255, k255, k255, 0, 0x7BEF},
        // Sample alpha 254, colour 253; alpha 127, m = 126, k = 16.
        {"smooth blended Gouraud", FillTri565_TBGS, 0xFFFFFFFF, 0, F(128), k255, k255, k255, 0xFFFF, 0xF7DE},
        {"smooth blended of opaque white", FillTri565_TBS, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0xFFFF},
        {"colourised Gouraud", FillTri565_GC, 0, 0xFF00FFFF, k255, k255, k255, k255, 0, 0x07FF},
    };
    RunCases(cases, std::size(cases));
}

TEST(Fillers555, WritesClearTheTopBit)
{
    // Every target starts with its top bit set, so a filler that let that bit through would fail
    // its row.
    const Case cases[] = {
        {"plain", FillTri555_T, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0xFFFF, 0x7FFF},
        {"opaque texel", FillTri555_TB, 0xF0123456, 0, 0, 0, 0, 0, 0xFFFF, 0x08CA},
        // fields 14 + 15 each
        {"blended", FillTri555_TB, 0x80FFFFFF, 0, 0, 0, 0, 0, 0xFFFF, 0x77BD},
        {"Gouraud", FillTri555_G, 0, 0, k255, k255, k255, k255, 0x8000, 0x7FFF},
    };
    RunCases(cases, std::size(cases));
}

// An unblended colourised draw with alpha 0 still fades the target: every
// field becomes field * 31 / 32.
TEST(Fillers16, ColourisedDrawWithAlphaZeroStillDarkens)
{
    // 0x8410 holds fields 16, 32, 16; times 31 / 32, rounded down, they become 15, 31, 15, which
    // is 0x7BEF.
    const Case cases[] = {
        {"565", FillTri565_TC, 0xFFFFFFFF, 0x00FFFFFF, 0, 0, 0, 0, 0x8410, 0x7BEF},
        {"565 smooth", FillTri565_TCS, 0xFFFFFFFF, 0x00FFFFFF, 0, 0, 0, 0, 0x8410, 0x7BEF},
        {"555", FillTri555_TC, 0xFFFFFFFF, 0x00FFFFFF, 0, 0, 0, 0, 0xFFFF, 0x7BDE},
    };
    RunCases(cases, std::size(cases));
}

TEST(Fillers16, SmoothBlendedOpaqueTextureWritesUnblendedInside)
{
    Texture tex(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
    // Texel positions 0.5 to 2.5: every sample's four texels lie inside.
    TriVertexFixed v[3] = {Fixed(0, 0, 0, 0.5, 0.5), Fixed(8, 0, 0, 2.5, 0.5), Fixed(0, 8, 0, 0.5, 2.5)};
    Canvas16 canvas(8, 8, 0);
    FillTri565_TBS(v, canvas.Data(), canvas.Pitch(), &tex.info, nullptr, canvas.Whole());
    int covered = 0;
    for (uint16_t p : canvas.pixels) {
        // The canvas starts at 0 and white never packs to 0, so 0 marks an uncovered pixel. A
        // covered pixel wrongly left black is caught by the count below.
        if (p == 0)
            continue;
        ++covered;
        EXPECT_EQ(31, p >> 11);
        // Smooth sampling rounds its weights down, so a channel can fall slightly below 255. From
        // 248 to 251 the six-bit green is 62, while five-bit red and blue still reach 31.
        EXPECT_GE((p >> 5) & 63, 62);
        EXPECT_EQ(31, p & 31);
    }
    // Rows of 8, 7, down to 1 pixels: 36 in the half-open triangle.
    EXPECT_EQ(36, covered);
}

TEST(Fillers16, TexelOutsideTheTexture)
{
    Texture tex(1, 1, {0xFFFFFFFF});
    // Opaque, so a kept pixel in the blended colourised case comes from the texel's zero alpha and
    // not from the draw colour.
    const TriColorInfo gray = ColorInfo(0xFF808080);
    TriVertexFixed v[3] = {Fixed(0, 0, 0, 5, 5), Fixed(4, 0, 0, 5, 5), Fixed(0, 4, 0, 5, 5)};
    struct Case {
        TriangleFiller filler;
        uint16_t expected;
    };
    // Plain kinds write black, unblended modulated kinds shade black, blended
    // kinds keep the pixel.
    const Case cases[] = {{FillTri565_T, 0}, {FillTri565_TC, 0}, {FillTri565_TB, 0x1234}, {FillTri555_TBC, 0x1234}};
    for (const Case& k : cases) {
        // A fresh canvas per filler, so no result depends on the draw before it.
        Canvas16 canvas(4, 4, 0x1234);
        k.filler(v, canvas.Data(), canvas.Pitch(), &tex.info, &gray, canvas.Whole());
        EXPECT_EQ(k.expected, canvas.At(0, 0));
    }
}
