#include "graphics/PixelMath.h"

#include <gtest/gtest.h>

using namespace Korvo::PixelMath;

// The blitters replace divisions by these helpers; they must agree with the
// plain division over the whole range the blitters use.
TEST(PixelMath, Div255MatchesDivisionOverItsRange)
{
    for (uint32_t x = 0; x <= 65534; ++x)
        ASSERT_EQ(Div255(x), x / 255) << x;
}

TEST(PixelMath, DivSmallMatchesDivisionOverItsRange)
{
    for (uint32_t n = 1; n <= 256; ++n)
        for (uint32_t x = 0; x <= 65535; ++x)
            ASSERT_EQ(DivSmall(x, n), x / n) << x << " / " << n;
}

TEST(PixelMath, SourceOverStep)
{
    // Transparent destination: N = a, w = 255, the colour scaled by 255/256.
    EXPECT_EQ(SourceOver(0x00000000u, 10, 20, 30, 128), 0x8009131Du);
    // Opaque destination: N = 255, w = a.
    EXPECT_EQ(SourceOver(0xFFFFFFFFu, 10, 20, 30, 128), 0xFF84898Eu);
    // Half-transparent destination: N = 128 + 127 * 64 / 255 = 159,
    // w = 64 * 255 / 159 = 102.
    EXPECT_EQ(SourceOver(0x80FF0000u, 0, 0, 255, 64),
              (159u << 24) | (((255u * 154) >> 8) << 16) | ((255u * 102) >> 8));
}
