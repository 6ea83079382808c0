/*
 * Checks how a colour is built, packed into 32 bits, indexed and compared. A shared helper reads
 * the four components back through the getters, so a failure shows which one differs. The packed
 * form holds alpha in the top byte, then red, green and blue, while the component constructors and
 * the index put alpha last.
 */
#include "graphics/Color.h"

#include <gtest/gtest.h>

using namespace Korvo;

namespace {

void ExpectRgba(const Color& c, int r, int g, int b, int a)
{
    EXPECT_EQ(c.GetRed(), r);
    EXPECT_EQ(c.GetGreen(), g);
    EXPECT_EQ(c.GetBlue(), b);
    EXPECT_EQ(c.GetAlpha(), a);
}

} // namespace

TEST(Color, DefaultIsOpaqueBlack)
{
    ExpectRgba(Color(), 0, 0, 0, 255);
}

TEST(Color, FromPackedValueWithZeroTopByteIsOpaque)
{
    struct Case {
        uint32_t packed;
        int r, g, b, a;
    };
    // A zero top byte counts as no alpha given, so 0 becomes opaque black, while a top byte of 1
    // is kept as alpha 1.
    const Case cases[] = {
        {0x80FF0000u, 255, 0, 0, 128}, {0x00FF0000u, 255, 0, 0, 255}, {0u, 0, 0, 0, 255},
        {0x01020304u, 2, 3, 4, 1},     {0xFF123456u, 0x12, 0x34, 0x56, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packed);
        ExpectRgba(Color(c.packed), c.r, c.g, c.b, c.a);
    }
}

TEST(Color, OtherConstructors)
{
    // With alpha as its own argument, 0 stays 0, which a lone packed value cannot express.
    ExpectRgba(Color(0x7F123456u, 0), 0x12, 0x34, 0x56, 0); // top byte ignored
    ExpectRgba(Color(0x123456, 200), 0x12, 0x34, 0x56, 200);
    ExpectRgba(Color(10, 20, 30), 10, 20, 30, 255);
    ExpectRgba(Color(10, 20, 30, 40), 10, 20, 30, 40);
    ExpectRgba(Color::Opaque(Color(10, 20, 30, 40)), 10, 20, 30, 255);
    ExpectRgba(Color::White, 255, 255, 255, 255);
}

TEST(Color, PackedFormRoundTrips)
{
    EXPECT_EQ(Color(0x11, 0x22, 0x33, 0x44).ToInt(), 0x44112233u);
    EXPECT_EQ(Color(0x80FF0000u).ToInt(), 0x80FF0000u);
    // The zero top byte was read as opaque, so it comes back as FF.
    EXPECT_EQ(Color(0x00ABCDEFu).ToInt(), 0xFFABCDEFu);
    EXPECT_EQ(Color::White.ToInt(), 0xFFFFFFFFu);
}

TEST(Color, IndexReachesEachComponent)
{
    Color c(1, 2, 3, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c[i], i + 1);
    c[0] = 10;
    c[1] = 20;
    c[2] = 30;
    c[3] = 40;
    ExpectRgba(c, 10, 20, 30, 40);
}

TEST(Color, IndexOutOfRangeWritesNowhere)
{
    Color c(1, 2, 3, 4);
    for (int index : {4, -1, 100}) {
        // The full check after each write would show a store that landed in a valid component.
        c[index] = 99;
        ExpectRgba(c, 1, 2, 3, 4);
    }
    const Color& cc = c;
    EXPECT_EQ(cc[4], 0);
    EXPECT_EQ(cc[2], 3);
}

TEST(Color, EqualityComparesAllFourComponents)
{
    const Color base(1, 2, 3, 4);
    EXPECT_TRUE(base == Color(1, 2, 3, 4));
    EXPECT_FALSE(base != Color(1, 2, 3, 4));
    const Color others[] = {Color(9, 2, 3, 4), Color(1, 9, 3, 4), Color(1, 2, 9, 4), Color(1, 2, 3, 9)};
    for (const Color& o : others) {
        EXPECT_FALSE(base == o);
        EXPECT_TRUE(base != o);
    }
    EXPECT_NE(Color(255, 255, 255, 254), Color::White);
}
