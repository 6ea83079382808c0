// Image-font rendering: measuring against drawing, the drawing order of
// layers and characters, active layers by point size, scale and tags, colour,
// and the limit of the render pool.
#include "tests/graphics/fonts/ImageFontTestUtil.h"

#include "graphics/Graphics.h"
#include "graphics/fonts/ImageFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using fonttest::BlitLog;
using fonttest::Canvas;
using fonttest::DataFont;
using fonttest::FontFolder;
using fonttest::Ink;
using fonttest::InkOf;
using fonttest::kBlockFontHead;
using fonttest::RecordingApp;
using Korvo::Color;
using Korvo::Graphics;
using Korvo::ImageFont;
using Korvo::Rect;

namespace {

const Color kWhite(255, 255, 255, 255);

class ImageFontRender : public ::testing::Test {
protected:
    std::unique_ptr<ImageFont> Load(const std::string& body)
    {
        const std::string path = mFolder.Write("font.txt", std::string(kBlockFontHead) + body);
        auto font = std::make_unique<ImageFont>(&mApp, path);
        EXPECT_TRUE(font->mFontData->mInitialized) << (mApp.mPopups.empty() ? "" : mApp.mPopups[0]);
        return font;
    }

    // Draws through the context's DrawString and gives the ink.
    static Ink DrawnInk(ImageFont& font, const std::u16string& text, int x, int y, int width = 160, int height = 40)
    {
        auto canvas = Canvas(width, height);
        Graphics g(canvas.get());
        g.SetFont(&font);
        g.SetColor(kWhite);
        g.DrawString(text, x, y);
        return InkOf(*canvas);
    }

    FontFolder mFolder;
    RecordingApp mApp;
};

const char* kShadowLayer = "CreateLayerFrom Shadow Face;\n"
                           "LayerSetBaseOrder Shadow -1;\n"
                           "LayerSetOffset Shadow (2, 2);\n"
                           "LayerSetColorMult Shadow (0, 0, 0, 1);\n";

TEST_F(ImageFontRender, MeasuredWidthIsTheInkedWidthOfBlockCharacters)
{
    // Spacing 1; AB kerns by -2 and CA by +1.
    auto font = Load("LayerSetSpacing Face 1;\nLayerSetKerningPairs Face ('AB', 'CA') (-2, 1);\n");
    for (const std::u16string text : {u"A", u"AB", u"ABCAB", u"CAB", u"BBB", u"CACA"}) {
        const int width = font->StringWidth(text);
        const Ink ink = DrawnInk(*font, text, 5, 10);
        EXPECT_EQ(ink.minX, 5);
        EXPECT_EQ(ink.maxX + 1 - 5, width) << std::string(text.begin(), text.end());
        EXPECT_EQ(ink.minY, 2);
        EXPECT_EQ(ink.maxY, 9);

        int drawn = -1;
        Graphics g;
        font->DrawStringEx(&g, 5, 10, text, kWhite, Rect(), nullptr, &drawn);
        EXPECT_EQ(drawn, width);
    }
    EXPECT_EQ(font->StringWidth(u"AB"), 7);
    EXPECT_EQ(font->StringWidth(u"CA"), 10);
    EXPECT_EQ(font->CharWidthKern('B', 'A'), 3);
    EXPECT_EQ(font->CharWidthKernW(u'B', u'A'), 3);
    // The Font forms of the interface ignore the previous character.
    Korvo::Font& base = *font;
    EXPECT_EQ(base.CharWidthKern(u'B', u'A'), 4);
}

TEST_F(ImageFontRender, MeasuredWidthIsTheDrawnWidthOfDejaVu)
{
    RecordingApp app;
    ImageFont font(&app, DataFont("DejaVuSans12"));
    ASSERT_TRUE(font.mFontData->mInitialized);
    for (const std::u16string text : {u"Hello, World", u"Type T. LT", u"AVATAR Yo", u"mahjong 1234"}) {
        const std::string name(text.begin(), text.end());
        const int width = font.StringWidth(text);
        int drawn = -1;
        std::vector<Rect> rects;
        Graphics g;
        font.DrawStringEx(&g, 10, 20, text, kWhite, Rect(), &rects, &drawn);
        EXPECT_EQ(drawn, width) << name;

        // The ink lies in the rectangles drawn, and ends within a pixel or
        // two of the measured width (the side bearing of the last letter).
        Rect box(1 << 20, 1 << 20, -(1 << 20), -(1 << 20)); // as left, top, right, bottom
        for (const Rect& r : rects) {
            if (r.mWidth <= 0 || r.mHeight <= 0)
                continue;
            box.mX = std::min(box.mX, r.mX);
            box.mY = std::min(box.mY, r.mY);
            box.mWidth = std::max(box.mWidth, r.mX + r.mWidth);
            box.mHeight = std::max(box.mHeight, r.mY + r.mHeight);
        }
        const Ink ink = DrawnInk(font, text, 10, 20);
        EXPECT_EQ(ink.minX, box.mX) << name;
        EXPECT_EQ(ink.minY, box.mY) << name;
        EXPECT_EQ(ink.maxX + 1, box.mWidth) << name;
        EXPECT_EQ(ink.maxY + 1, box.mHeight) << name;
        EXPECT_GE(ink.minX, 9) << name;
        EXPECT_LE(ink.maxX + 1, 10 + width + 1) << name;
        EXPECT_GE(ink.maxX + 1, 10 + width - 2) << name;
    }
}

TEST_F(ImageFontRender, ShadowsDrawUnderEveryFace)
{
    auto font = Load(kShadowLayer);
    BlitLog log(100, 40);
    Graphics g(&log);
    font->DrawString(&g, 0, 10, u"ABC", kWhite, Rect());
    ASSERT_EQ(log.mBlits.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log.mBlits[i].color, Color(0, 0, 0, 255)) << i; // shadows first
        EXPECT_EQ(log.mBlits[i].x, 4 * i + 2);
        EXPECT_EQ(log.mBlits[i].y, 4);
        EXPECT_EQ(log.mBlits[i + 3].color, kWhite) << i;
        EXPECT_EQ(log.mBlits[i + 3].x, 4 * i);
        EXPECT_EQ(log.mBlits[i + 3].y, 2);
    }

    // In pixels: the face covers its shadow where they overlap.
    auto canvas = Canvas(16, 12);
    Graphics painter(canvas.get());
    font->DrawString(&painter, 0, 8, u"A", kWhite, Rect());
    EXPECT_EQ(fonttest::InkOf(*canvas).maxX, 5);
    const uint32_t* bits = canvas->GetBits();
    EXPECT_GE(bits[3 * 16 + 3], 0xFFFAFAFAu); // white, up to the blender's rounding
    EXPECT_EQ(bits[9 * 16 + 5], 0xFF000000u);
}

TEST_F(ImageFontRender, ShippedShadowLayerDrawsUnderTheFace)
{
    RecordingApp app;
    ImageFont font(&app, DataFont("DejaVuSans12"));
    font.AddTag("Shadow");
    BlitLog log(200, 40);
    Graphics g(&log);
    font.DrawString(&g, 0, 20, u"AVATAR", kWhite, Rect());
    ASSERT_EQ(log.mBlits.size(), 12u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(log.mBlits[i].color.mAlpha, 127) << i;
        EXPECT_EQ(log.mBlits[i + 6].color, kWhite) << i;
        EXPECT_EQ(log.mBlits[i].x, log.mBlits[i + 6].x + 1);
    }
}

TEST_F(ImageFontRender, OrdersPickBucketsFromFirstToLast)
{
    // A 200 + 128 and C 126 + 128 are past the last bucket's index and into
    // the one before it; B -300 + 128 is below the first.
    auto font = Load("LayerSetCharOrders Face ('A', 'B', 'C') (200, -300, 126);\n");
    BlitLog log(100, 40);
    Graphics g(&log);
    font->DrawString(&g, 0, 10, u"ABCA", kWhite, Rect());
    std::vector<int> drawn;
    for (const auto& b : log.mBlits)
        drawn.push_back(b.x);
    // B (x 4) first, then C (x 8), then both A in text order.
    EXPECT_EQ(drawn, (std::vector<int>{4, 8, 0, 12}));

    font = Load("LayerSetCharOrders Face ('A', 'B') (127, 128);\n");
    log.mBlits.clear();
    font->DrawString(&g, 0, 10, u"BA", kWhite, Rect());
    ASSERT_EQ(log.mBlits.size(), 2u);
    EXPECT_EQ(log.mBlits[0].x, 0); // B and A share the last bucket
    EXPECT_EQ(log.mBlits[1].x, 4);
}

TEST_F(ImageFontRender, PointSizeAndTagsChooseTheActiveLayers)
{
    auto font = Load("LayerSetPointSize Face 0;\n"
                     "LayerPointRange Face 0 11;\n"
                     "CreateLayerFrom Big Face;\n"
                     "LayerPointRange Big 12 -1;\n"
                     "LayerSetCharWidths Big ('A') (7);\n"
                     "LayerExcludeTags Big ('thin');\n"
                     "CreateLayerFrom Bold Big;\n"
                     "LayerRequireTags Bold ('bold');\n"
                     "LayerSetCharWidths Bold ('A') (9);\n");
    struct Case {
        int pointSize;
        const char* tag;
        std::size_t layers;
        int width;
    };
    for (const Case& c : {Case{10, "", 1, 4}, Case{11, "", 1, 4}, Case{12, "", 1, 7}, Case{400, "", 1, 7},
                          Case{-2, "", 0, 0}, Case{12, "thin", 0, 0}, Case{12, "bold", 2, 9},
                          Case{11, "bold", 1, 4}}) {
        font->SetPointSize(c.pointSize);
        if (*c.tag)
            font->AddTag(c.tag);
        EXPECT_EQ(font->StringWidth(u"A"), c.width) << c.pointSize << c.tag;
        EXPECT_EQ(font->mActiveLayerList.size(), c.layers) << c.pointSize << c.tag;
        if (*c.tag)
            font->RemoveTag(c.tag);
    }
}

TEST_F(ImageFontRender, PointSizeFifteenOnALayerForTenScalesByOneAndAHalf)
{
    auto font = Load("LayerSetOffset Face (2, 0);\n");
    font->SetPointSize(15);
    EXPECT_EQ(font->StringWidth(u"AB"), 12);
    EXPECT_EQ(font->GetAscent(), 12);
    EXPECT_EQ(font->GetHeight(), 12);
    ASSERT_EQ(font->mActiveLayerList.size(), 1u);
    const auto& active = font->mActiveLayerList[0];
    ASSERT_TRUE(active.OwnsImage());
    EXPECT_EQ(active.mScaledImage->mWidth, 18); // A, B and C at 6 each
    EXPECT_EQ(active.mScaledImage->mHeight, 12);
    EXPECT_EQ(*active.mScaledCharImageRects.Find(u'B'), Rect(6, 0, 6, 12));

    std::vector<Rect> rects;
    Graphics g;
    font->DrawStringEx(&g, 0, 12, u"AB", kWhite, Rect(), &rects, nullptr);
    // The layer offset of 2 becomes 3.
    EXPECT_EQ(rects, (std::vector<Rect>{Rect(3, 0, 6, 12), Rect(9, 0, 6, 12)}));
    const Ink ink = DrawnInk(*font, u"AB", 0, 12);
    EXPECT_EQ(ink.minX, 3);
    EXPECT_EQ(ink.maxX, 14);
    EXPECT_EQ(ink.minY, 0);
    EXPECT_EQ(ink.maxY, 11);

    // The scale multiplies on top of the point size; back at 10 and 1.0 the
    // layer picture itself is used.
    font->SetPointSize(10);
    font->SetScale(2.0);
    EXPECT_EQ(font->StringWidth(u"AB"), 16);
    font->SetScale(1.0);
    EXPECT_EQ(font->StringWidth(u"AB"), 8);
    EXPECT_FALSE(font->mActiveLayerList[0].OwnsImage());
    EXPECT_EQ(font->mActiveLayerList[0].mScaledImage, font->mFontData->mFontLayerList.front().mImage);
}

TEST_F(ImageFontRender, WhiteImagesKeepOnlyTheAlpha)
{
    std::vector<uint32_t> px(4 * 2, 0x80123456u);
    testsupport::WriteFile(mFolder.Path("tint.tga"), fonttest::TgaBytes(4, 2, px));
    auto font = Load("LayerSetImage Face 'tint.tga';\nLayerSetImageMap Face ('A') ((0, 0, 4, 2));\n");
    font->mForceScaledImagesWhite = true;
    font->SetScale(2.0);
    font->Prepare();
    auto* strip = static_cast<Korvo::MemoryImage*>(font->mActiveLayerList[0].mScaledImage);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetBits()[0], 0x80FFFFFFu);
}

TEST_F(ImageFontRender, ThePoolHolds4096Pieces)
{
    auto font = Load("");
    const std::u16string text(5000, u'A');
    EXPECT_EQ(font->StringWidth(text), 20000);
    int drawn = 0;
    std::vector<Rect> rects;
    BlitLog log(100000, 20);
    Graphics g(&log);
    font->DrawStringEx(&g, 0, 10, text, kWhite, Rect(), &rects, &drawn);
    EXPECT_EQ(drawn, 4096 * 4);
    EXPECT_EQ(rects.size(), 4096u);
    EXPECT_EQ(log.mBlits.size(), 4096u);

    // With a shadow each character takes two pieces.
    font = Load(kShadowLayer);
    font->DrawStringEx(&g, 0, 10, text, kWhite, Rect(), &rects, &drawn);
    EXPECT_EQ(drawn, 2048 * 4);
    EXPECT_EQ(rects.size(), 4096u);

    // The pool is refilled from its start by every call.
    font->DrawStringEx(&g, 0, 10, u"AB", kWhite, Rect(), &rects, &drawn);
    EXPECT_EQ(drawn, 8);
    EXPECT_EQ(rects.size(), 4u);
}

TEST_F(ImageFontRender, LayerColoursModulateAndSaturate)
{
    auto font = Load("LayerSetColorMult Face (1, 0, 0, 1);\n"
                     "CreateLayer Glow;\n"
                     "LayerSetImage Glow 'block.tga';\n"
                     "LayerSetImageMap Glow ('A') ((0, 0, 4, 8));\n"
                     "LayerSetColorAdd Glow (0.5, 0, 0, 0);\n"
                     "LayerSetDrawMode Glow 1;\n");
    BlitLog log(100, 40);
    Graphics g(&log);
    g.SetColor(Color(1, 2, 3, 4));
    g.SetDrawMode(Korvo::DRAWMODE_NORMAL);
    font->DrawString(&g, 0, 10, u"A", Color(200, 255, 10, 128), Rect());
    ASSERT_EQ(log.mBlits.size(), 2u);
    EXPECT_EQ(log.mBlits[0].color, Color(200, 0, 0, 128));
    EXPECT_EQ(log.mBlits[0].drawMode, Korvo::DRAWMODE_NORMAL);
    EXPECT_EQ(log.mBlits[1].color, Color(255, 255, 10, 128)); // 200 + 127 stops at 255
    EXPECT_EQ(log.mBlits[1].drawMode, Korvo::DRAWMODE_ADDITIVE);
    // The context is as it was.
    EXPECT_EQ(g.mColor, Color(1, 2, 3, 4));
    EXPECT_EQ(g.mDrawMode, Korvo::DRAWMODE_NORMAL);
    EXPECT_FALSE(g.mColorizeImages);
}

TEST_F(ImageFontRender, CharactersWithoutData)
{
    auto font = Load("LayerSetSpacing Face 1;\n");
    // Z lies in a held block but was never described: width 0, an empty
    // rectangle, and the spacing on both sides.
    EXPECT_EQ(font->StringWidth(u"AZB"), 10);
    std::vector<Rect> rects;
    int drawn = 0;
    Graphics g;
    font->DrawStringEx(&g, 0, 8, u"AZB", kWhite, Rect(), &rects, &drawn);
    EXPECT_EQ(drawn, 10);
    EXPECT_EQ(rects, (std::vector<Rect>{Rect(0, 0, 4, 8), Rect(5, 0, 0, 0), Rect(6, 0, 4, 8)}));

    // U+4141 lies in a block no layer holds: nothing at all. The plain form
    // takes it by its low byte, A.
    EXPECT_EQ(font->StringWidthW(u"\u4141"), 0);
    EXPECT_EQ(font->CharWidthW(u'\u4141'), 0);
    EXPECT_EQ(font->StringWidthW(u"A\u4141B"), 9);
    font->DrawStringExW(&g, 0, 8, u"\u4141", kWhite, Rect(), &rects, &drawn);
    EXPECT_EQ(drawn, 0);
    EXPECT_TRUE(rects.empty());
    EXPECT_EQ(font->StringWidth(u"\u4141"), 4);
}

TEST_F(ImageFontRender, ALayerWithoutImageMeasuresButDrawsNothing)
{
    auto font = Load("CreateLayer Ghost;\nLayerSetCharWidths Ghost ('G') (5);\n");
    EXPECT_EQ(font->StringWidth(u"G"), 5);
    int drawn = 0;
    auto canvas = Canvas(20, 20);
    Graphics g(canvas.get());
    font->DrawStringEx(&g, 0, 10, u"G", kWhite, Rect(), nullptr, &drawn);
    EXPECT_EQ(drawn, 5);
    EXPECT_TRUE(InkOf(*canvas).Empty());

    // Scaled, it still has no picture.
    font->SetScale(3.0);
    EXPECT_EQ(font->StringWidth(u"G"), 15);
    font->DrawStringEx(&g, 0, 10, u"G", kWhite, Rect(), nullptr, &drawn);
    EXPECT_TRUE(InkOf(*canvas).Empty());
}

TEST_F(ImageFontRender, AHugeFactorMakesNoPicture)
{
    // 2000000000 / 10: no picture could hold the strip; the font still
    // measures (up to the int range) and draws nothing.
    auto font = Load("");
    font->SetPointSize(2000000000);
    EXPECT_EQ(font->CharWidth('A'), 800000000);
    EXPECT_EQ(font->StringWidth(u"AAAA"), 2147483647);
    ASSERT_EQ(font->mActiveLayerList.size(), 1u);
    EXPECT_EQ(font->mActiveLayerList[0].mScaledImage, nullptr);
    auto canvas = Canvas(20, 20);
    Graphics g(canvas.get());
    font->DrawString(&g, 0, 10, u"A", kWhite, Rect());
    EXPECT_TRUE(InkOf(*canvas).Empty());
}

} // namespace
