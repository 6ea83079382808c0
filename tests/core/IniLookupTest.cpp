/*
 * Checks two look-ups of the INI store: the section test must match names in any case and create
 * nothing, and the hex getter must read text as scanf's %x does, sign, prefix and overflow
 * included. The hex tests set one value on a bare section and read it back, so no parsing is
 * involved.
 */
#include "core/IniFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

IniFile_t Parsed(const std::string& text)
{
    IniFile_t ini;
    ini.Parse(text.data(), text.size(), true);
    return ini;
}

} // namespace

TEST(IniHasSection, FindsAnyCaseAndCreatesNothing)
{
    IniFile_t ini = Parsed("[Bonuses]\r\nPair=10\r\n[Empty]\r\n");
    EXPECT_TRUE(ini.HasSection("bonuses"));
    EXPECT_TRUE(ini.HasSection("EMPTY"));
    EXPECT_FALSE(ini.HasSection("Missing"));
    EXPECT_FALSE(ini.HasSection(""));
    EXPECT_EQ(ini.GetSectionCount(), 2); // the failed look-ups added no section

    // An object that has parsed nothing must answer the same way, and the question must not create
    // the section.
    IniFile_t none;
    EXPECT_FALSE(none.HasSection("Bonuses"));
    EXPECT_EQ(none.GetSectionCount(), 0);
}

TEST(IniGetHex, ReadsValuesAsScanfHexWould)
{
    struct Case {
        const char* value;
        int expected;
    };
    const Case cases[] = {
        {"ff", 0xFF},
        {"FF00FF", 0xFF00FF},
        {"0x1A", 0x1A},
        {"0X1a", 0x1A},
        {"  \t7f", 0x7F},
        {"80FFFFFF", static_cast<int>(0x80FFFFFFu)}, // colours with alpha keep all 32 bits
        {"FFFFFFFF", -1},
        {"00000000ff", 0xFF},                        // leading zeros do not overflow
        {"1ffffffff", -1},                           // beyond 32 bits: all bits set
        {"-10", -16},
        {"+10", 16},
        {"12 34", 0x12},                             // stops at the first non-digit
        {"10g", 0x10},
        {"0x", 0},                                   // the '0' alone is the number
        {"0xg", 0},
        {"0", 0},
    };
    for (const Case& c : cases) {
        IniSection s;
        s.SetValue("Color", c.value);
        // No case expects 77, so a result of 77 would mean that the text was wrongly taken as
        // holding no number.
        EXPECT_EQ(s.GetHex("color", 77), c.expected) << '"' << c.value << '"';
    }
}

TEST(IniGetHex, MissingKeyOrNoNumberGivesTheDefault)
{
    IniSection s;
    s.SetValue("empty", "");
    s.SetValue("word", "xyz");
    s.SetValue("sign", "-");
    s.SetValue("blank", "   ");
    EXPECT_EQ(s.GetHex("missing", 0x123), 0x123);
    // The default is -5 and not 0, which tells a real fallback from a conversion that quietly gave
    // zero.
    for (const char* key : {"empty", "word", "sign", "blank"})
        EXPECT_EQ(s.GetHex(key, -5), -5) << key;
}
