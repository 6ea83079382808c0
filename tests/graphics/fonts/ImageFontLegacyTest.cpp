// The second form of an image font: one picture whose characters stand side
// by side, and a text file of their widths.
#include "tests/graphics/fonts/ImageFontTestUtil.h"

#include "graphics/Graphics.h"
#include "graphics/fonts/ImageFont.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using fonttest::BlitLog;
using Korvo::Color;
using Korvo::Graphics;
using Korvo::ImageFont;
using Korvo::Rect;

namespace {

class ImageFontLegacy : public ::testing::Test {
protected:
    ImageFontLegacy()
    {
        // 16 x 8, opaque where x < 12.
        std::vector<uint32_t> px(16 * 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                px[y * 16 + x] = x < 12 ? 0xFFFFFFFFu : 0u;
        mImage.SetBits(px.data(), 16, 8);
    }

    std::unique_ptr<ImageFont> Load(const std::string& widths)
    {
        testsupport::WriteFile(mDir / "strip.txt", widths);
        return std::make_unique<ImageFont>(&mImage, mDir / "strip.txt");
    }

    // The source rectangles the characters of the text are drawn from.
    std::vector<Rect> Sources(ImageFont& font, const std::u16string& text)
    {
        BlitLog log(100, 20);
        Graphics g(&log);
        font.DrawString(&g, 0, 10, text, Color(255, 255, 255), Rect());
        std::vector<Rect> sources;
        for (const auto& b : log.mBlits)
            sources.push_back(b.src);
        return sources;
    }

    testsupport::TempDir mDir;
    Korvo::MemoryImage mImage{nullptr};
};

TEST_F(ImageFontLegacy, CharactersStandSideBySideInFileOrder)
{
    auto font = Load("5 6\nA 4\nQ 3\nb 5\n");
    ASSERT_TRUE(font->mFontData->mInitialized);
    ASSERT_EQ(font->mFontData->mFontLayerList.size(), 1u);
    const Korvo::FontLayer& layer = font->mFontData->mFontLayerList.front();
    EXPECT_EQ(layer.mImage, &mImage);
    EXPECT_EQ(layer.mAscent, 6);
    EXPECT_EQ(layer.mHeight, 8);
    EXPECT_EQ(font->GetAscent(), 6);
    EXPECT_EQ(font->GetHeight(), 8);

    EXPECT_EQ(font->CharWidth(' '), 5);
    EXPECT_EQ(font->StringWidth(u"AQb"), 12);
    EXPECT_EQ(Sources(*font, u"AQb"), (std::vector<Rect>{Rect(0, 0, 4, 8), Rect(4, 0, 3, 8), Rect(7, 0, 5, 8)}));

    // Characters are drawn with their tops at the baseline minus the ascent.
    BlitLog log(100, 20);
    Graphics g(&log);
    font->DrawString(&g, 3, 10, u" A", Color(255, 255, 255), Rect());
    ASSERT_EQ(log.mBlits.size(), 1u); // the space has a width and an empty picture
    EXPECT_EQ(log.mBlits[0].x, 8);
    EXPECT_EQ(log.mBlits[0].y, 4);
}

TEST_F(ImageFontLegacy, AMissingCaseUsesTheOther)
{
    auto font = Load("5 6 A 4 Q 3 b 5");
    // q has no width but Q has: q is drawn with the picture of Q; B from b.
    EXPECT_EQ(font->mFontData->mCharMap['q'], 'Q');
    EXPECT_EQ(font->mFontData->mCharMap['B'], 'b');
    EXPECT_EQ(font->mFontData->mCharMap['a'], 'A');
    EXPECT_EQ(font->mFontData->mCharMap['C'], 'C');
    EXPECT_EQ(font->CharWidth('q'), 3);
    EXPECT_EQ(Sources(*font, u"qB"), (std::vector<Rect>{Rect(4, 0, 3, 8), Rect(7, 0, 5, 8)}));
}

TEST_F(ImageFontLegacy, ACharacterWithoutAWidthEndsTheList)
{
    auto font = Load("5 6\nA 4\nB\nC 2\n");
    ASSERT_TRUE(font->mFontData->mInitialized);
    EXPECT_EQ(font->CharWidth('A'), 4);
    EXPECT_EQ(font->CharWidth('B'), 0);
    EXPECT_EQ(font->CharWidth('C'), 0);
}

// A width running past the picture draws from the part of the cell inside it
// and still advances by the width written; a scaled copy is made from the
// picture, not from the width (which could ask for gigabytes).
TEST_F(ImageFontLegacy, CellsPastThePictureAreCutAtItsEdge)
{
    auto font = Load("5 6\nA 4\nB 100000\n");
    ASSERT_TRUE(font->mFontData->mInitialized);
    EXPECT_EQ(font->CharWidth('B'), 100000);
    EXPECT_EQ(Sources(*font, u"AB"), (std::vector<Rect>{Rect(0, 0, 4, 8), Rect(4, 0, 12, 8)}));

    font->SetScale(2.0);
    EXPECT_EQ(font->CharWidth('B'), 200000);
    ASSERT_EQ(font->mActiveLayerList.size(), 1u);
    const Korvo::Image* scaled = font->mActiveLayerList[0].mScaledImage;
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->mWidth, 2 * 16);
    EXPECT_EQ(scaled->mHeight, 2 * 8);
}

TEST_F(ImageFontLegacy, TheNameMayUseBackslashes)
{
    testsupport::WriteFile(mDir / "fonts/strip.txt", "5 6\nA 4\n");
    ImageFont font(&mImage, mDir.Path() + "\\fonts\\strip.txt");
    EXPECT_TRUE(font.mFontData->mInitialized);
    EXPECT_EQ(font.CharWidth('A'), 4);
}

TEST_F(ImageFontLegacy, AMissingFileOrImageLeavesTheFontUnloaded)
{
    Korvo::ClearLastFatalError();
    ImageFont missing(&mImage, mDir / "absent.txt");
    EXPECT_FALSE(missing.mFontData->mInitialized);
    EXPECT_EQ(missing.StringWidth(u"A"), 0);
    EXPECT_EQ(Korvo::GetLastFatalError(), ""); // nothing is reported

    // Without a picture there is nothing to take the height from.
    testsupport::WriteFile(mDir / "strip.txt", "5 6\nA 4\n");
    ImageFont noImage(static_cast<Korvo::Image*>(nullptr), mDir / "strip.txt");
    EXPECT_FALSE(noImage.mFontData->mInitialized);
    EXPECT_EQ(noImage.StringWidth(u"A"), 0);
}

TEST_F(ImageFontLegacy, TheFontLeavesItsPictureToItsCreator)
{
    {
        auto font = Load("5 6\nA 4\n");
        std::unique_ptr<Korvo::Font> copy(font->Duplicate());
    }
    EXPECT_EQ(mImage.mWidth, 16);
    EXPECT_NE(mImage.GetBits(), nullptr);
}

} // namespace
