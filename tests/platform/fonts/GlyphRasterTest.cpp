// Glyph rendering over the installed DejaVu Sans.
#include "platform/fonts/GlyphRaster.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using platform::GlyphBitmap;
using platform::GlyphRaster;

namespace {

// Every test in this fixture starts with the regular face open at 16 pixels. The checks in SetUp
// are fatal, so a machine without the font reports one clear failure and the test body is not run.
class DejaVu : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = platform::FindDejaVuSans();
        ASSERT_FALSE(path.empty()) << "DejaVu Sans is not installed (fonts-dejavu-core)";
        ASSERT_TRUE(mFont.Open(path));
        ASSERT_TRUE(mFont.SetPixelSize(16));
    }

    GlyphRaster mFont;
};

// Adds up the coverage values, so one fully covered pixel counts 255 and a bitmap without pixels
// gives 0. A limit of 255 * 10 therefore means ink worth ten solid pixels.
int Ink(const GlyphBitmap& g)
{
    return std::accumulate(g.coverage.begin(), g.coverage.end(), 0);
}

TEST_F(DejaVu, CapitalAHasCoverageOnTheBaseline)
{
    GlyphBitmap a;
    ASSERT_TRUE(mFont.RenderChar(U'A', a));
    EXPECT_GT(a.width, 5);
    EXPECT_GT(a.height, 8);
    // Coverage holds one value per pixel with no padding at the row ends.
    ASSERT_EQ(a.coverage.size(), static_cast<size_t>(a.width * a.height));
    EXPECT_GT(Ink(a), 255 * 10);
    EXPECT_EQ(*std::max_element(a.coverage.begin(), a.coverage.end()), 255);
    // A capital stands on the baseline and reaches about the cap height.
    EXPECT_EQ(a.bearingY, a.height);
    EXPECT_LE(a.bearingY, mFont.Ascender());
    // The strokes of an A nearly fill its advance, so the bitmap may be one pixel wider than the
    // advance.
    EXPECT_GE(a.advance, a.width - 1);
}

TEST_F(DejaVu, DescenderGoesBelowTheBaseline)
{
    GlyphBitmap g;
    ASSERT_TRUE(mFont.RenderChar(U'g', g));
    // bearingY counts the rows above the baseline, so height minus bearingY is the depth below it:
    // 12 rows with a bearing of 9 leave 3.
    EXPECT_GT(g.height, g.bearingY);
    EXPECT_LE(g.height - g.bearingY, mFont.Descender());
}

TEST_F(DejaVu, AdvancesArePositiveAndSpaceIsBlank)
{
    // Covers the printable ASCII characters that have ink, 0x21 to 0x7E; the space is left to its
    // own check below.
    for (char32_t c = U'!'; c <= U'~'; ++c) {
        GlyphBitmap g;
        ASSERT_TRUE(mFont.RenderChar(c, g));
        EXPECT_GT(g.advance, 0) << static_cast<char>(c);
        EXPECT_GT(Ink(g), 0) << static_cast<char>(c);
    }
    GlyphBitmap space;
    ASSERT_TRUE(mFont.RenderChar(U' ', space));
    EXPECT_GT(space.advance, 0);
    EXPECT_EQ(Ink(space), 0);

    GlyphBitmap i, w;
    ASSERT_TRUE(mFont.RenderChar(U'i', i));
    ASSERT_TRUE(mFont.RenderChar(U'W', w));
    EXPECT_LT(i.advance, w.advance);
}

TEST_F(DejaVu, SizeScalesGlyphsAndMetrics)
{
    GlyphBitmap small, large;
    ASSERT_TRUE(mFont.RenderChar(U'M', small));
    // Has to be read before the size changes, because the line height follows the current pixel
    // size.
    const int lineSmall = mFont.LineHeight();
    ASSERT_TRUE(mFont.SetPixelSize(32));
    ASSERT_TRUE(mFont.RenderChar(U'M', large));
    // Sizes are rounded to whole pixels at 16 and again at 32, so exact doubling cannot be
    // expected.
    EXPECT_NEAR(large.advance, 2 * small.advance, 2);
    EXPECT_NEAR(large.height, 2 * small.height, 2);
    EXPECT_NEAR(mFont.LineHeight(), 2 * lineSmall, 2);
    // Both values are positive distances from the baseline, so their sum is the full vertical
    // extent.
    EXPECT_GE(mFont.Ascender() + mFont.Descender(), 32);
}

TEST_F(DejaVu, KerningIsRead)
{
    ASSERT_TRUE(mFont.HasKerning());
    ASSERT_TRUE(mFont.SetPixelSize(32));
    EXPECT_LT(mFont.Kerning(U'A', U'V'), 0);
    EXPECT_LT(mFont.Kerning(U'T', U'o'), 0);
    EXPECT_EQ(mFont.Kerning(U'o', U'o'), 0);
}

TEST_F(DejaVu, LatinOneAndMissingCharacters)
{
    EXPECT_TRUE(mFont.HasChar(U'\u00E9'));
    GlyphBitmap e;
    ASSERT_TRUE(mFont.RenderChar(U'\u00E9', e));
    EXPECT_GT(Ink(e), 0);
    // A private-use code has no glyph of its own; the missing-glyph shape is drawn.
    EXPECT_FALSE(mFont.HasChar(U'\uE123'));
    GlyphBitmap missing;
    ASSERT_TRUE(mFont.RenderChar(U'\uE123', missing));
    EXPECT_GT(missing.advance, 0);
}

TEST_F(DejaVu, BoldIsAnotherStyleOfTheFamily)
{
    const std::string boldPath = platform::FindDejaVuSans(true);
    ASSERT_FALSE(boldPath.empty());
    // A second raster keeps both faces open at the same size, which makes their ink sums
    // comparable.
    GlyphRaster bold;
    ASSERT_TRUE(bold.Open(boldPath));
    ASSERT_TRUE(bold.SetPixelSize(16));
    EXPECT_EQ(bold.FamilyName(), "DejaVu Sans");
    EXPECT_EQ(bold.StyleName(), "Bold");
    EXPECT_EQ(mFont.StyleName(), "Book");
    GlyphBitmap regular, heavy;
    ASSERT_TRUE(mFont.RenderChar(U'H', regular));
    ASSERT_TRUE(bold.RenderChar(U'H', heavy));
    EXPECT_GT(Ink(heavy), Ink(regular));
}

TEST(GlyphRasterFailures, NothingWorksWithoutAFace)
{
    GlyphRaster font;
    GlyphBitmap g;
    // Starts non-zero so that the check below proves a failed render resets the bitmap.
    g.width = 3;
    EXPECT_FALSE(font.IsOpen());
    EXPECT_FALSE(font.SetPixelSize(12));
    EXPECT_FALSE(font.RenderChar(U'A', g));
    EXPECT_EQ(g.width, 0);
    EXPECT_EQ(font.Kerning(U'A', U'V'), 0);
    EXPECT_EQ(font.LineHeight(), 0);

    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "junk.ttf", "not a font");
    EXPECT_FALSE(font.Open(dir / "junk.ttf"));
    EXPECT_FALSE(font.Open(dir / "missing.ttf"));
    EXPECT_FALSE(font.IsOpen());

    // Failed opens do not spoil the object: the same raster can still take a real font.
    ASSERT_TRUE(font.Open(platform::FindDejaVuSans()));
    // A face without a size renders nothing.
    EXPECT_FALSE(font.RenderChar(U'A', g));
    EXPECT_FALSE(font.SetPixelSize(0));
}

} // namespace
