// The span form of the nearest-texel blends into targets without alpha
// against the per-pixel step it stands for: over a table of textures, draw
// colours, texture walks (inside, past the last texel, wrapping backwards)
// and span lengths, every pixel must come out the same.
#include "raster/TriFill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace trispantest {

using namespace Korvo;
using namespace Korvo::tri;

namespace {

constexpr int kTexW = 7, kTexH = 5;

// Texels whose alphas sit on and around the thresholds of the step (8 and
// below leave the pixel, 240 and above replace it), with mixed colour.
std::vector<uint32_t> MakeTexels(std::mt19937& rng)
{
    static const uint32_t kAlphas[] = {0, 1, 8, 9, 10, 100, 128, 200, 238, 239, 240, 241, 254, 255};
    std::uniform_int_distribution<uint32_t> any(0, 0xFFFFFFu);
    std::uniform_int_distribution<size_t> pick(0, std::size(kAlphas) - 1);
    std::vector<uint32_t> texels(size_t(kTexW) * kTexH);
    for (uint32_t& t : texels)
        t = kAlphas[pick(rng)] << 24 | any(rng);
    return texels;
}

struct Walk {
    const char* name;
    int32_t u, v;         // 16.16 at the first pixel
    int32_t stepU, stepV; // per column
};

// Walks within the texture, running past its last texel (read as 0), going
// backwards across 0 (wrapping to huge indices) and standing still.
const Walk kWalks[] = {
    {"across", 0x8000, 0x18000, 0x9000, 0x1000},
    {"diagonal", 0x1000, 0x1000, 0x7000, 0x5000},
    {"past the end", 0x5C000, 0x48000, 0x6000, 0x2000},
    {"backwards over 0", 0x28000, 0x8000, -0x9000, -0x800},
    {"still", 0x38000, 0x28000, 0, 0},
    {"steep", 0x10000, 0, 0x100, 0xC000},
};

const uint32_t kColours[] = {0xFFFFFFFF, 0xC8FF7850, 0x00FFFFFF, 0xFF000000, 0x80FF00FF, 0xF0102030, 0x08FFFFFF};

template <unsigned kKind>
void CompareSpans(uint32_t seed)
{
    using Shader = Shade32<Rgb888, kKind>;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<uint32_t> any;
    const std::vector<uint32_t> texels = MakeTexels(rng);
    TriTextureInfo texture{};
    texture.bits = texels.data();
    texture.width = kTexW;
    texture.height = kTexH;
    texture.texelCount = uint32_t(texels.size());
    for (uint32_t colour : kColours) {
        const TriColorInfo info{int32_t(colour >> 24), int32_t((colour >> 16) & 0xFF), int32_t((colour >> 8) & 0xFF),
                                int32_t(colour & 0xFF)};
        const Shader shader{&texture, &info};
        for (const Walk& walk : kWalks) {
            for (int32_t count = 0; count <= 19; ++count) {
                std::vector<uint32_t> pixels(size_t(count) + 2);
                for (uint32_t& p : pixels)
                    p = any(rng); // the top byte too: a pixel left alone keeps it
                std::vector<uint32_t> expected = pixels;
                int32_t value[kFieldCount] = {};
                value[kU] = walk.u;
                value[kV] = walk.v;
                const int32_t step[kFieldCount] = {0, 0, 0, 0, 0, 0, walk.stepU, walk.stepV};
                int32_t reference[kFieldCount] = {};
                reference[kU] = walk.u;
                reference[kV] = walk.v;
                for (int32_t i = 0; i < count; ++i) {
                    shader(expected[size_t(i) + 1], reference);
                    reference[kU] = Add(reference[kU], step[kU]);
                    reference[kV] = Add(reference[kV], step[kV]);
                }
                shader.Span(pixels.data() + 1, count, value, step);
                EXPECT_EQ(expected, pixels) << walk.name << " colour 0x" << std::hex << colour << std::dec
                                            << " count " << count;
                EXPECT_EQ(reference[kU], value[kU]) << walk.name << " count " << count;
                EXPECT_EQ(reference[kV], value[kV]) << walk.name << " count " << count;
            }
        }
    }
}

} // namespace

TEST(TriSpan888, PlainBlendMatchesThePixelStep)
{
    for (uint32_t seed = 1; seed <= 4; ++seed)
        CompareSpans<kTextured | kBlend>(seed);
}

TEST(TriSpan888, TintedBlendMatchesThePixelStep)
{
    for (uint32_t seed = 1; seed <= 4; ++seed)
        CompareSpans<kTextured | kBlend | kColorize>(seed);
}

} // namespace trispantest
