/*
 * Checks how colour masks become the shift and bit count of each channel. The table drives the
 * static mask helper directly; the last test passes a 16-bit 565 layout through SetPixelFormat and
 * expects the same numbers in the fields.
 */
#include "graphics/NativeDisplay.h"

#include <gtest/gtest.h>

using namespace Korvo;

TEST(NativeDisplay, FieldsAreZeroUntilFilled)
{
    NativeDisplay d;
    EXPECT_EQ(d.mBitsPerPixel, 0);
    EXPECT_EQ(d.mRedMask, 0);
    EXPECT_EQ(d.mGreenBitCount, 0);
    EXPECT_EQ(d.mBlueShift, 0);
}

TEST(NativeDisplay, MaskGivesShiftAndBitCount)
{
    struct Case {
        uint32_t mask;
        int shift, bits;
    };
    // bits is the span from the lowest to the highest set bit, not the number of set bits: 0x0900
    // has bits 8 and 11 set, giving shift 8 and 11 - 8 + 1 = 4.
    const Case cases[] = {
        {0xF800, 11, 5},      {0x07E0, 5, 6},      {0x001F, 0, 5},         // 565
        {0x7C00, 10, 5},      {0x03E0, 5, 5},                              // 555
        {0xFF0000, 16, 8},    {0xFF00, 8, 8},      {0xFF, 0, 8},           // 32-bit
        {0, 0, 0},                                                         // empty
        {0x0900, 8, 4},                                                    // holes still count
        {0x80000000u, 31, 1}, {0xFFFFFFFFu, 0, 32}, {0xFF000000u, 24, 8},  // top bit
    };
    for (const Case& c : cases) {
        // Starting at -1 proves that both outputs are written even for mask 0, which must give 0
        // and 0.
        int shift = -1, bits = -1;
        NativeDisplay::GetMaskShiftAndBitCount(c.mask, shift, bits);
        EXPECT_EQ(shift, c.shift) << std::hex << c.mask;
        EXPECT_EQ(bits, c.bits) << std::hex << c.mask;
    }
}

TEST(NativeDisplay, SetPixelFormatFillsEveryChannel)
{
    NativeDisplay d;
    d.SetPixelFormat(16, 0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(d.mBitsPerPixel, 16);
    EXPECT_EQ(d.mGreenMask, 0x07E0);
    EXPECT_EQ(d.mRedShift, 11);
    EXPECT_EQ(d.mGreenShift, 5);
    EXPECT_EQ(d.mBlueShift, 0);
    EXPECT_EQ(d.mRedBitCount, 5);
    EXPECT_EQ(d.mGreenBitCount, 6);
    EXPECT_EQ(d.mBlueBitCount, 5);
}
