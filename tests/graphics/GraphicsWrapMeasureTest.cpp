// Measuring word-wrapped text cut to its first characters: the height is
// that of the same text written with the same limit, and nothing is drawn.
#include "graphics/Graphics.h"

#include "GraphicsTextTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Korvo;
using texttest::FixedFont;

TEST(WrapMeasure, AMeasuredLengthGivesTheHeightOfTheTextWrittenWithIt)
{
    struct Case {
        std::u16string text;
        int width;
        int lineSpacing;
        int length;
        int lines; // 0: no line
    };
    const Case cases[] = {
        {u"aaa bbb ccc", 35, -1, 5, 2},   {u"aaa bbb ccc", 35, -1, -1, 3}, {u"aaa bbb ccc", 35, -1, 50, 3},
        {u"abcdefgh", 35, -1, 3, 1},      {u"abc", 100, -1, 0, 0},         {u"aa\nbb\ncc", 100, 30, 4, 2},
    };
    for (const Case& c : cases) {
        gfxtest::RecordingImage dest(200, 200);
        FixedFont font;
        Graphics g(&dest);
        g.SetFont(&font);
        const int measured = g.GetWordWrappedHeight(c.width, c.text, c.lineSpacing, c.length);
        EXPECT_TRUE(dest.Take().empty()) << c.length;
        const int spacing = c.lineSpacing < 0 ? 16 : c.lineSpacing;
        EXPECT_EQ(measured, 8 + (c.lines - 1) * spacing + 4) << c.length;
        EXPECT_EQ(measured, g.WriteWordWrapped(Rect(0, 0, c.width, 0), c.text, c.lineSpacing, -1, nullptr, c.length));
        int widest = -1;
        g.GetWordWrappedHeight(c.width, c.text, c.lineSpacing, c.length, &widest);
        EXPECT_GE(widest, 0);
    }
    // Without a length the whole text counts, as before.
    gfxtest::RecordingImage dest(200, 200);
    FixedFont font;
    Graphics g(&dest);
    g.SetFont(&font);
    EXPECT_EQ(g.GetWordWrappedHeight(35, u"aaa bbb ccc"), g.GetWordWrappedHeight(35, u"aaa bbb ccc", -1, -1));
}
