// Per-pixel results of the fillers for 32-bit targets.
#include "RasterTestUtil.h"

#include "raster/TriFillers.h"

#include <gtest/gtest.h>

// Apart from the helpers of the other test files built beside this one.
namespace trifillers32test {

using namespace Korvo;
using namespace RasterTest;

namespace {

struct Case {
    const char* name;
    TriangleFiller filler;
    uint32_t texel;  // the one texel of a 1x1 texture, sampled at its centre
    uint32_t color;  // draw colour 0xAARRGGBB
    int32_t a, r, g, b; // vertex colour fields in 16.16, the same at every vertex
    uint32_t target; // pixel before
    uint32_t expected;
};

void RunCases(const Case* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const Case& k = cases[i];
        const uint32_t got = Shade<uint32_t>(k.filler, k.texel, k.color, k.a, k.r, k.g, k.b, k.target);
        EXPECT_EQ(k.expected, got) << k.name << std::hex << " got 0x" << got << " expected 0x" << k.expected;
    }
}

const int32_t k200 = F(200.99609375); // 0xC8FF00: the fraction shows in red and green only

} // namespace

TEST(Fillers8888, BlendThresholdsAndComposite)
{
    const Case cases[] = {
        {"texel alpha 8 not written", FillTri8888_TB, 0x08000000, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF},
        // L = 256; 254 * 247 / 256
        {"texel alpha 9 composites", FillTri8888_TB, 0x09000000, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFFF5F5F5},
        {"texel alpha 239 composites", FillTri8888_TB, 0xEF000000, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFF101010},
        {"texel alpha 240 written opaque", FillTri8888_TB, 0xF0123456, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFF123456},
        {"black at 128 onto opaque white", FillTri8888_TB, 0x80000000, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFF7F7F7F},
        {"200 at 128 onto a clear pixel", FillTri8888_TB, 0x80C8C8C8, 0, 0, 0, 0, 0, 0x00000000, 0x7FC8C8C8},
        // s = 127, sa = 239, P = 118: (254 * 17 + 256 * 118) / 256
        {"draw alpha 240 composites", FillTri8888_TC, 0xFF808080, 0xF0FFFFFF, 0, 0, 0, 0, 0xFFFFFFFF, 0xFF868686},
        {"draw alpha 241 writes", FillTri8888_TC, 0xFF808080, 0xF1FFFFFF, 0, 0, 0, 0, 0xFFFFFFFF, 0xFF7F7F7F},
        // Modulated by the vertex colour (255, 0, 255) at alpha 128 over black.
        {"Gouraud texel", FillTri8888_TG, 0xFFFFFFFF, 0, F(128), F(255), 0, F(255), 0xFF000000, 0xFF7E007E},
        // Opaque white texel at its centre: alpha 254, channels 253.
        {"smooth blended writes opaque", FillTri8888_TBS, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0xFFFDFDFD},
        {"shared smooth filler", FillTri32_TS, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0xFFFDFDFD},
        // s = 252, S = 196, sa = 199: (254 * 57 + 256 * 196) / 256
        {"smooth colourised", FillTri8888_TCS, 0xFFFFFFFF, 0xC8FFFFFF, 0, 0, 0, 0, 0xFFFFFFFF, 0xFFFCFCFC},
        {"plain textured ignores alpha", FillTri32_T, 0x00123456, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFF123456},
    };
    RunCases(cases, std::size(cases));
}

TEST(Fillers8888, GouraudThresholdsAndSourceTerms)
{
    const Case cases[] = {
        // sa 240; red and green keep the fraction of 200.996, blue does not:
        // P = 188, 188, 187.
        {"alpha 240.0 composites", FillTri8888_G, 0, 0, 0xF00000, k200, k200, k200, 0xFFFFFFFF, 0xFFCBCBCA},
        {"above 240.0 writes", FillTri8888_G, 0, 0, 0xF00001, k200, k200, k200, 0xFFFFFFFF, 0xFFC8C8C8},
        {"alpha 8.0 not written", FillTri8888_G, 0, 0, 0x80000, k200, k200, k200, 0xFF102030, 0xFF102030},
        {"just above 8.0 composites at 8", FillTri8888_G, 0, 0, 0x80001, k200, k200, k200, 0xFFFFFFFF,
         0xFFFCFCFC},
        // The draw alpha 128 halves the vertex alpha once: sa 127.
        {"colourised Gouraud", FillTri8888_GC, 0, 0x80FFFFFF, F(255), 0, 0, 0, 0xFFFFFFFF, 0xFF7F7F7F},
    };
    RunCases(cases, std::size(cases));
}

TEST(Fillers888, CompositeWithoutDivision)
{
    const Case cases[] = {
        {"black at 128 onto white", FillTri888_TB, 0x80000000, 0, 0, 0, 0, 0, 0x00FFFFFF, 0xFF7E7E7E},
        {"top byte of the target ignored", FillTri888_TB, 0x80000000, 0, 0, 0, 0, 0, 0x12FFFFFF, 0xFF7E7E7E},
        {"200 at 128 onto black", FillTri888_TB, 0x80C8C8C8, 0, 0, 0, 0, 0, 0xFF000000, 0xFF646464},
        {"texel alpha 8 not written", FillTri888_TB, 0x08000000, 0, 0, 0, 0, 0, 0x12345678, 0x12345678},
        {"texel alpha 9 mixes", FillTri888_TB, 0x09000000, 0, 0, 0, 0, 0, 0x00FFFFFF, 0xFFF5F5F5},
        {"texel alpha 240 written", FillTri888_TB, 0xF0123456, 0, 0, 0, 0, 0, 0x00FFFFFF, 0xFF123456},
        {"Gouraud at 128.0", FillTri888_G, 0, 0, F(128), F(200), F(200), F(200), 0x00000000, 0xFF646464},
        {"shared plain filler", FillTri32_T, 0x00123456, 0, 0, 0, 0, 0, 0x00FFFFFF, 0xFF123456},
    };
    RunCases(cases, std::size(cases));
}

// A colourised draw whose alpha is 0 is not a no-op: the composite still
// runs, one step darker per channel.
TEST(Fillers32, ColourisedDrawWithAlphaZeroStillDarkens)
{
    const Case cases[] = {
        // L = 255: 254 * 256 / 255 and alpha L - 1.
        {"ARGB", FillTri8888_TC, 0xFFFFFFFF, 0x00FFFFFF, 0, 0, 0, 0, 0xFFFFFFFF, 0xFEFEFEFE},
        {"RGB", FillTri888_TC, 0xFFFFFFFF, 0x00FFFFFF, 0, 0, 0, 0, 0xFFFFFFFF, 0xFFFEFEFE},
    };
    RunCases(cases, std::size(cases));
}

// Source alpha 0 over a clear ARGB pixel has no coverage to average: the
// composite's divisor is 0, and the pixel is left as it was.
TEST(Fillers8888, ZeroAlphaOverClearPixelLeavesIt)
{
    const Case cases[] = {
        {"colourised", FillTri8888_TC, 0xFFFFFFFF, 0x00FFFFFF, 0, 0, 0, 0, 0x00123456, 0x00123456},
        {"colourised smooth", FillTri8888_TCS, 0xFFFFFFFF, 0x00FFFFFF, 0, 0, 0, 0, 0x00123456, 0x00123456},
        {"Gouraud", FillTri8888_TG, 0xFFFFFFFF, 0, 0, F(255), F(255), F(255), 0x00ABCDEF, 0x00ABCDEF},
        {"blended, draw alpha 0", FillTri8888_TBC, 0xFFFFFFFF, 0x00FFFFFF, 0, 0, 0, 0, 0x00123456, 0x00123456},
        {"blended smooth, vertex alpha 0", FillTri8888_TBGS, 0xFFFFFFFF, 0, 0, F(255), F(255), F(255), 0x00010203,
         0x00010203},
    };
    RunCases(cases, std::size(cases));
}

TEST(Fillers32, TexelOutsideTheTexture)
{
    Texture tex(1, 1, {0xFFFFFFFF});
    TriVertexFixed v[3] = {Fixed(0, 0, 0, 5, 5), Fixed(4, 0, 0, 5, 5), Fixed(0, 4, 0, 5, 5)};
    Canvas32 plain(4, 4, 0x11223344);
    FillTri32_T(v, plain.Data(), plain.Pitch(), &tex.info, nullptr, plain.Whole());
    EXPECT_EQ(0xFF000000u, plain.At(0, 0));
    Canvas32 blended(4, 4, 0x11223344);
    FillTri8888_TB(v, blended.Data(), blended.Pitch(), &tex.info, nullptr, blended.Whole());
    EXPECT_EQ(0, blended.CountNot(0x11223344));
}

TEST(Fillers32, ColourisedGouraudAppliesTheColourOnceInEveryFanTriangle)
{
    // A fan of three triangles sharing record 0, as the driver draws it.
    const TriColorInfo color = ColorInfo(0x80FFFFFF);
    TriVertexFixed polygon[5] = {Fixed(0, 0, 0xFF000000), Fixed(9, 0, 0xFF000000), Fixed(9, 4, 0xFF000000),
                                 Fixed(9, 9, 0xFF000000), Fixed(0, 9, 0xFF000000)};
    Canvas32 canvas(10, 10, 0xFFFFFFFF);
    TriVertexFixed slots[3] = {polygon[0], polygon[1], polygon[2]};
    FillTri8888_GC(slots, canvas.Data(), canvas.Pitch(), nullptr, &color, canvas.Whole());
    for (int k = 3; k < 5; ++k) {
        slots[1] = polygon[k - 1];
        slots[2] = polygon[k];
        FillTri8888_GC(slots, canvas.Data(), canvas.Pitch(), nullptr, &color, canvas.Whole());
    }
    EXPECT_EQ(0, memcmp(&slots[0], &polygon[0], sizeof(TriVertexFixed)));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(0xFF7F7F7Fu, canvas.At(x, y)) << x << "," << y;
}

} // namespace trifillers32test
