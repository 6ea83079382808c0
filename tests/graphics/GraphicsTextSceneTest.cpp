// A wrapped, coloured paragraph drawn into a memory image with a font of
// filled boxes, held against a checksum of its pixels.
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include "tests/support/GraphicsTestSupport.h"
#include "tests/support/ImageTestUtil.h"

#include <gtest/gtest.h>

using namespace Korvo;

namespace {

// Each glyph is a box 5 wide on a 6-pixel advance: capitals 7 high,
// small letters 5, anything else a 2-high bar at the top of the ascent.
// Spaces draw nothing.
class BoxFont : public Font {
public:
    BoxFont()
    {
        mAscent = 7;
        mAscentPadding = 1;
        mHeight = 9;
        mLineSpacingOffset = 1;
    }

    int StringWidth(const std::u16string& text) override { return 6 * int(text.size()); }
    void DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                    const Rect& clip) override
    {
        const int left = int(float(x) + g->mTranslateX);
        const int baseline = int(float(y) + g->mTranslateY);
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t ch = text[i];
            if (ch == u' ')
                continue;
            const bool capital = ch >= u'A' && ch <= u'Z';
            const bool small = ch >= u'a' && ch <= u'z';
            const int height = capital ? 7 : small ? 5 : 2;
            const int top = capital || !small ? baseline - 7 : baseline - 5;
            const Rect box = Rect(left + 6 * int(i), top, 5, height).Intersection(clip);
            if (box.mWidth > 0 && box.mHeight > 0)
                g->mDestination->FillRect(box, color, g->mDrawMode);
        }
    }
    Font* Duplicate() override { return new BoxFont(*this); }
};

} // namespace

TEST(GraphicsTextScene, WrappedColouredParagraph)
{
    MemoryImage image = gfxtest::Solid(96, 64, 0xFF102030u);
    BoxFont font;
    Graphics g(&image);
    g.SetFont(&font);
    g.Translate(2, 1);
    g.SetColor(Color(230, 230, 230));

    const int height = g.WriteWordWrapped(
        Rect(2, 2, 80, 0),
        u"The ^FF4040^red Fox^oldclr^ jumps over a ^40FF40^long^^green^oldclr^ log.\nNew line ^4080FF^blue", -1,
        0);
    EXPECT_EQ(height, 6 + 4 * 10 + 2);
    EXPECT_EQ(g.mColor, Color(230, 230, 230));

    // A translucent right-justified line, partly clipped.
    g.SetColor(Color(255, 255, 0, 128));
    g.ClipRect(0, 50, 60, 20);
    EXPECT_EQ(g.WriteString(u"Tail^FF00FF^end", 0, 58, 90, 1), 42);

    imagetest::ExpectGolden(image, 0xc1de058eu, "graphics_text_paragraph");
}
