// The system-font stand-in: face names mapped to installed families, styles
// taken from files or synthesised, metrics, measuring, and text drawn into
// locked surfaces of both depths.
#include "platform/fonts/SystemFont.h"

#include "tests/platform/display/DirectDrawTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <filesystem>

using namespace platform;
using namespace ddtest;

namespace {

// Negates the em size because a negative height asks for an em height and a positive one for a
// cell height; 16 is passed on as -16.
std::unique_ptr<TextFont> MakeFont(const std::string& face, int emPixels, bool bold = false, bool italic = false,
                                   bool underline = false)
{
    return CreateTextFont(-emPixels, 0, 0, 0, bold ? gdi::kWeightBold : gdi::kWeightNormal, italic, underline,
                          false, gdi::kAnsiCharset, gdi::kOutTtPrecis, gdi::kClipDefaultPrecis,
                          gdi::kAntialiasedQuality, 0, face);
}

// Selects the font into a fresh measuring context, which ends with the call. The context is given
// a plain pointer, so the caller keeps ownership of the font.
TextMetrics MetricsOf(TextFont& font)
{
    auto dc = GetWindowDC();
    dc->SelectFont(&font);
    TextMetrics metrics;
    EXPECT_TRUE(dc->GetTextMetrics(metrics));
    return metrics;
}

// Measures instead of drawing: kDtCalcRect makes DrawTextEx write the text's extent into a
// rectangle that starts at the origin, so right is the width and bottom the height of all lines.
// kDtNoPrefix makes an ampersand count as an ordinary character. Pass out to get the height as
// well.
int WidthOf(TextFont& font, const std::u16string& text, DDRect* out = nullptr)
{
    auto dc = GetWindowDC();
    dc->SelectFont(&font);
    DDRect rect{0, 0, 0, 0};
    dc->DrawTextEx(text.data(), int(text.size()), rect, gdi::kDtCalcRect | gdi::kDtNoPrefix);
    if (out != nullptr)
        *out = rect;
    return rect.right;
}

// A folder holding links to some of the installed DejaVu files only.
class FontFolder {
public:
    // The links keep the installed file names, so a test decides which styles a lookup can find
    // simply by listing files.
    explicit FontFolder(std::initializer_list<const char*> files)
    {
        for (const char* file : files) {
            const std::string installed = FindFontFile(file);
            EXPECT_FALSE(installed.empty()) << file << " is not installed (fonts-dejavu-core)";
            std::filesystem::create_symlink(installed, mDir / file);
        }
    }
    // Returned as a list because ChooseFace and TextFont take several folders to search.
    std::vector<std::string> Folders() const { return {mDir.Path()}; }

private:
    testsupport::TempDir mDir;
};

// ---- arithmetic and face choice ----

TEST(MulDiv, RoundsHalfAwayFromZeroAndReportsWhatCannotBeComputed)
{
    // 10 * 96 / 72 is 13.33 and gives 13, 8 * 96 / 72 is 10.67 and gives 11, and the exact halves
    // 1.5 and -10.5 go to 2 and -11. A zero divisor or a result beyond 32 bits gives -1. The last
    // case has a product too large for 32 bits but a quotient that fits, so the product must be
    // formed in a wider type.
    struct Case {
        int32_t a, b, c, want;
    } cases[] = {
        {12, 96, 72, 16}, {10, 96, 72, 13}, {8, 96, 72, 11}, {1, 3, 2, 2},        {-1, 3, 2, -2},
        {7, -3, 2, -11},  {-7, -3, 2, 11},  {5, 1, 0, -1},   {INT32_MAX, 4, 1, -1}, {INT32_MAX, 4, 8, INT32_MAX / 2 + 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << " * " << c.b << " / " << c.c;
}

TEST(FaceChoice, TheFrameworksFacesAndTheCommonOnesMapToInstalledFamilies)
{
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {
        {"Arial Unicode MS", "DejaVu Sans"}, {"SansSerif", "DejaVu Sans"},      {"Tahoma", "DejaVu Sans"},
        {"arial", "DejaVu Sans"},            {"Courier New", "DejaVu Sans Mono"}, {"Times New Roman", "DejaVu Serif"},
    };
    for (const Case& c : cases) {
        // Without a folder list the installed fonts are searched. The lower-case "arial" entry
        // shows that the letter case of a face name does not matter.
        const FaceChoice choice = ChooseFace(c.face, false, false);
        EXPECT_TRUE(choice.mapped) << c.face;
        EXPECT_EQ(choice.family, c.family) << c.face;
        EXPECT_FALSE(choice.file.empty()) << c.face;
        EXPECT_FALSE(choice.emboldened || choice.slanted) << c.face;
    }
}

TEST(FaceChoice, AnUnknownFaceFallsBackToTheDefaultFamily)
{
    for (const char* face : {"No Such Face", "", "Wingdings"}) {
        const FaceChoice choice = ChooseFace(face, false, false);
        // The mapped flag is how a caller tells a fallback from a real match, since the family and
        // file are filled in either way.
        EXPECT_FALSE(choice.mapped) << face;
        EXPECT_EQ(choice.family, "DejaVu Sans") << face;
        EXPECT_EQ(choice.file, FindDejaVuSans()) << face;
    }
}

TEST(FaceChoice, StylesComeFromTheFamilysFilesWhenInstalled)
{
    FontFolder folder({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"});
    struct Case {
        bool bold, italic;
        const char* file;
    } cases[] = {
        {false, false, "/DejaVuSans.ttf"},
        {true, false, "/DejaVuSans-Bold.ttf"},
        {false, true, "/DejaVuSans-Oblique.ttf"},
        {true, true, "/DejaVuSans-BoldOblique.ttf"},
    };
    for (const Case& c : cases) {
        const FaceChoice choice = ChooseFace("Arial", c.bold, c.italic, folder.Folders());
        // The folder holds all four styles, so each request must find its own file and neither
        // synthesis flag may be set.
        EXPECT_EQ(choice.file, folder.Folders()[0] + c.file);
        EXPECT_FALSE(choice.emboldened || choice.slanted) << c.file;
    }
}

TEST(FaceChoice, MissingStyleFilesAreSynthesisedAndAMissingFamilyFallsBack)
{
    // What fonts-dejavu-core ships for the sans family: no oblique files.
    FontFolder folder({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"});
    const std::string dir = folder.Folders()[0];

    // With no oblique file the upright one is chosen, and the slanted flag asks for the lean to be
    // added when drawing.
    FaceChoice italic = ChooseFace("Tahoma", false, true, folder.Folders());
    EXPECT_EQ(italic.file, dir + "/DejaVuSans.ttf");
    EXPECT_TRUE(italic.slanted);
    EXPECT_FALSE(italic.emboldened);

    // An installed bold file supplies the weight, so just the slant is synthesised; setting
    // emboldened too would thicken the strokes twice.
    FaceChoice boldItalic = ChooseFace("Tahoma", true, true, folder.Folders());
    EXPECT_EQ(boldItalic.file, dir + "/DejaVuSans-Bold.ttf");
    EXPECT_TRUE(boldItalic.slanted);
    EXPECT_FALSE(boldItalic.emboldened);

    // The mono family is not in the folder at all: the default family, with
    // its bold file.
    FaceChoice mono = ChooseFace("Courier New", true, false, folder.Folders());
    // Courier New has a mapping, yet mapped is false here because the family it leads to cannot be
    // found in the folder.
    EXPECT_FALSE(mono.mapped);
    EXPECT_EQ(mono.family, "DejaVu Sans");
    EXPECT_EQ(mono.file, dir + "/DejaVuSans-Bold.ttf");

    FontFolder regularOnly({"DejaVuSans.ttf"});
    FaceChoice bold = ChooseFace("Arial", true, false, regularOnly.Folders());
    EXPECT_EQ(bold.file, regularOnly.Folders()[0] + "/DejaVuSans.ttf");
    EXPECT_TRUE(bold.emboldened);
}

TEST(FaceChoice, WithNoFamilyInstalledAFontStillMakesAndMeasuresNothing)
{
    testsupport::TempDir empty;
    // The folder is empty, so there is no file even for the default family. The font must still
    // construct, and measuring must succeed with zeros; MetricsOf itself checks that
    // GetTextMetrics returns true.
    LogFont logFont;
    logFont.height = -16;
    TextFont font(logFont, {empty.Path()});
    EXPECT_EQ(font.Face().file, "");
    EXPECT_EQ(WidthOf(font, u"Hello"), 0);
    EXPECT_EQ(MetricsOf(font).height, 0);
}

// ---- sizes and metrics ----

TEST(TextFontMetrics, TwelvePointsAtNinetySixDotsAreASixteenPixelEm)
{
    // 12 * 96 / 72 is exactly 16, so no rounding enters the pixel size.
    auto font = MakeFont("Arial", MulDiv(12, 96, 72));
    EXPECT_EQ(font->PixelSize(), 16);
    const TextMetrics m = MetricsOf(*font);
    EXPECT_EQ(m.height, m.ascent + m.descent);
    // DejaVu Sans: ascender 0.928 em, descender 0.236 em, each rounded up.
    EXPECT_EQ(m.ascent, 15);
    // 0.928 * 16 is 14.85 and goes to 15, and 0.236 * 16 is 3.78 and goes to 4, which makes a cell
    // of 19 pixels.
    EXPECT_EQ(m.descent, 4);
}

TEST(TextFontMetrics, APositiveHeightIsTheCellHeight)
{
    // A cell is about 1.164 em high, so a cell of 19 belongs to an em near 16. Ascent and descent
    // are whole pixels, so not every cell height can be met exactly, hence the tolerance of one.
    for (int cell : {12, 19, 30, 50}) {
        auto font = CreateTextFont(cell, 0, 0, 0, gdi::kWeightNormal, false, false, false, 0, 0, 0, 0, 0, "Arial");
        EXPECT_NEAR(MetricsOf(*font).height, cell, 1) << cell;
    }
}

TEST(TextFontMetrics, HugeSizesAreClampedAndTheDescriptionIsKept)
{
    auto font = MakeFont("A face name that is longer than thirty-one characters", 1000000);
    EXPECT_EQ(font->PixelSize(), 1024);
    // The kept name is cut to its first 31 characters, which here ends right after "than".
    EXPECT_EQ(std::string(font->GetLogFont().faceName), "A face name that is longer than");
    // The clamp acts on the pixel size alone. The description keeps the requested height with its
    // sign, so a font rebuilt from it goes through the same clamp.
    EXPECT_EQ(font->GetLogFont().height, -1000000);
    // A copy made from the description is the same font.
    TextFont copy(font->GetLogFont());
    EXPECT_EQ(copy.PixelSize(), 1024);
    EXPECT_EQ(MetricsOf(copy).ascent, MetricsOf(*font).ascent);
}

TEST(TextFontMetrics, TheMeasuringContextReportsALogicalNinetySixDotsPerInch)
{
    // This is the 96 in the point conversion MulDiv(points, 96, 72) used above.
    EXPECT_EQ(GetWindowDC()->GetDeviceCaps(gdi::kLogPixelsY), 96);
}

// ---- measuring ----

TEST(TextMeasure, AWidthIsTheSumOfAdvancesWithoutKerningOrPrefixes)
{
    auto font = MakeFont("Arial", 16);
    const int a = WidthOf(*font, u"A");
    const int v = WidthOf(*font, u"V");
    const int amp = WidthOf(*font, u"&");
    EXPECT_GT(a, 0);
    EXPECT_EQ(WidthOf(*font, u"AV"), a + v); // DejaVu kerns this pair; the system's text does not
    // Both ampersands count because WidthOf passes kDtNoPrefix; with prefix handling a doubled
    // ampersand would stand for a single one.
    EXPECT_EQ(WidthOf(*font, u"&&A"), 2 * amp + a);
    EXPECT_EQ(WidthOf(*font, u""), 0);
}

TEST(TextMeasure, LinesBreakAtCrAndLfAndTheWidestCounts)
{
    auto font = MakeFont("Arial", 16);
    const int height = MetricsOf(*font).height;
    DDRect rect;
    const int wide = WidthOf(*font, u"WWWW");
    // CR followed by LF is one break, so this text has three lines; counting the two separately
    // would give four. The width is that of the longest line, not the sum.
    EXPECT_EQ(WidthOf(*font, u"ab\nWWWW\r\ncd", &rect), wide);
    EXPECT_EQ(rect.bottom, 3 * height);
    // A lone CR breaks the line too, giving two lines.
    EXPECT_EQ(WidthOf(*font, u"WWWW\rab", &rect), wide);
    EXPECT_EQ(rect.bottom, 2 * height);
}

TEST(TextMeasure, SixteenBitUnitsTheFaceLacksMeasureAsItsMissingGlyph)
{
    auto font = MakeFont("Arial", 16);
    // U+FFFF is not a character, so its width serves as the reference for the missing glyph.
    const int missing = WidthOf(*font, u"\uFFFF");
    EXPECT_GT(missing, 0);
    EXPECT_EQ(WidthOf(*font, u"\u4E2D"), missing);
    EXPECT_EQ(WidthOf(*font, u"\u4E00\u4E2D"), 2 * missing);
    // Not the low byte of the unit (0x2D, a hyphen).
    EXPECT_NE(WidthOf(*font, u"\u4E2D"), WidthOf(*font, u"-"));
    // A Latin-1 letter the face has is its own glyph.
    EXPECT_EQ(WidthOf(*font, u"\u00E9"), WidthOf(*font, u"e"));
}

// ---- drawing into surfaces ----

class TextOutTest : public DisplayFixture {
protected:
    // Draws the text at (x, y) into a fresh surface of the format filled
    // with the background value; returns the pixels as stored.
    std::vector<uint32_t> Draw(FrameFormat format, TextFont& font, const std::u16string& text, int x, int y,
                               uint32_t colorRef, uint32_t background = 0, const DDRect* clip = nullptr)
    {
        SurfacePtr s = Make(kWidth, kHeight, format);
        // The background is stored as given, without conversion, so a caller using a 16-bit format
        // has to pack the value for that format first.
        FillPixels(*s, [&](int, int) { return background; });
        std::unique_ptr<TextDC> dc;
        // The surface stays locked for as long as this context exists.
        EXPECT_EQ(GetSurfaceDC(s.get(), dc), DD_OK);
        EXPECT_TRUE(s->IsLocked());
        dc->SelectFont(&font);
        // Transparent mode leaves the pixels between the strokes at the fill value, which is what
        // lets InkOf tell ink from background.
        dc->SetBkMode(gdi::kTransparent);
        // The clip has to be set before TextOut for it to affect the drawing.
        if (clip != nullptr)
            dc->IntersectClipRect(clip->left, clip->top, clip->right, clip->bottom);
        dc->SetTextColor(colorRef);
        EXPECT_TRUE(dc->TextOut(x, y, text.data(), int(text.size())));
        // Destroying the context unlocks the surface, so this comes before the pixels are read
        // back.
        dc.reset();
        EXPECT_FALSE(s->IsLocked());
        std::vector<uint32_t> pixels;
        // Pixels are gathered row by row, so the one at (x, y) ends up at index y * kWidth + x,
        // the layout InkOf and the tests rely on.
        for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px)
                pixels.push_back(s->PixelAt(px, py));
        return pixels;
    }

    static constexpr int kWidth = 120;
    static constexpr int kHeight = 40;
};

// The bounding box of the pixels that differ from the background.
struct Box {
    // The limits start inside out so that the first ink pixel replaces all four. If there is none,
    // right stays below left and Empty() is true. Right and bottom are the last inked column and
    // row, not one past them.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    bool Empty() const { return right < left; }
};

// Turns each index back into a position: with a width of 120, index 605 is column 5 of row 5. The
// width must be the one the pixels were gathered with.
Box InkOf(const std::vector<uint32_t>& pixels, int width, uint32_t background)
{
    Box box;
    for (int i = 0; i < int(pixels.size()); ++i)
        if (pixels[size_t(i)] != background) {
            const int x = i % width, y = i / width;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

TEST_F(TextOutTest, InkStaysInTheCellAndFullCoverageIsTheTextColour)
{
    auto font = MakeFont("Arial", 16);
    const TextMetrics m = MetricsOf(*font);
    const std::u16string text = u"Hgjy\u00C9";
    const int width = WidthOf(*font, text);
    const std::vector<uint32_t> pixels = Draw(FrameFormat::X8R8G8B8, *font, text, 10, 5, 0x00336699u);
    const Box ink = InkOf(pixels, kWidth, 0);
    // Fatal, because the limits of an empty box are the extreme starting values and the
    // comparisons below would mean nothing.
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.left, 10);
    // Ink.right is an inked column, so it must be strictly less than the start plus the measured
    // width.
    EXPECT_LT(ink.right, 10 + width);
    EXPECT_GE(ink.top, 5);
    EXPECT_LT(ink.bottom, 5 + m.height);
    // The descenders reach below the baseline, the accent above the capitals.
    EXPECT_GE(ink.bottom, 5 + m.ascent);
    // COLORREF 0x00BBGGRR becomes R 0x99, G 0x66, B 0x33.
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), 0x996633u), 0);
    // The background is 0, so a blended channel can lie anywhere from 0 up to the text colour's
    // value.
    for (uint32_t p : pixels) {
        // Partial coverage lies between background and colour in every channel.
        ASSERT_LE(p >> 16 & 0xFF, 0x99u);
        ASSERT_LE(p >> 8 & 0xFF, 0x66u);
        ASSERT_LE(p & 0xFF, 0x33u);
    }
}

TEST_F(TextOutTest, SixteenBitSurfacesBlendThroughTheirMasksAndAgreeWithThirtyTwoBits)
{
    auto font = MakeFont("Arial", 16);
    const uint32_t colorRef = 0x0040C0F0u; // R F0, G C0, B 40
    const uint32_t background32 = 0x00204060u;
    // The 32-bit drawing is the reference for both narrow formats. Its background is in RGB order,
    // unlike colorRef, and is neither black nor close to the text colour, so blending must raise
    // red and green but lower blue.
    const std::vector<uint32_t> wide = Draw(FrameFormat::X8R8G8B8, *font, u"Wave", 3, 3, colorRef, background32);
    struct Format {
        FrameFormat format;
        int redBits, greenBits, redShift, greenShift;
    } formats[] = {
        {FrameFormat::R5G6B5, 5, 6, 11, 5},
        {FrameFormat::X1R5G5B5, 5, 5, 10, 5},
    };
    for (const Format& f : formats) {
        // Keeps the top bits of each channel and moves them into place. For 5-6-5 the text colour
        // 0xF0C040 gives red 30, green 48 and blue 8, packed as 0xF608; for 5-5-5 green becomes 24
        // and the result is 0x7B08.
        auto pack = [&](uint32_t rgb) {
            return (rgb >> 16 & 0xFF) >> (8 - f.redBits) << f.redShift |
                   (rgb >> 8 & 0xFF) >> (8 - f.greenBits) << f.greenShift | (rgb & 0xFF) >> 3;
        };
        const std::vector<uint32_t> narrow =
            Draw(f.format, *font, u"Wave", 3, 3, colorRef, pack(background32));
        // Packing an already blended 32-bit pixel drops bits after the blend, while the narrow
        // surface starts from a background that has lost them already, so the two can round
        // differently.
        for (size_t i = 0; i < wide.size(); ++i) {
            const uint32_t want = pack(wide[i]);
            if (wide[i] == background32 || wide[i] == 0xF0C040u) {
                // Untouched and fully covered pixels are exact.
                ASSERT_EQ(narrow[i], want) << i;
                continue;
            }
            // Partly covered ones differ by at most one step of a channel.
            const uint32_t masks[3] = {((1u << f.redBits) - 1) << f.redShift,
                                       ((1u << f.greenBits) - 1) << f.greenShift, 0x1Fu};
            for (uint32_t mask : masks) {
                // The lowest set bit of the mask is the channel's shift, 5 for the green mask
                // 0x7E0. Shifting by it makes the difference count in steps of that channel.
                const int shift = std::countr_zero(mask);
                const int got = int((narrow[i] & mask) >> shift), expected = int((want & mask) >> shift);
                ASSERT_LE(std::abs(got - expected), 1) << i;
            }
        }
    }
}

TEST_F(TextOutTest, NothingIsDrawnOutsideTheClip)
{
    auto font = MakeFont("Arial", 16);
    const DDRect clip{20, 8, 40, 14};
    // Both drawings differ in the clip alone. Inside it the pixels must match the unclipped ones
    // exactly, so clipping may cut glyphs but not move or reshape them.
    const std::vector<uint32_t> clipped =
        Draw(FrameFormat::X8R8G8B8, *font, u"MMMMMMMM", 2, 2, 0xFFFFFFu, 0, &clip);
    const std::vector<uint32_t> whole = Draw(FrameFormat::X8R8G8B8, *font, u"MMMMMMMM", 2, 2, 0xFFFFFFu);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Left and top belong to the clip, right and bottom do not: columns 20 to 39 and rows
            // 8 to 13 may hold ink.
            const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            const uint32_t want = inside ? whole[size_t(y * kWidth + x)] : 0u;
            ASSERT_EQ(clipped[size_t(y * kWidth + x)], want) << x << "," << y;
        }
    // A clip cut down to nothing draws nothing at all.
    const DDRect none{30, 10, 30, 20};
    // Left equals right, so the clip has no columns although it is ten rows high.
    const std::vector<uint32_t> empty = Draw(FrameFormat::X8R8G8B8, *font, u"MMMM", 2, 2, 0xFFFFFFu, 0, &none);
    EXPECT_TRUE(InkOf(empty, kWidth, 0).Empty());
}

TEST_F(TextOutTest, TextFarOutsideTheSurfaceIsSafe)
{
    auto font = MakeFont("Arial", 16);
    // Starting at INT_MAX - 10, the advances of 200 letters run past the largest int, so a pen
    // position kept in 32 bits would overflow. Draw also expects TextOut to return true, so text
    // that lands off the surface counts as success.
    for (auto [x, y] : {std::pair{-1000000, 5}, {5, -1000000}, {INT_MAX - 10, 5}, {INT_MIN + 10, INT_MIN + 10}}) {
        const std::vector<uint32_t> pixels =
            Draw(FrameFormat::X8R8G8B8, *font, std::u16string(200, u'W'), x, y, 0xFFFFFFu);
        EXPECT_TRUE(InkOf(pixels, kWidth, 0).Empty()) << x << "," << y;
    }
}

TEST_F(TextOutTest, UnderlineRunsUnderTheWholeTextBelowTheBaseline)
{
    auto plain = MakeFont("Arial", 16);
    auto underlined = MakeFont("Arial", 16, false, false, true);
    const TextMetrics m = MetricsOf(*underlined);
    // The space leaves a gap in the glyphs that the underline has to bridge.
    const int width = WidthOf(*underlined, u"a b");
    const std::vector<uint32_t> a = Draw(FrameFormat::X8R8G8B8, *plain, u"a b", 4, 4, 0xFFFFFFu);
    const std::vector<uint32_t> b = Draw(FrameFormat::X8R8G8B8, *underlined, u"a b", 4, 4, 0xFFFFFFu);
    int rows = 0;
    // Searches the rows from the baseline to the bottom of the cell. Neither letter has a
    // descender, so a row that is solid over the whole width can come from nothing but the
    // underline.
    for (int y = 4 + m.ascent; y < 4 + m.height; ++y) {
        bool full = true;
        for (int x = 4; x < 4 + width; ++x)
            full = full && b[size_t(y * kWidth + x)] == 0xFFFFFFu;
        if (full) {
            ++rows;
            // The line must start and end with the measured text: the pixel before the start and
            // the first one past the width stay background.
            EXPECT_EQ(b[size_t(y * kWidth + 3)], 0u);
            EXPECT_EQ(b[size_t(y * kWidth + 4 + width)], 0u);
        }
    }
    // The thickness and exact row are left open; one solid row is enough.
    EXPECT_GE(rows, 1);
    // Above the baseline the two are the same.
    for (int i = 0; i < (4 + m.ascent) * kWidth; ++i)
        ASSERT_EQ(a[size_t(i)], b[size_t(i)]) << i;
}

TEST_F(TextOutTest, SynthesisedBoldIsWiderAndSynthesisedItalicLeansRight)
{
    // With the regular file alone, bold and italic both have to be synthesised, whatever else is
    // installed.
    FontFolder regularOnly({"DejaVuSans.ttf"});
    LogFont logFont;
    logFont.height = -16;
    TextFont regular(logFont, regularOnly.Folders());
    logFont.weight = gdi::kWeightBold;
    TextFont bold(logFont, regularOnly.Folders());
    // The description is reused, so the weight goes back to normal before italic is set; otherwise
    // the third font would be emboldened as well.
    logFont.weight = gdi::kWeightNormal;
    logFont.italic = 1;
    TextFont italic(logFont, regularOnly.Folders());
    ASSERT_TRUE(bold.Face().emboldened);
    ASSERT_TRUE(italic.Face().slanted);

    // Emboldening adds one pixel to the advance of each character, so layouts must be measured
    // with the bold font itself.
    for (char16_t c : {u'l', u'm', u'A', u'i'})
        EXPECT_EQ(WidthOf(bold, std::u16string(1, c)), WidthOf(regular, std::u16string(1, c)) + 1) << char(c);
    // Slanting shifts rows sideways but leaves the advances alone.
    EXPECT_EQ(WidthOf(italic, u"Hello"), WidthOf(regular, u"Hello"));

    // A vertical stroke: the slanted one's top row starts right of its
    // bottom row; the upright one's does not.
    auto lean = [&](TextFont& font) {
        const std::vector<uint32_t> pixels = Draw(FrameFormat::X8R8G8B8, font, u"l", 20, 4, 0xFFFFFFu);
        const Box ink = InkOf(pixels, kWidth, 0);
        // Finds the leftmost inked column of a row, or -1 for a blank one. The rows asked for are
        // the edges of the ink box, so both hold ink.
        auto firstInk = [&](int y) {
            for (int x = 0; x < kWidth; ++x)
                if (pixels[size_t(y * kWidth + x)] != 0)
                    return x;
            return -1;
        };
        // A positive result means the top lies further right than the bottom, as in a stroke that
        // leans right.
        return firstInk(ink.top) - firstInk(ink.bottom);
    };
    EXPECT_EQ(lean(regular), 0);
    EXPECT_GE(lean(italic), 2);
}

TEST_F(TextOutTest, ASurfaceLendsItsContextOnlyWhenItCanBeLocked)
{
    auto font = MakeFont("Arial", 16);
    SurfacePtr s = Make(8, 8, FrameFormat::X8R8G8B8);
    std::unique_ptr<TextDC> dc;
    EXPECT_EQ(GetSurfaceDC(nullptr, dc), DDERR_INVALIDPARAMS);

    DDSurfaceDesc desc;
    ASSERT_EQ(s->Lock(&desc, ddlock::kWait), DD_OK);
    // A lock held elsewhere is reported at once as busy, and the output pointer stays null.
    EXPECT_EQ(GetSurfaceDC(s.get(), dc), DDERR_SURFACEBUSY);
    EXPECT_EQ(dc, nullptr);
    ASSERT_EQ(s->Unlock(), DD_OK);

    {
        DirectDrawConfig config;
        // Makes the next lock attempt fail. The enclosing block limits the setting to this one
        // check, so the same surface can be locked again below.
        config.lockFailures = 1;
        ScopedDirectDrawConfig scoped(config);
        EXPECT_EQ(GetSurfaceDC(s.get(), dc), DDERR_CANTLOCKSURFACE);
    }
    // While a context is out the surface is locked; it holds a reference.
    const uint32_t refs = s->RefCount();
    ASSERT_EQ(GetSurfaceDC(s.get(), dc), DD_OK);
    EXPECT_TRUE(s->IsLocked());
    // The extra reference keeps the surface alive while the context is in use, and destroying the
    // context gives back both the lock and the reference.
    EXPECT_EQ(s->RefCount(), refs + 1);
    dc.reset();
    EXPECT_FALSE(s->IsLocked());
    EXPECT_EQ(s->RefCount(), refs);

    // The measuring context has no pixels to draw into.
    auto window = GetWindowDC();
    window->SelectFont(font.get());
    // Drawing is refused even with a font selected, so a context from GetWindowDC is good for
    // measuring alone.
    EXPECT_FALSE(window->TextOut(0, 0, u"A", 1));
}

} // namespace
