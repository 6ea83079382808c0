/*
 * Checks that bytes and 16-bit units map one to one in both directions, and that names are ordered
 * without regard to ASCII case.
 */
#include "core/StringUtil.h"

#include <gtest/gtest.h>

using namespace Korvo;

TEST(StringWidening, ByteBecomesCodeUnitAndBack)
{
    std::string all;
    for (int i = 1; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    std::u16string w = StringToWString(all);
    ASSERT_EQ(w.size(), 255u);
    // The text starts at byte 1, so index 232 holds 233.
    EXPECT_EQ(w[232], char16_t(233));
    EXPECT_EQ(WStringToString(w), all);
}

TEST(StringWidening, UnitAbove255NarrowsToEmpty)
{
    // One unit that does not fit a byte empties the whole result.
    EXPECT_EQ(WStringToString(u"ab\u0100c"), "");
    EXPECT_EQ(WStringToString(std::u16string(1, char16_t(233))), std::string(1, char(233)));
}

TEST(StrILess, OrdersIgnoringAsciiCase)
{
    StrILess less;
    EXPECT_FALSE(less("abc", "ABC"));
    EXPECT_FALSE(less("ABC", "abc"));
    EXPECT_TRUE(less("abc", "ABD"));
    EXPECT_TRUE(less("ab", "ABC"));
    // Compared lower-cased, as stricmp does: '_' (0x5F) comes before 'a' though after 'A'.
    EXPECT_TRUE(less("_", "a"));
}
