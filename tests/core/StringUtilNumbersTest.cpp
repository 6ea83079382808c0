/*
 * Checks the number readers and the comma formatter by tables of texts. A reader returns whether
 * the text was accepted and writes its result through a reference, also on failure, so the tests
 * preset that variable to a value the reader has to replace. Narrow and wide forms are run over
 * the same tables and must agree.
 */
#include "core/StringUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Korvo;

namespace {

// The value is what the output must hold afterwards, which is 0 for a rejected text.
struct IntCase { const char* text; bool ok; int value; };
// A prefix without digits is accepted as 0, so "-" and "0x" succeed while the empty text fails.
// Without an overflow check 4294967295, which is 2^32 - 1, becomes -1.
const IntCase kIntCases[] = {
    {"42", true, 42},
    {"-42", true, -42},
    {"0x1F", true, 31},
    {"0XfF", true, 255},
    {"007", true, 7},
    {"0x", true, 0},
    {"0X", true, 0},
    {"-", true, 0},
    {"x1", false, 0},
    {"-0x1F", false, 0}, // its 'x' stands at index 2
    {"1x5", false, 0},   // the value before the 'x' must be 0
    {"0x1x", false, 0},
    {"12 ", false, 0},
    {" 12", false, 0},
    {"+5", false, 0},
    {"1a", false, 0},    // letters are digits only in radix 16
    {"", false, 0},
    {"4294967295", true, -1},  // no overflow check: wraps
    {"2147483648", true, INT32_MIN},
    {"0xFFFFFFFF", true, -1},
};

} // namespace

TEST(StringToInt, TableOfTexts)
{
    for (const IntCase& c : kIntCases) {
        int out = 12345;
        EXPECT_EQ(StringToInt(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
}

TEST(StringToInt, WideFormReadsTheSameAndRejectsHighUnits)
{
    for (const IntCase& c : kIntCases) {
        int out = 12345;
        EXPECT_EQ(WStringToInt(StringToWString(c.text), out), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
    int out = 1;
    // U+0661 is an Arabic-Indic digit: not a digit here, nor 'x' with its low byte.
    EXPECT_FALSE(WStringToInt(u"1\u0661", out));
    // Cut to its low byte this would read as "0x", which is accepted with 0, so only the return
    // value tells the two apart.
    EXPECT_FALSE(WStringToInt(u"0\u0178", out)); // low byte 0x78 is 'x'
    EXPECT_EQ(out, 0);
}

TEST(StringToDouble, TableOfTexts)
{
    struct Case { const char* text; bool ok; double value; };
    const Case cases[] = {
        {"3", true, 3.0},
        {"-2.5", true, -2.5},
        {".5", true, 0.5},
        {"1.", true, 1.0},
        {"0.125", true, 0.125},
        {"12.75", true, 12.75},
        {"1.2.3", false, 0},
        {"1e3", false, 0},
        {" 1", false, 0},
        {"1,5", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        for (bool wide : {false, true}) {
            double out = 99;
            bool ok = wide ? WStringToDouble(StringToWString(c.text), out) : StringToDouble(c.text, out);
            EXPECT_EQ(ok, c.ok) << c.text << " wide " << wide;
            EXPECT_DOUBLE_EQ(out, c.value) << c.text << " wide " << wide;
        }
    }
}

TEST(StringToDouble, LoneMinusIsNegativeZero)
{
    double out = 1;
    EXPECT_TRUE(StringToDouble("-", out));
    EXPECT_EQ(out, 0.0);
    // -0.0 compares equal to 0.0, so the sign has to be looked at separately.
    EXPECT_TRUE(std::signbit(out));
    EXPECT_TRUE(WStringToDouble(u"-", out));
    EXPECT_TRUE(std::signbit(out));
}

TEST(StringToDouble, FractionDigitsAddDecreasingTenths)
{
    double out = 0;
    ASSERT_TRUE(StringToDouble("0.1", out));
    EXPECT_EQ(out, 0.1);
    ASSERT_TRUE(StringToDouble("3.14159", out));
    // Adding one rounded fraction per digit gathers small errors, so a longer fraction is compared
    // with a tolerance.
    EXPECT_NEAR(out, 3.14159, 1e-12);
}

TEST(HexStringToInt, TableOfTexts)
{
    struct Case { const char* text; bool ok; unsigned value; };
    // Each character first moves the value up four bits, so "1G" leaves 0x10 and "AB-" leaves
    // 0xAB0. With 32 bits the first of nine digits is pushed out. Unlike in StringToInt, the empty
    // text is accepted as 0.
    const Case cases[] = {
        {"", true, 0},
        {"0", true, 0},
        {"ff", true, 255},
        {"FFFFFFFF", true, 0xFFFFFFFFu},
        {"DeadBeef", true, 0xDEADBEEFu},
        {"00ff00", true, 0x00FF00u},
        {"123456789", true, 0x23456789u}, // a ninth digit drops out
        {"1G", false, 0x10u},             // the part read so far, at its place
        {"AB-", false, 0xAB0u},
        {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        unsigned out = 77;
        EXPECT_EQ(HexStringToInt(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
}

TEST(ModValParseDouble, NumberClosedByParenthesis)
{
    struct Case { const char* text; bool ok; double value; };
    // The number may be followed by one lower-case f and then needs the parenthesis at once; what
    // comes after that is ignored. A blank in between or a capital F is refused, and the output
    // becomes 0.
    const Case cases[] = {
        {"1.5)", true, 1.5},
        {"-2.25f);", true, -2.25},
        {"10) + 3", true, 10},
        {"7f)", true, 7},
        {"1.5", false, 0},
        {"1.5f", false, 0},
        {"1.5 )", false, 0},
        {"1.5F)", false, 0},
        {"abc)", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        double out = 99;
        EXPECT_EQ(ModValParseDouble(out, c.text), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(out, c.value) << c.text;
    }
    double out = 5;
    // A null text is refused like a malformed one, and the 5 is replaced by 0.
    EXPECT_FALSE(ModValParseDouble(out, nullptr));
    EXPECT_EQ(out, 0);
}

TEST(FormatWithCommas, GroupsOfThreeFromTheRight)
{
    struct Case { int n; const char16_t* text; };
    // The sign takes no part in the grouping, so -999999 gets no comma after the minus. INT32_MIN
    // has no positive int counterpart and still has to print in full.
    const Case cases[] = {
        {0, u"0"},
        {7, u"7"},
        {999, u"999"},
        {1000, u"1,000"},
        {100000, u"100,000"},
        {1234567, u"1,234,567"},
        {2147483647, u"2,147,483,647"},
        {-5, u"-5"},
        {-1000, u"-1,000"},
        {-999999, u"-999,999"},
        {INT32_MIN, u"-2,147,483,648"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatWithCommas(c.n), c.text) << c.n;
}
