// System fonts: the faces the framework names, metrics and widths, and text
// drawn onto display images of every surface format, through Graphics.
#include "DisplayTestSupport.h"

#include "graphics/display/SysFont.h"
#include "platform/fonts/SystemFont.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

using namespace Korvo;
using namespace displaytest;

namespace {

// Renders short strings into small display images, reads the pixels back and compares pixel
// arrays, and checks font metrics directly. A Depth becomes a display configuration, MakeTarget
// builds an opaque image on that display, DrawText draws through a short-lived Graphics, and
// PixelsOf returns plain RGB values. Expected pictures are mostly second renderings made in the
// same surface format, so the tests depend on relations between pictures rather than on stored
// glyph shapes. Pixel arrays are indexed as y * kWidth + x, which ties the helpers to images of
// the test size. The later tests disturb locks and configuration between setup and drawing, so the
// order of their steps matters.
enum class Depth { X8R8G8B8, R5G6B5, X1R5G5B5 };

// Two fields are enough to pick a format: X1R5G5B5 gives 16 bits with the 555 flag set, R5G6B5
// gives 16 bits with it clear, and X8R8G8B8 gives 32 bits, also with it clear.
platform::DirectDrawConfig ConfigOf(Depth depth)
{
    platform::DirectDrawConfig config;
    config.desktopBits = depth == Depth::X8R8G8B8 ? 32 : 16;
    config.sixteenBitIs555 = depth == Depth::X1R5G5B5;
    return config;
}

const char* NameOf(Depth depth)
{
    switch (depth) {
    case Depth::X8R8G8B8:
        return "X8R8G8B8";
    case Depth::R5G6B5:
        return "R5G6B5";
    case Depth::X1R5G5B5:
        return "X1R5G5B5";
    }
    // The switch has no default, so a compiler can warn when a new Depth lacks a name; this return
    // covers values outside the enumeration.
    return "?";
}

// GoogleTest finds this printer by argument-dependent lookup when it reports a parameter, so it
// has to stay in the same namespace as Depth.
void PrintTo(Depth depth, std::ostream* os)
{
    *os << NameOf(depth);
}

// DifferenceBox turns an index into coordinates with this width, so a picture of another width
// would give a wrong box without any error.
constexpr int kWidth = 160;
constexpr int kHeight = 60;
// Each channel (0x20, 0x40, 0x60) is a multiple of 8, so the colour survives both 16-bit formats
// unchanged. A new background should keep that property, because SysFontTest::Blank compares
// against the unreduced value.
constexpr uint32_t kBackground = 0xFF204060u;

// An opaque display image of the test size in the background colour.
std::unique_ptr<DDImage> MakeTarget(DDInterface* display)
{
    auto image = std::make_unique<DDImage>(display);
    std::vector<uint32_t> bits(size_t(kWidth) * kHeight, kBackground);
    image->SetBits(bits.data(), kWidth, kHeight);
    image->SetImageMode(false, false);
    return image;
}

// The image's pixels (RGB) as they read back.
std::vector<uint32_t> PixelsOf(MemoryImage& image)
{
    // GetBits can deliver pixels for an image whose mBits was null just before, so tests that care
    // about mBits look at it before calling this. A null result becomes an empty vector, which
    // then fails a comparison with a blank picture instead of crashing.
    const uint32_t* bits = image.GetBits();
    std::vector<uint32_t> out;
    if (bits == nullptr)
        return out;
    for (int i = 0; i < image.mWidth * image.mHeight; ++i)
        out.push_back(bits[i] & 0xFFFFFFu);
    return out;
}

// All four edges are inclusive, so a single differing pixel at (5, 7) gives left = right = 5 and
// top = bottom = 7. The inverted starting limits let the first pixel set every edge, and they
// leave right < left when nothing differed.
struct Box {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    bool Empty() const { return right < left; }
};

// The bounding box of the pixels that differ from the other picture.
Box DifferenceBox(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    Box box;
    // Only the common length is compared, so an empty read-back yields an empty box. As an example
    // of the index, 4970 is x = 4970 % 160 = 10 and y = 4970 / 160 = 31.
    for (int i = 0; i < int(std::min(a.size(), b.size())); ++i)
        if (a[size_t(i)] != b[size_t(i)]) {
            const int x = i % kWidth, y = i / kWidth;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

// The background's value after the trip through the surface format.
uint32_t Quantised(uint32_t rgb, Depth depth)
{
    // The masks clear the bits a channel loses and leave them zero, so white reads back as
    // 0xF8FCF8 in R5G6B5, not as 0xFFFFFF. The colour 0xC86432 becomes 0xC86430 there and 0xC86030
    // in X1R5G5B5, where green also has only five bits.
    switch (depth) {
    case Depth::X8R8G8B8:
        return rgb & 0xFFFFFFu;
    case Depth::R5G6B5:
        return rgb & 0xF8FCF8u;
    case Depth::X1R5G5B5:
        return rgb & 0xF8F8F8u;
    }
    return rgb;
}

// Draws the text with a font through a Graphics on the image.
void DrawText(Image* image, Font& font, const std::u16string& text, int x, int y, const Color& color)
{
    // The y passed on is the baseline, not the top of the text. At 12 points the ascent is 15, so
    // a baseline at row 20 puts the first text row at 6, well inside the image.
    Graphics g(image);
    g.SetFont(&font);
    g.SetColor(color);
    g.DrawString(text, x, y);
}

// ---- creation, faces and metrics ----

class SysFontTest : public DisplayFixture {
protected:
    // A fatal ASSERT cannot be used in a constructor, so a failed Init is only recorded and the
    // test body still runs.
    SysFontTest() { EXPECT_EQ(Init(), 0); }

    // No reduction to the surface format is needed here, since the background colour is exact in
    // all three.
    std::vector<uint32_t> Blank() { return std::vector<uint32_t>(size_t(kWidth) * kHeight, kBackground & 0xFFFFFFu); }
};

// Twelve points come to 16 pixels at 96 pixels per inch: 12 * 96 / 72 = 16. The negative height in
// the LogFont is the usual way to ask for an em height rather than a cell height, and the ascent
// of 15 plus the descent of 4 make the height of 19.
TEST_F(SysFontTest, TwelvePointsAreSixteenPixelsWhateverTheConstructor)
{
    SysFont shortForm("Arial", 12);
    SysFont longForm(&mApp, "Arial", 12, DEFAULT_CHARSET);
    for (SysFont* font : {&shortForm, &longForm}) {
        EXPECT_EQ(font->mHFont->PixelSize(), 16);
        EXPECT_EQ(font->mHFont->GetLogFont().height, -16);
        // DejaVu Sans at a 16-pixel em.
        EXPECT_EQ(font->GetAscent(), 15);
        EXPECT_EQ(font->GetHeight(), 19);
        EXPECT_EQ(font->GetDescent(), 4);
        EXPECT_EQ(font->GetLineSpacing(), font->GetHeight());
        EXPECT_EQ(font->GetAscentPadding(), 0);
        EXPECT_FALSE(font->mDrawShadow);
        EXPECT_FALSE(font->mSimulateBold);
    }
    EXPECT_EQ(longForm.mApp, &mApp);
    // The long form passes on the character set it is given, while the short form has no such
    // argument and settles on ANSI_CHARSET.
    EXPECT_EQ(longForm.mHFont->GetLogFont().charSet, DEFAULT_CHARSET);
    EXPECT_EQ(shortForm.mHFont->GetLogFont().charSet, ANSI_CHARSET);
    EXPECT_EQ(shortForm.mHFont->GetLogFont().weight, 400);
    EXPECT_EQ(SysFont("Arial", 12, true).mHFont->GetLogFont().weight, 700);
}

TEST_F(SysFontTest, TheFrameworksFacesResolveAndAMissingOneFallsBackToTheDefault)
{
    struct Case {
        const char* face;
        int points;
        bool mapped;
    } cases[] = {
        {"Arial Unicode MS", 10, true}, {"SansSerif", 10, true}, {"Tahoma", 8, true},
        {"No Such Face", 10, false},    {"", 12, false},
    };
    // All the names end up at the same family, so only the mapped flag tells a known name from a
    // fallback. Comparing with Arial at the same point size then shows that a fallback also
    // measures the same.
    for (const Case& c : cases) {
        SysFont font(c.face, c.points);
        SysFont reference("Arial", c.points);
        EXPECT_EQ(font.mHFont->Face().mapped, c.mapped) << c.face;
        EXPECT_EQ(font.mHFont->Face().family, "DejaVu Sans") << c.face;
        EXPECT_GT(font.GetHeight(), 0) << c.face;
        EXPECT_EQ(font.GetAscent(), reference.GetAscent()) << c.face;
        EXPECT_EQ(font.GetHeight(), reference.GetHeight()) << c.face;
        EXPECT_EQ(font.StringWidth(u"Fallback text"), reference.StringWidth(u"Fallback text")) << c.face;
    }
}

// The two families of methods differ on purpose: StringWidthW and CharWidthW give 0 here, yet
// CharWidthKernW gives the real width of its first character. The second character passed to the
// kerning forms does not change the result.
TEST_F(SysFontTest, PlainFormsMeasureTheTextAndTheWFormsKeepTheBaseBehaviour)
{
    SysFont font("Arial", 12);
    const int w = font.StringWidth(u"W");
    EXPECT_GT(w, 0);
    EXPECT_EQ(font.StringWidth(u""), 0);
    EXPECT_EQ(font.CharWidth(u'W'), w);
    EXPECT_EQ(font.CharWidthKern(u'W', u'A'), w);
    EXPECT_EQ(font.CharWidthKernW(u'W', u'A'), w);
    EXPECT_EQ(font.StringWidthW(u"Wide"), 0);
    EXPECT_EQ(font.CharWidthW(u'W'), 0);
    // An ampersand is a character; no pair is kerned.
    EXPECT_EQ(font.StringWidth(u"A&&V"), font.CharWidth(u'A') + 2 * font.CharWidth(u'&') + font.CharWidth(u'V'));
    // Lines: the widest one.
    EXPECT_EQ(font.StringWidth(u"ab\nWWW\r\nc"), font.StringWidth(u"WWW"));
}

// U+4E2D has the low byte 0x2D, which is the hyphen, so a width equal to the hyphen's would mean
// the character had been cut to eight bits. U+4E00 has a different low byte but the same width,
// which fits one shared missing glyph.
TEST_F(SysFontTest, SixteenBitCharactersAreMeasuredWhole)
{
    SysFont font("Arial Unicode MS", 12);
    EXPECT_EQ(font.CharWidth(u'\u00E9'), font.CharWidth(u'e'));
    // A character the face lacks measures as its missing glyph, not as the
    // character of its low byte.
    const int missing = font.CharWidth(u'\u4E2D');
    EXPECT_GT(missing, 0);
    EXPECT_EQ(font.CharWidth(u'\u4E00'), missing);
    EXPECT_NE(missing, font.CharWidth(u'\u002D'));
    EXPECT_EQ(font.StringWidth(u"\u4E2D\u4E2D"), 2 * missing);
}

// Width is checked twice, once as measured and once as drawn, because a bold weight that reached
// only the metrics or only the rendering would pass one of the two. The height must not change
// with the weight.
TEST_F(SysFontTest, BoldIsWiderThanRegular)
{
    SysFont regular("Arial", 12);
    SysFont bold("Arial", 12, true);
    EXPECT_GT(bold.StringWidth(u"Hello World"), regular.StringWidth(u"Hello World"));
    EXPECT_EQ(bold.GetHeight(), regular.GetHeight());

    auto a = MakeTarget(mDisplay.get());
    auto b = MakeTarget(mDisplay.get());
    DrawText(a.get(), regular, u"Hello World", 4, 30, Color(255, 255, 255));
    DrawText(b.get(), bold, u"Hello World", 4, 30, Color(255, 255, 255));
    const Box ra = DifferenceBox(PixelsOf(*a), Blank());
    const Box rb = DifferenceBox(PixelsOf(*b), Blank());
    EXPECT_GT(rb.right - rb.left, ra.right - ra.left);
}

// The three style arguments are switched on so that a copy falling back to defaults would show up
// in weight, italic or underline. The shadow and bold-simulation flags are the exception: they are
// set on the original and must come out false in the copy.
TEST_F(SysFontTest, ACopyIsTheSameFontWithTheFlagsCleared)
{
    SysFont font(&mApp, "Tahoma", 8, ANSI_CHARSET, true, true, true);
    font.mDrawShadow = true;
    font.mSimulateBold = true;
    std::unique_ptr<Font> copy(font.Duplicate());
    auto* sys = dynamic_cast<SysFont*>(copy.get());
    ASSERT_NE(sys, nullptr);
    // Each copy needs a font object of its own; the part of this test that deletes a copy relies
    // on that.
    EXPECT_NE(sys->mHFont.get(), font.mHFont.get());
    EXPECT_EQ(sys->mApp, &mApp);
    EXPECT_FALSE(sys->mDrawShadow);
    EXPECT_FALSE(sys->mSimulateBold);
    EXPECT_EQ(sys->GetAscent(), font.GetAscent());
    EXPECT_EQ(sys->GetHeight(), font.GetHeight());
    EXPECT_EQ(sys->StringWidth(u"Copy"), font.StringWidth(u"Copy"));
    const platform::LogFont& a = font.mHFont->GetLogFont();
    const platform::LogFont& b = sys->mHFont->GetLogFont();
    EXPECT_EQ(b.height, a.height);
    EXPECT_EQ(b.weight, a.weight);
    EXPECT_EQ(b.italic, a.italic);
    EXPECT_EQ(b.underline, a.underline);
    EXPECT_STREQ(b.faceName, a.faceName);
    // Deleting the original leaves the copy working.
    SysFont* second = new SysFont(*sys);
    // This frees the object that sys points to, so from here on only second and font may be used.
    copy.reset();
    EXPECT_EQ(second->StringWidth(u"Copy"), font.StringWidth(u"Copy"));
    delete second;
}

// ---- drawing, on every surface format ----

class SysFontDrawTest : public DisplayFixture, public ::testing::WithParamInterface<Depth> {
protected:
    // GetParam is a static member in GoogleTest and the parameter is set before the fixture is
    // built, so it can be read here although the WithParamInterface base is constructed after
    // DisplayFixture.
    SysFontDrawTest() : DisplayFixture(320, 240, ConfigOf(GetParam())) { EXPECT_EQ(Init(), 0); }

    std::vector<uint32_t> Blank() const
    {
        return std::vector<uint32_t>(size_t(kWidth) * kHeight, Quantised(kBackground, GetParam()));
    }
    // The read-back of a fully covered pixel of the colour.
    uint32_t Solid(const Color& c) const { return Quantised(c.ToInt() & 0xFFFFFFu, GetParam()); }

    // The pixels of text drawn on a fresh image at (x, y).
    std::vector<uint32_t> Drawn(Font& font, const std::u16string& text, int x, int y, const Color& color)
    {
        // A new image for each call keeps earlier text out of the result, so two returned pictures
        // differ only by the arguments.
        auto image = MakeTarget(mDisplay.get());
        DrawText(image.get(), font, text, x, y, color);
        return PixelsOf(*image);
    }
};

TEST_P(SysFontDrawTest, InkLiesInTheMeasuredBoxAndTheSurfaceBecomesTheMaster)
{
    SysFont font("Arial", 12);
    // The string holds an accented capital and several descenders, so the ink reaches towards both
    // the top and the bottom of the measured box.
    const std::u16string text = u"Quick jumpy \u00C9";
    auto image = MakeTarget(mDisplay.get());
    ASSERT_TRUE(image->GenerateSurface());
    const int x = 7, y = 30;
    DrawText(image.get(), font, text, x, y, Color(0xFF, 0xE0, 0x40));
    // These states are checked before PixelsOf, since reading back may bring a memory copy into
    // being again.
    EXPECT_EQ(image->mBits, nullptr); // the surface holds the text alone
    ASSERT_NE(image->mSurface, nullptr);
    EXPECT_FALSE(image->mSurface->IsLocked());

    const std::vector<uint32_t> pixels = PixelsOf(*image);
    const Box ink = DifferenceBox(pixels, Blank());
    ASSERT_FALSE(ink.Empty());
    // The baseline row is the last of the ascent rows. With y = 30, an ascent of 15 and a height
    // of 19, top is 16, the ascent fills rows 16 to 30, the descent fills rows 31 to 34, and row
    // 35 is the first outside.
    const int top = y - font.GetAscent() + 1;
    EXPECT_GE(ink.left, x);
    EXPECT_LT(ink.right, x + font.StringWidth(text));
    EXPECT_GE(ink.top, top);
    EXPECT_LT(ink.bottom, top + font.GetHeight());
    // Capitals stand on the baseline row y; 'Q', 'j', 'p' and 'y' go below.
    EXPECT_GT(ink.bottom, y);
    // At least one pixel must have the pure text colour; without this check, a text drawn in a
    // wrong colour would still pass the box tests.
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), Solid(Color(0xFF, 0xE0, 0x40))), 0);
}

TEST_P(SysFontDrawTest, TheTranslationMovesTheTextAndTheClipCutsIt)
{
    SysFont font("Arial", 12);
    const std::vector<uint32_t> plain = Drawn(font, u"Translate", 10, 20, Color(255, 255, 255));

    auto moved = MakeTarget(mDisplay.get());
    {
        // The inner block ends the life of the Graphics before the image is read.
        Graphics g(moved.get());
        g.SetFont(&font);
        g.SetColor(Color(255, 255, 255));
        g.TranslateF(5.7f, 9.2f); // truncated: 5 and 9
        g.DrawString(u"Translate", 10, 20);
    }
    const std::vector<uint32_t> shifted = PixelsOf(*moved);
    for (int yy = 0; yy < kHeight; ++yy)
        for (int xx = 0; xx < kWidth; ++xx) {
            // Pixel (5, 9) has to match pixel (0, 0) of the untranslated picture. The first 5
            // columns and 9 rows have no source pixel there, so they must be background.
            const bool fromPlain = xx >= 5 && yy >= 9;
            const uint32_t want = fromPlain ? plain[size_t((yy - 9) * kWidth + xx - 5)] : Blank()[0];
            ASSERT_EQ(shifted[size_t(yy * kWidth + xx)], want) << xx << "," << yy;
        }

    auto clipped = MakeTarget(mDisplay.get());
    {
        Graphics g(clipped.get());
        g.SetFont(&font);
        g.SetColor(Color(255, 255, 255));
        // The clip covers columns 30 to 49 and rows 0 to 24. It only hides pixels and does not
        // shift the text, so the expected value comes from the same index of the unclipped
        // picture.
        g.SetClipRect(30, 0, 20, 25);
        g.DrawString(u"Translate", 10, 20);
    }
    const std::vector<uint32_t> cut = PixelsOf(*clipped);
    for (int yy = 0; yy < kHeight; ++yy)
        for (int xx = 0; xx < kWidth; ++xx) {
            const bool inside = xx >= 30 && xx < 50 && yy < 25;
            ASSERT_EQ(cut[size_t(yy * kWidth + xx)], inside ? plain[size_t(yy * kWidth + xx)] : Blank()[0])
                << xx << "," << yy;
        }
}

TEST_P(SysFontDrawTest, AShadowDrawnFirstLiesAtItsOffsetInItsColour)
{
    SysFont font("Arial", 12);
    const Color text(255, 255, 255), shadow(0, 0, 0);
    const std::vector<uint32_t> face = Drawn(font, u"Shadow", 10, 20, text);
    auto image = MakeTarget(mDisplay.get());
    // The shadow has to be drawn before the text, because in the reverse order it would paint over
    // the letters.
    DrawText(image.get(), font, u"Shadow", 12, 22, shadow);
    DrawText(image.get(), font, u"Shadow", 10, 20, text);
    const std::vector<uint32_t> both = PixelsOf(*image);
    const std::vector<uint32_t> shadowOnly = Drawn(font, u"Shadow", 12, 22, shadow);
    const std::vector<uint32_t> shadowUnmoved = Drawn(font, u"Shadow", 10, 20, shadow);

    int shadowPixels = 0;
    for (int yy = 0; yy < kHeight; ++yy)
        for (int xx = 0; xx < kWidth; ++xx) {
            // Moving by (2, 2) is a step of 2 * 160 + 2 = 322 in the array: pixel (12, 22) has
            // index 3532, and its source (10, 20) has index 3210.
            const size_t i = size_t(yy * kWidth + xx);
            // The shadow is the same text moved by exactly (2, 2).
            const uint32_t moved = xx >= 2 && yy >= 2 ? shadowUnmoved[i - 2 * kWidth - 2] : Blank()[0];
            ASSERT_EQ(shadowOnly[i], moved) << xx << "," << yy;
            // Pixels where a partly covered edge of the face lies over the shadow are compared
            // with neither picture, since there the face blends with the shadow instead of the
            // background.
            if (face[i] == Blank()[0] && shadowOnly[i] != Blank()[0]) {
                // Where the face leaves the background, the shadow shows.
                ASSERT_EQ(both[i], shadowOnly[i]) << xx << "," << yy;
                if (shadowOnly[i] == Solid(shadow))
                    ++shadowPixels;
            }
            if (face[i] == Solid(text)) {
                ASSERT_EQ(both[i], Solid(text)) << xx << "," << yy; // the face covers it
            }
        }
    // Without a minimum count the loop could pass with no visible shadow at all.
    EXPECT_GT(shadowPixels, 10);
}

TEST_P(SysFontDrawTest, TheFlagsOfTheLoaderDoNotChangeWhatIsDrawn)
{
    // The text is drawn once, in the colour, whatever the shadow and
    // simulated-bold flags say.
    SysFont plain("Arial", 12);
    // Both fonts share face and size, so a difference in the drawn or measured result could only
    // come from the two flags.
    SysFont flagged("Arial", 12);
    flagged.mDrawShadow = true;
    flagged.mSimulateBold = true;
    EXPECT_EQ(Drawn(flagged, u"Flags", 10, 20, Color(200, 100, 50)), Drawn(plain, u"Flags", 10, 20, Color(200, 100, 50)));
    EXPECT_EQ(flagged.StringWidth(u"Flags"), plain.StringWidth(u"Flags"));
}

TEST_P(SysFontDrawTest, AlphaIsIgnoredAndEmptyTextDrawsNothing)
{
    SysFont font("Arial", 12);
    // The fourth argument is an alpha of 0. If it were honoured the text would vanish, so the next
    // check makes sure that the two equal pictures are not both blank.
    EXPECT_EQ(Drawn(font, u"Alpha", 10, 20, Color(255, 0, 0, 0)), Drawn(font, u"Alpha", 10, 20, Color(255, 0, 0)));
    EXPECT_NE(Drawn(font, u"Alpha", 10, 20, Color(255, 0, 0, 0)), Blank());
    EXPECT_EQ(Drawn(font, u"", 10, 20, Color(255, 0, 0)), Blank());
}

TEST_P(SysFontDrawTest, SixteenBitCharactersDrawTheirOwnGlyphsOrTheMissingOne)
{
    SysFont font("Arial Unicode MS", 12);
    const Color white(255, 255, 255);
    const std::vector<uint32_t> eAcute = Drawn(font, u"\u00E9", 10, 30, white);
    const std::vector<uint32_t> e = Drawn(font, u"e", 10, 30, white);
    // The accent reaches above the plain letter.
    EXPECT_LT(DifferenceBox(eAcute, Blank()).top, DifferenceBox(e, Blank()).top);

    const std::vector<uint32_t> zhong = Drawn(font, u"\u4E2D", 10, 30, white);
    EXPECT_NE(zhong, Blank());
    EXPECT_EQ(zhong, Drawn(font, u"\u4E00", 10, 30, white)); // both the missing glyph
    EXPECT_NE(zhong, Drawn(font, u"-", 10, 30, white));       // not the low byte
}

// GoogleTest allows only letters, digits and underscores in these generated names and wants them
// unique, which the three format names satisfy.
INSTANTIATE_TEST_SUITE_P(Formats, SysFontDrawTest,
                         ::testing::Values(Depth::X8R8G8B8, Depth::R5G6B5, Depth::X1R5G5B5),
                         [](const ::testing::TestParamInfo<Depth>& info) { return std::string(NameOf(info.param)); });

// ---- the three formats and the memory form against each other ----

TEST_F(SysFontTest, EveryFormatShowsTheSameTextAsThirtyTwoBitsWithinItsPrecision)
{
    const Color colour(0xF0, 0xC0, 0x40);
    // Each call replaces the display, so the font and the image are local to the lambda: they are
    // gone before the next call builds a display in another format. The pixels are returned as a
    // plain vector and outlast both.
    auto draw = [&](Depth depth) {
        Configure(ConfigOf(depth));
        MakeDisplay();
        EXPECT_EQ(Init(), 0);
        SysFont font("SansSerif", 10);
        auto image = MakeTarget(mDisplay.get());
        DrawText(image.get(), font, u"Wave \u00E9t\u00E9", 3, 20, colour);
        return PixelsOf(*image);
    };
    const std::vector<uint32_t> wide = draw(Depth::X8R8G8B8);
    for (Depth depth : {Depth::R5G6B5, Depth::X1R5G5B5}) {
        const std::vector<uint32_t> narrow = draw(depth);
        ASSERT_EQ(narrow.size(), wide.size());
        // Six bits of green leave steps of 256 / 64 = 4, five bits leave steps of 8. Red and blue
        // have five bits in both formats, hence the fixed 8 below.
        const int greenStep = depth == Depth::R5G6B5 ? 4 : 8;
        for (size_t i = 0; i < wide.size(); ++i) {
            const uint32_t want = Quantised(wide[i], depth);
            // Untouched and fully covered pixels involve no blending, so they must match exactly
            // and not just within a step.
            if (wide[i] == (kBackground & 0xFFFFFFu) || wide[i] == (colour.ToInt() & 0xFFFFFFu)) {
                ASSERT_EQ(narrow[i], want) << NameOf(depth) << " " << i;
                continue;
            }
            // Blended in the surface's precision: within one step.
            ASSERT_LE(std::abs(int(narrow[i] >> 16) - int(want >> 16)), 8) << NameOf(depth) << " " << i;
            // The shift binds tighter than the mask, so this picks out green. Red needs no mask,
            // because PixelsOf has already removed the alpha byte.
            ASSERT_LE(std::abs(int(narrow[i] >> 8 & 0xFF) - int(want >> 8 & 0xFF)), greenStep)
                << NameOf(depth) << " " << i;
            ASSERT_LE(std::abs(int(narrow[i] & 0xFF) - int(want & 0xFF)), 8) << NameOf(depth) << " " << i;
        }
    }
}

TEST_F(SysFontTest, AnImageHeldInMemoryGetsItsSurfaceAndTheText)
{
    SysFont font("Arial", 12);
    auto onSurface = MakeTarget(mDisplay.get());
    ASSERT_TRUE(onSurface->GenerateSurface());
    DrawText(onSurface.get(), font, u"Memory", 10, 20, Color(255, 255, 255));

    auto inMemory = MakeTarget(mDisplay.get());
    // The image must start without a surface, otherwise the test would not show that drawing
    // creates one.
    ASSERT_EQ(inMemory->mSurface, nullptr);
    DrawText(inMemory.get(), font, u"Memory", 10, 20, Color(255, 255, 255));
    EXPECT_NE(inMemory->mSurface, nullptr);
    EXPECT_EQ(inMemory->mBits, nullptr);
    const std::vector<uint32_t> pixels = PixelsOf(*inMemory);
    EXPECT_NE(pixels, Blank());
    EXPECT_EQ(pixels, PixelsOf(*onSurface));
}

TEST_F(SysFontTest, DestinationsWithoutASurfaceAreLeftAlone)
{
    SysFont font("Arial", 12);
    // A plain memory image: system-font text shows only on display images.
    auto memory = MakeReference(kWidth, kHeight);
    const std::vector<uint32_t> before = PixelsOf(*memory);
    DrawText(memory.get(), font, u"Nothing", 10, 20, Color(255, 255, 255));
    EXPECT_EQ(PixelsOf(*memory), before);

    // A display image with partly transparent pixels never gets a surface.
    auto translucent = std::make_unique<DDImage>(mDisplay.get());
    // An alpha of 0x80 in all pixels makes the image partly transparent, and the uniform value
    // lets one comparison per pixel prove that nothing was drawn.
    std::vector<uint32_t> bits(size_t(kWidth) * kHeight, 0x80FFFFFFu);
    translucent->SetBits(bits.data(), kWidth, kHeight);
    DrawText(translucent.get(), font, u"Nothing", 10, 20, Color(255, 0, 0));
    EXPECT_EQ(translucent->mSurface, nullptr);
    ASSERT_NE(translucent->mBits, nullptr);
    EXPECT_EQ(translucent->mBits[0], 0x80FFFFFFu);
    EXPECT_TRUE(std::all_of(translucent->mBits, translucent->mBits + kWidth * kHeight,
                            [](uint32_t p) { return p == 0x80FFFFFFu; }));

    // No destination at all.
    Graphics none;
    // There are no pixels to inspect here; the check is that the call returns without crashing.
    none.SetFont(&font);
    none.DrawString(u"Nothing", 10, 20);
}

TEST_F(SysFontTest, ALockedImageStaysLockedWithAFreshDescription)
{
    SysFont font("Arial", 12);
    auto image = MakeTarget(mDisplay.get());
    ASSERT_TRUE(image->LockSurface());
    // Clearing the pointer makes the later check meaningful: a non-null value afterwards can only
    // have been written while drawing.
    image->mLockedDesc.surface = nullptr; // stale on purpose
    DrawText(image.get(), font, u"Locked", 10, 20, Color(255, 255, 255));
    EXPECT_EQ(image->mLockCount, 1);
    EXPECT_TRUE(image->mSurface->IsLocked());
    EXPECT_NE(image->mLockedDesc.surface, nullptr);
    EXPECT_EQ(image->mLockedDesc.width, uint32_t(kWidth));
    // One unlock has to be enough, which shows that drawing kept the count at 1 and did not add a
    // lock of its own.
    ASSERT_TRUE(image->UnlockSurface());
    EXPECT_FALSE(image->mSurface->IsLocked());
    EXPECT_NE(PixelsOf(*image), Blank());
}

TEST_F(SysFontTest, ASurfaceThatRefusesItsContextDrawsNothingAndKeepsTheMemoryCopy)
{
    SysFont font("Arial", 12);
    auto image = MakeTarget(mDisplay.get());
    ASSERT_TRUE(image->GenerateSurface());
    ASSERT_NE(image->mBits, nullptr);
    platform::DirectDrawConfig config;
    // The refusal is set up after GenerateSurface, so it meets the drawing and not the creation of
    // the surface. The memory copy may be dropped only once text is on the surface, so here it has
    // to survive.
    config.lockFailures = 1;
    Configure(config);
    DrawText(image.get(), font, u"Refused", 10, 20, Color(255, 255, 255));
    EXPECT_NE(image->mBits, nullptr);
    EXPECT_EQ(PixelsOf(*image), Blank());
    EXPECT_EQ(image->mLockCount, 0);
}

TEST_F(SysFontTest, ALockedImageWhoseSurfaceCannotBeLockedAgainIsLeftUnlockedNotHung)
{
    SysFont font("Arial", 12);
    auto image = MakeTarget(mDisplay.get());
    // The lock is taken while locking still works; the failures configured next then hit the
    // attempt to restore it after drawing.
    ASSERT_TRUE(image->LockSurface());
    platform::DirectDrawConfig config;
    config.lockFailures = -1; // every lock from now on
    Configure(config);
    DrawText(image.get(), font, u"Stuck", 10, 20, Color(255, 255, 255));
    // Not locked, and not pretending to be.
    EXPECT_FALSE(image->mSurface->IsLocked());
    // Count, description and surface have to agree on being unlocked. A count left at 1 would
    // claim a lock that does not exist.
    EXPECT_EQ(image->mLockCount, 0);
    EXPECT_EQ(image->mLockedDesc.surface, nullptr);
    EXPECT_FALSE(image->UnlockSurface());

    // With the default configuration back, a lock must succeed again, so the failed one has left
    // no lasting damage in the image.
    Configure(platform::DirectDrawConfig{});
    ASSERT_TRUE(image->LockSurface());
    EXPECT_NE(image->mLockedDesc.surface, nullptr);
    EXPECT_TRUE(image->UnlockSurface());
}

} // namespace
