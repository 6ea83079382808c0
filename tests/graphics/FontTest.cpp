// The base behaviour of the font interface, and how the drawing context
// hands text to its font.
#include "graphics/Font.h"
#include "graphics/Graphics.h"

#include "tests/support/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Korvo;
using namespace gfxtest;

namespace {

// Only what a concrete font must add.
class BareFont : public Font {
public:
    Font* Duplicate() override { return new BareFont(*this); }
};

// Measures W texts only: each character is as wide as its code.
class WideOnlyFont : public Font {
public:
    int StringWidthW(const std::u16string& text) override
    {
        int width = 0;
        for (char16_t ch : text)
            width += int(ch);
        return width + 1000; // tells the empty text from no call at all
    }
    Font* Duplicate() override { return new WideOnlyFont(*this); }
};

} // namespace

TEST(Font, MetricsStartAtZeroAndDeriveDescentAndLineSpacing)
{
    BareFont font;
    EXPECT_EQ(font.GetAscent(), 0);
    EXPECT_EQ(font.GetAscentPadding(), 0);
    EXPECT_EQ(font.GetHeight(), 0);
    EXPECT_EQ(font.GetLineSpacingOffset(), 0);
    font.mAscent = 10;
    font.mAscentPadding = 2;
    font.mHeight = 14;
    font.mLineSpacingOffset = -3;
    EXPECT_EQ(font.GetAscent(), 10);
    EXPECT_EQ(font.GetAscentPadding(), 2);
    EXPECT_EQ(font.GetDescent(), 4);
    EXPECT_EQ(font.GetHeight(), 14);
    EXPECT_EQ(font.GetLineSpacingOffset(), -3);
    EXPECT_EQ(font.GetLineSpacing(), 11);

    std::unique_ptr<Font> copy(font.Duplicate());
    font.mHeight = 20;
    EXPECT_EQ(copy->GetLineSpacing(), 11);
}

TEST(Font, BaseFontMeasuresNothingAndDrawsNothing)
{
    BareFont font;
    EXPECT_EQ(font.StringWidth(u""), 0);
    EXPECT_EQ(font.StringWidth(u"Hello"), 0);
    EXPECT_EQ(font.StringWidthW(u"Hello"), 0);
    EXPECT_EQ(font.CharWidth(u'x'), 0);
    EXPECT_EQ(font.CharWidthKern(u'x', u'y'), 0);
    EXPECT_EQ(font.CharWidthW(u'x'), 0);
    EXPECT_EQ(font.CharWidthKernW(u'x', u'y'), 0);

    RecordingImage dest(50, 50);
    Graphics g(&dest);
    g.SetFont(&font);
    g.DrawString(u"Hello", 5, 20);
    font.DrawStringW(&g, 5, 20, u"Hello", Color::White, g.mClip);
    EXPECT_TRUE(dest.Take().empty());
}

TEST(Font, PlainCharacterWidthsGoThroughStringWidth)
{
    RecordingFont font; // 7 pixels a character, plain form only
    EXPECT_EQ(font.StringWidth(u""), 0);
    EXPECT_EQ(font.CharWidth(u'a'), 7);
    EXPECT_EQ(font.CharWidth(u'\0'), 7); // a one-character text, even of the terminator
    EXPECT_EQ(font.CharWidthKern(u'a', u'V'), 7);
    EXPECT_EQ(font.CharWidthKernW(u'a', u'V'), 7); // the kerned W width is the plain one
    EXPECT_EQ(font.StringWidthW(u"abc"), 0);
    EXPECT_EQ(font.CharWidthW(u'a'), 0);
}

TEST(Font, WideCharacterWidthsStopAtTheTerminator)
{
    WideOnlyFont font;
    EXPECT_EQ(font.CharWidthW(u'\u4E2D'), 0x4E2D + 1000);
    EXPECT_EQ(font.CharWidthW(u'\0'), 1000); // the empty text
    EXPECT_EQ(font.CharWidth(u'a'), 0);       // the plain form keeps the base 0
    EXPECT_EQ(font.CharWidthKernW(u'a', u'b'), 0);
}

TEST(Font, GraphicsDrawStringPassesItselfTheColourAndTheClip)
{
    RecordingImage dest(50, 40);
    RecordingFont font;
    Graphics g(&dest);
    g.DrawString(u"none", 1, 2); // no font: nothing
    g.SetFont(&font);
    g.SetColor(Color(1, 2, 3, 4));
    g.Translate(5, 6);
    g.ClipRect(0, 0, 10, 10);
    g.DrawString(u"Hi", 3, 12); // the position is passed untranslated
    ASSERT_EQ(font.mCalls.size(), 1u);
    EXPECT_EQ(font.mCalls[0], Fmt("DrawString(%p 3,12 'Hi' #04010203 clip=5,6,10,10)", static_cast<void*>(&g)));
    EXPECT_TRUE(dest.Take().empty());
}
