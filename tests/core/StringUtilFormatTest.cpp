/*
 * Checks printf-style formatting for narrow text and for 16-bit text, where the string and
 * character conversions follow the Windows rules. Both forms take either direct arguments or a
 * va_list, grow their output as needed and cut it at kMaxFormatLength. Tables pair each formatted
 * result with the text wanted.
 */
#include "core/StringUtil.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

using namespace Korvo;

TEST(StrFormat, FormatsLikePrintf)
{
    // The double nearest to 1.005 lies just below it, so two decimals give 1.00, not 1.01.
    EXPECT_EQ(StrFormat("%d-%s-%.2f-%05x", 42, "ab", 1.005, 255u), "42-ab-1.00-000ff");
    EXPECT_EQ(StrFormat("img%04d.png", 7), "img0007.png");
    EXPECT_EQ(StrFormat("%s", ""), "");
    EXPECT_EQ(StrFormat("%-4s|%*d", "a", 3, 5), "a   |  5");
}

TEST(StrFormat, LongTextsGrowUpToTheLimitAndAreCutThere)
{
    // Around the first buffer, across several doublings, and at the last size.
    for (std::size_t len : {159u, 160u, 161u, 321u, 5000u, 655361u, 1310720u, 1310721u, 2000000u}) {
        std::string text(len, 'q');
        // A different last letter shows whether the end of the text really arrived.
        text.back() = 'z';
        std::string r = StrFormat("%s", text.c_str());
        if (len <= kMaxFormatLength) {
            EXPECT_EQ(r, text) << len;
        } else {
            ASSERT_EQ(r.size(), kMaxFormatLength) << len;
            EXPECT_EQ(r, text.substr(0, kMaxFormatLength));
        }
    }
}

namespace {

// GCC accepts this attribute on a declaration but not after the parameter list of a definition,
// hence the separate line. It lets the compiler check the arguments against the format.
std::string ViaList(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string ViaList(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string r = VStrFormat(format, args);
    va_end(args);
    return r;
}

// The printf check works on char formats only, so the arguments here must be matched to the format
// by hand.
std::u16string WideViaList(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::u16string r = VWStrFormat(format, args);
    va_end(args);
    return r;
}

} // namespace

TEST(StrFormat, ArgumentListFormReusesItsArgumentsWhenGrowing)
{
    // A va_list can be walked only once, so a second try in a larger buffer needs its own copy.
    // The arguments after the long text would come out wrong otherwise.
    std::string big(1000, 'b');
    EXPECT_EQ(ViaList("%s|%d|%s", big.c_str(), 17, "end"), big + "|17|end");
    std::u16string wbig(1000, u'w');
    EXPECT_EQ(WideViaList(u"%s|%d", wbig.c_str(), 17), wbig + u"|17");
}

TEST(WStrFormat, WindowsWideConversions)
{
    const char16_t* wide = u"h\u00e9\u263a";
    const char* narrow = "n\xe9";
    EXPECT_EQ(WStrFormat(u"%s", wide), wide);
    EXPECT_EQ(WStrFormat(u"%ls", wide), wide);
    EXPECT_EQ(WStrFormat(u"%ws", wide), wide);
    EXPECT_EQ(WStrFormat(u"%hs", narrow), u"n\u00e9");
    EXPECT_EQ(WStrFormat(u"%S", narrow), u"n\u00e9");
    EXPECT_EQ(WStrFormat(u"%c%lc", 0x263a, u'x'), u"\u263ax");
    // Only the low byte of 0x1e9 counts, which is 0xe9.
    EXPECT_EQ(WStrFormat(u"%C%hc", 'a', 0x1e9), u"a\u00e9"); // 8-bit characters
    EXPECT_EQ(WStrFormat(u"100%%"), u"100%");
    EXPECT_EQ(WStrFormat(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
    EXPECT_EQ(WStrFormat(u"%hs", static_cast<const char*>(nullptr)), u"(null)");
    EXPECT_EQ(WStrFormat(u"plain \u00e9 text"), u"plain \u00e9 text");
}

TEST(WStrFormat, WidthPrecisionAndFlagsOnTextAndCharacters)
{
    struct Case { std::u16string got; const char16_t* want; };
    // The precision cuts before the width pads: %-6.3hs makes abc of abcdef, then adds three
    // blanks. A negative width given through * means left-aligned, and a negative precision counts
    // as none.
    const Case cases[] = {
        {WStrFormat(u"[%5s]", u"ab"), u"[   ab]"},
        {WStrFormat(u"[%-5s]", u"ab"), u"[ab   ]"},
        {WStrFormat(u"[%.2s]", u"abcd"), u"[ab]"},
        {WStrFormat(u"[%-6.3hs]", "abcdef"), u"[abc   ]"},
        {WStrFormat(u"[%*s]", 4, u"x"), u"[   x]"},
        {WStrFormat(u"[%*s]", -4, u"x"), u"[x   ]"},
        {WStrFormat(u"[%.*s]", 1, u"xyz"), u"[x]"},
        {WStrFormat(u"[%.*s]", -1, u"xyz"), u"[xyz]"},
        {WStrFormat(u"[%3c]", u'z'), u"[  z]"},
        {WStrFormat(u"[%-3c]", u'z'), u"[z  ]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(WStrFormat, NumbersGoThroughTheCLibrary)
{
    struct Case { std::u16string got; const char16_t* want; };
    // The h sizes cut the value down: 300 - 256 = 44 for hhd and 70000 - 65536 = 4464 for hd. The
    // text (nil) for a null pointer is glibc's.
    const Case cases[] = {
        {WStrFormat(u"%d %i %u", -5, 6, 7u), u"-5 6 7"},
        {WStrFormat(u"%05d|%-4d|%+d", 42, 7, 3), u"00042|7   |+3"},
        {WStrFormat(u"%x %X %#o", 255u, 255u, 8u), u"ff FF 010"},
        {WStrFormat(u"%.2f %e %g", 3.14159, 1500.0, 0.5), u"3.14 1.500000e+03 0.5"},
        {WStrFormat(u"%ld %lld %I64d %I32d", 1L, -2LL, 1LL << 40, 9), u"1 -2 1099511627776 9"},
        {WStrFormat(u"%hhd %hd %zu", 300, 70000, std::size_t(12)), u"44 4464 12"},
        {WStrFormat(u"%Lf", 2.5L), u"2.500000"},
        {WStrFormat(u"%*.*f", 8, 3, 2.0), u"   2.000"},
        {WStrFormat(u"%s=%d", u"score", 1000), u"score=1000"},
        {WStrFormat(u"%p", static_cast<void*>(nullptr)), u"(nil)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(WStrFormat, UnknownConversionsStayAsText)
{
    int target = 5;
    // %n is never honoured: nothing is written through the pointer.
    EXPECT_EQ(WStrFormat(u"a%nb", &target), u"a%nb");
    EXPECT_EQ(target, 5);
    // The unknown %q takes no argument, so 3 is still there for %d.
    EXPECT_EQ(WStrFormat(u"%q%d", 3), u"%q3");
    EXPECT_EQ(WStrFormat(u"end%"), u"end%");
    EXPECT_EQ(WStrFormat(u"end%-5"), u"end%-5");
}

TEST(WStrFormat, LongTextsAreCutAtTheLimit)
{
    std::u16string text(kMaxFormatLength, u'\u00e9');
    EXPECT_EQ(WStrFormat(u"%s", text.c_str()), text);
    // The text already fills the limit, so xyz is dropped whole.
    EXPECT_EQ(WStrFormat(u"%sxyz", text.c_str()), text);
    // Width and precision can also pass the limit by themselves, without a long argument.
    EXPECT_EQ(WStrFormat(u"%2000000d", 1).size(), kMaxFormatLength);
    EXPECT_EQ(WStrFormat(u"%*s", 2000000, u"a").size(), kMaxFormatLength);
    EXPECT_EQ(WStrFormat(u"%.3000000f", 1.0).size(), kMaxFormatLength);
}
