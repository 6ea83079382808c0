// The bilinear sample the rotated blits draw with, against its plain
// per-channel form, over a table of texel quads and sub-texel positions:
// coverage and every channel sum must agree exactly.
#include "graphics/RotateSampling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

// Apart from the helpers of the other test files built beside this one.
namespace rotatesamplingtest {

using namespace Korvo;
using namespace Korvo::RotateSampling;

namespace {

// Quads that reach the extremes (all clear, all opaque white, opaque black,
// one texel alone) and mixed ones with clear texels of nonzero colour.
const uint32_t kQuads[][4] = {
    {0, 0, 0, 0},
    {0x00FFFFFF, 0x00123456, 0x00FFFFFF, 0x00ABCDEF},
    {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
    {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000},
    {0xFFFFFFFF, 0, 0, 0},
    {0, 0, 0, 0xFFFF8000},
    {0x01FFFFFF, 0xFE00FF00, 0x80808080, 0x7F7F7F7F},
    {0xFF102030, 0x00FFFFFF, 0xC0FFFFFF, 0x40000000},
};

// Fractions of u and v: whole texels, the middle, the far edge and near it.
const uint32_t kFractions[] = {0, 1, 2, 0x7FFF, 0x8000, 0x8001, 0xFFFE, 0xFFFF};

const uint32_t kColourAlphas[] = {0, 1, 127, 128, 254, 255};

template <bool Modulated>
void ExpectSame(const uint32_t (&p)[4], int64_t u, int64_t v, uint32_t colorAlpha)
{
    uint32_t w[4];
    BilinearWeights(u, v, w);
    const Sample want = BilinearOf<Modulated>(p, w, colorAlpha);
    const Sample got = Bilinear<Modulated>(p, 0, 2, u, v, colorAlpha);
    const auto where = [&] {
        return ::testing::Message() << std::hex << "texels 0x" << p[0] << " 0x" << p[1] << " 0x" << p[2] << " 0x"
                                    << p[3] << " at 0x" << u << ", 0x" << v << std::dec << " colour alpha "
                                    << colorAlpha << " modulated " << Modulated;
    };
    EXPECT_EQ(want.t, got.t) << where();
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(want.s[c], got.s[c]) << where() << " channel " << c;
}

} // namespace

TEST(RotateSampling, BilinearMatchesThePerChannelFormOverTheTable)
{
    for (const auto& p : kQuads) {
        for (uint32_t fu : kFractions)
            for (uint32_t fv : kFractions) {
                const int64_t u = (int64_t(3) << 16) | fu, v = (int64_t(5) << 16) | fv;
                ExpectSame<false>(p, u, v, 255);
                for (uint32_t ca : kColourAlphas)
                    ExpectSame<true>(p, u, v, ca);
            }
    }
}

TEST(RotateSampling, BilinearMatchesThePerChannelFormOnRandomQuads)
{
    std::mt19937 rng(77);
    std::uniform_int_distribution<uint32_t> any;
    for (int i = 0; i < 20000; ++i) {
        uint32_t p[4];
        for (uint32_t& t : p) {
            t = any(rng);
            // Many texels clear or opaque, as sprites have them.
            const uint32_t kind = any(rng) % 4;
            if (kind == 0)
                t &= 0x00FFFFFF;
            else if (kind == 1)
                t |= 0xFF000000;
        }
        const int64_t u = any(rng), v = any(rng);
        ExpectSame<false>(p, u, v, 255);
        ExpectSame<true>(p, u, v, any(rng) & 0xFF);
    }
}

} // namespace rotatesamplingtest
