// Loading image fonts from descriptors: layers, character maps, kerning,
// tags, the image cache, copies of layers and of fonts.
#include "tests/graphics/fonts/ImageFontTestUtil.h"

#include "graphics/fonts/FontData.h"
#include "graphics/fonts/ImageFont.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using fonttest::DataFont;
using fonttest::FontFolder;
using fonttest::kBlockFontHead;
using fonttest::RecordingApp;
using Korvo::CharData;
using Korvo::FontLayer;
using Korvo::ImageFont;

namespace {

// Loads image fonts from descriptor files and checks the resulting layers, character data,
// character map, defines and image cache. The fixture's Load puts a test's commands after
// kBlockFontHead, writes them to font.txt and builds an ImageFont, which reads the file in its
// constructor; Layer then finds a layer in the loaded data by its upper-case name. Descriptors
// with characters above 255 go through Utf16Le instead. Load returns the font even when a command
// failed, so a test checks mInitialized or mPopups itself. Further tests follow widths, tags,
// scaling and copies through the font's own calls.
FontLayer* Layer(ImageFont& font, const std::u16string& name)
{
    // Using find leaves the map unchanged for an unknown name, where operator[] would add a null
    // layer.
    auto it = font.mFontData->mFontLayerMap.find(name);
    return it == font.mFontData->mFontLayerMap.end() ? nullptr : it->second;
}

// A 16-bit descriptor: little-endian units after the FF FE mark.
std::string Utf16Le(const std::u16string& text)
{
    // The low byte goes first: 'A' becomes 41 00 and U+4E00 becomes 00 4E. The zero bytes are why
    // the result must be handled with its length and not as a C string.
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

class ImageFontLoad : public ::testing::Test {
protected:
    std::unique_ptr<ImageFont> Load(const std::string& body)
    {
        // Each call writes the same font.txt, so a second Load in one test replaces the descriptor
        // of the first.
        const std::string path = mFolder.Write("font.txt", std::string(kBlockFontHead) + body);
        return std::make_unique<ImageFont>(&mApp, path);
    }

    FontFolder mFolder;
    RecordingApp mApp;
};

TEST(ImageFontShipped, DejaVuSans12LoadsWithLayersKerningAndTags)
{
    RecordingApp app;
    ImageFont font(&app, DataFont("DejaVuSans12"));
    ASSERT_TRUE(font.mFontData->mInitialized);
    EXPECT_TRUE(app.mPopups.empty());
    EXPECT_EQ(font.GetPointSize(), 12);
    EXPECT_EQ(font.GetDefaultPointSize(), 12);
    ASSERT_EQ(font.mFontData->mFontLayerList.size(), 2u);

    FontLayer* main = Layer(font, u"MAIN");
    FontLayer* shadow = Layer(font, u"SHADOW");
    ASSERT_NE(main, nullptr);
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(main->mImage, nullptr);
    EXPECT_EQ(main->mImage, shadow->mImage); // the copy shares the picture
    EXPECT_EQ(font.mFontData->mImageMap.size(), 1u);
    EXPECT_EQ(main->mAscent, 12);
    EXPECT_EQ(main->mLineSpacingOffset, -1);
    EXPECT_EQ(shadow->mRequiredTags, std::vector<std::u16string>{u"SHADOW"});
    EXPECT_EQ(shadow->mBaseOrder, -1);
    EXPECT_EQ(shadow->mOffsetX, 1);
    EXPECT_EQ(shadow->mColorMult, Korvo::Color(0, 0, 0, 127));

    // Every described rectangle lies in the picture.
    for (int c = 32; c < 256; ++c) {
        const CharData* data = main->mCharData.Find(static_cast<char16_t>(c));
        ASSERT_NE(data, nullptr);
        const Korvo::Rect& r = data->mImageRect;
        EXPECT_LE(r.mX + r.mWidth, main->mImage->mWidth) << c;
        EXPECT_LE(r.mY + r.mHeight, main->mImage->mHeight) << c;
    }

    // Without the tag only the face is active.
    font.Prepare();
    EXPECT_EQ(font.mActiveLayerList.size(), 1u);
    EXPECT_EQ(font.GetAscent(), 12);
    EXPECT_EQ(font.GetLineSpacingOffset(), -1);
    EXPECT_EQ(font.GetHeight(), main->mHeight);

    // Kerning: "F." is drawn one pixel tighter than its two widths.
    const int f = font.CharWidth('F');
    const int dot = font.CharWidth('.');
    EXPECT_GT(f, 0);
    EXPECT_EQ(main->mCharData.Find(u'F')->GetKerning(u'.'), -1);
    // The second argument is the character before: the kerning is stored under F and narrows the
    // point that follows it.
    EXPECT_EQ(font.CharWidthKern('.', 'F'), dot - 1);
    EXPECT_EQ(font.StringWidth(u"F."), f + dot - 1);
    EXPECT_EQ(font.StringWidth(u"FF"), 2 * f);

    EXPECT_TRUE(font.AddTag("shadow"));
    // Shadow requires the tag SHADOW, which the lower-case tag satisfies; Prepare brings the
    // active list up to date, from one layer to two.
    font.Prepare();
    EXPECT_EQ(font.mActiveLayerList.size(), 2u);

    // The value prints as a list of unquoted characters: the parenthesis, the blank as first
    // entry, the separator and then '!'.
    EXPECT_EQ(font.GetDefine("chars").substr(0, 5), u"( , !");
}

TEST(ImageFontShipped, EveryShippedFontLoadsWithoutAMessage)
{
    for (const char* name : {"DejaVuSans12", "DejaVuSans16", "DejaVuSansBold12", "DejaVuSansBold16"}) {
        RecordingApp app;
        ImageFont font(&app, DataFont(name));
        EXPECT_TRUE(font.mFontData->mInitialized) << name;
        EXPECT_TRUE(app.mPopups.empty()) << name;
        EXPECT_GT(font.StringWidth(u"Mahjong"), 0) << name;
    }
}

TEST_F(ImageFontLoad, HandMadeFontHasItsCharacters)
{
    auto font = Load("");
    ASSERT_TRUE(font->mFontData->mInitialized);
    FontLayer* face = Layer(*font, u"FACE");
    ASSERT_NE(face, nullptr);
    // The characters of the block picture are 4 wide and 8 high and stand side by side, so B
    // starts at 4 and ABC measures 3 * 4 = 12.
    EXPECT_EQ(face->mCharData.Find(u'B')->mImageRect, Korvo::Rect(4, 0, 4, 8));
    EXPECT_EQ(face->mHeight, 8);
    EXPECT_EQ(font->StringWidth(u"ABC"), 12);
    EXPECT_EQ(font->GetHeight(), 8);
    EXPECT_EQ(mApp.mLiveImages, 1); // the layer picture belongs to the application
}

TEST_F(ImageFontLoad, LayerDefaultsAreThoseOfANewLayer)
{
    auto font = Load("CreateLayer Plain;");
    const FontLayer* plain = Layer(*font, u"PLAIN");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->mColorMult, Korvo::Color(255, 255, 255, 255));
    EXPECT_EQ(plain->mColorAdd, Korvo::Color(0, 0, 0, 0));
    // LayerSetDrawMode refuses -1, as the error cases show, so this value marks a layer on which
    // that command was not applied.
    EXPECT_EQ(plain->mDrawMode, -1);
    EXPECT_EQ(plain->mMinPointSize, -1);
    EXPECT_EQ(plain->mMaxPointSize, -1);
    EXPECT_EQ(plain->mPointSize, 0);
    EXPECT_EQ(plain->mImage, nullptr);
    EXPECT_FALSE(plain->mCharData.HasBlock(u'A'));
}

TEST_F(ImageFontLoad, LayerCommandsSetTheirFields)
{
    // Command and layer names ignore case: layersetdrawmode l reaches the layer L.
    auto font = Load("CreateLayer L;\n"
                "layersetdrawmode l 1;\n"
                "LayerSetColorMult L (1, 0.5, 0, 0.25);\n"
                "LayerSetColorAdd L (0, 0, 0.999, 1);\n"
                "LayerSetOffset L (-2, 3);\n"
                "LayerSetSpacing L 2;\n"
                "LayerPointRange L 8 -1;\n"
                "LayerSetPointSize L 9;\n"
                "LayerSetAscent L 7;\n"
                "LayerSetAscentPadding L 1;\n"
                "LayerSetLineSpacingOffset L -3;\n"
                "LayerSetBaseOrder L 5;\n"
                "LayerRequireTags L ('bold', 'glow');\n"
                "LayerExcludeTags L ('small');\n");
    ASSERT_TRUE(font->mFontData->mInitialized);
    const FontLayer& l = *Layer(*font, u"L");
    EXPECT_EQ(l.mDrawMode, 1);
    // Fractions are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 127, 0.25 gives
    // 63.75 and so 63, and 0.999 below gives 254.
    EXPECT_EQ(l.mColorMult, Korvo::Color(255, 127, 0, 63));
    EXPECT_EQ(l.mColorAdd, Korvo::Color(0, 0, 254, 255));
    EXPECT_EQ(l.mOffsetX, -2);
    EXPECT_EQ(l.mOffsetY, 3);
    EXPECT_EQ(l.mSpacing, 2);
    EXPECT_EQ(l.mMinPointSize, 8);
    EXPECT_EQ(l.mMaxPointSize, -1);
    EXPECT_EQ(l.mPointSize, 9);
    EXPECT_EQ(l.mAscent, 7);
    EXPECT_EQ(l.mAscentPadding, 1);
    EXPECT_EQ(l.mLineSpacingOffset, -3);
    EXPECT_EQ(l.mBaseOrder, 5);
    EXPECT_EQ(l.mRequiredTags, (std::vector<std::u16string>{u"BOLD", u"GLOW"}));
    EXPECT_EQ(l.mExcludedTags, std::vector<std::u16string>{u"SMALL"});
}

TEST_F(ImageFontLoad, HorzSpanRectListDefinesOneRectanglePerWidth)
{
    // The rectangle gives start, top and height; its third number is replaced by each width.
    // Starting at 10 with widths 5 and 7, the second rectangle begins at 10 + 5 = 15.
    auto font = Load("CreateHorzSpanRectList Spans (10, 20, 0, 30) (5, 7);\n"
                     "LayerSetImageMap Face ('A', 'B') Spans;\n");
    EXPECT_FALSE(font->mFontData->mInitialized); // (15, 20, 7, 30) lies beyond the 16 x 8 picture
    // The define was stored by the first command and survives the failure of the second.
    EXPECT_EQ(font->GetDefine("spans"), u"((10, 20, 5, 30), (15, 20, 7, 30))");

    font = Load("CreateHorzSpanRectList Spans (1, 0, 0, 8) (3, 2);\n"
                "LayerSetImageMap Face ('A', 'B') Spans;\n");
    ASSERT_TRUE(font->mFontData->mInitialized);
    const FontLayer& face = *Layer(*font, u"FACE");
    EXPECT_EQ(face.mCharData.Find(u'A')->mImageRect, Korvo::Rect(1, 0, 3, 8));
    EXPECT_EQ(face.mCharData.Find(u'B')->mImageRect, Korvo::Rect(4, 0, 2, 8));
}

TEST_F(ImageFontLoad, KerningIsASignedByteStoredUnderTheFirstCharacter)
{
    // Values are reduced to eight bits with a sign: 200 - 256 = -56 and -129 + 256 = 127. A pair
    // has a direction, so AB and BA are stored apart.
    auto font = Load("LayerSetKerningPairs Face ('AB', 'BA', 'CA') (200, -1, -129);\n");
    ASSERT_TRUE(font->mFontData->mInitialized);
    const FontLayer& face = *Layer(*font, u"FACE");
    EXPECT_EQ(face.mCharData.Find(u'A')->GetKerning(u'B'), -56);
    EXPECT_EQ(face.mCharData.Find(u'B')->GetKerning(u'A'), -1);
    EXPECT_EQ(face.mCharData.Find(u'C')->GetKerning(u'A'), 127);
    EXPECT_EQ(face.mCharData.Find(u'A')->GetKerning(u'C'), 0);
    EXPECT_EQ(font->StringWidth(u"BA"), 7);
}

// A pair whose first character lies in a block the layer has no data for
// used to end the command quietly, dropping every later pair. It is now a bad
// entry like any other: skipped and reported, the other pairs applied.
TEST_F(ImageFontLoad, KerningPairForAMissingCharacterSkipsOnlyThatPair)
{
    const std::u16string body = u"LayerSetKerningPairs Face ('AB', '\u4E00A', 'BC') (-1, -2, -3);\n";
    // The head is 8-bit text and must be widened, because the whole file is written in one
    // encoding. The cast to unsigned char keeps bytes above 127 from being sign-extended.
    std::u16string text;
    for (const char* p = kBlockFontHead; *p; ++p)
        text.push_back(static_cast<unsigned char>(*p));
    const std::string path = mFolder.Write("wide.txt", Utf16Le(text + body));
    ImageFont font(&mApp, path);

    const FontLayer& face = *Layer(font, u"FACE");
    EXPECT_EQ(face.mCharData.Find(u'A')->GetKerning(u'B'), -1);
    EXPECT_EQ(face.mCharData.Find(u'B')->GetKerning(u'C'), -3);
    EXPECT_FALSE(face.mCharData.HasBlock(u'\u4E00')); // no block made for it
    ASSERT_EQ(mApp.mPopups.size(), 1u);
    // The command is quoted whole, good pairs included, and the character outside 8 bits shows as
    // '?'.
    EXPECT_EQ(mApp.mPopups[0], "Font Descriptor Error in " + path +
                                   "\r\nInvalid Paramater Type on Line 8:\r\n\r\n"
                                   "LayerSetKerningPairs Face ('AB', '?A', 'BC') (-1, -2, -3)");
    // The good pairs stay applied, but one bad entry still makes the load as a whole fail.
    EXPECT_FALSE(font.mFontData->mInitialized);
}

TEST_F(ImageFontLoad, CharMapSendsLowBytesToLowBytes)
{
    // 'a' measures as A; U+0142 maps its low byte 0x42 ('B') to 'C'.
    std::u16string text;
    for (const char* p = kBlockFontHead; *p; ++p)
        text.push_back(static_cast<unsigned char>(*p));
    // C is widened to 6 so that a character sent to it can be told from A, which measures 4.
    // U+0141 has the low byte 0x41, so 'a' goes to A.
    text += u"LayerSetCharWidths Face ('C') (6);\n"
            u"SetCharMap ('a', '\u0142') ('\u0141', 'C');\n";
    ImageFont font(&mApp, mFolder.Write("map.txt", Utf16Le(text)));
    ASSERT_TRUE(font.mFontData->mInitialized) << (mApp.mPopups.empty() ? "" : mApp.mPopups[0]);
    EXPECT_EQ(font.mFontData->mCharMap['a'], 'A');
    EXPECT_EQ(font.mFontData->mCharMap['B'], 'C');
    EXPECT_EQ(font.StringWidth(u"a"), 4);
    EXPECT_EQ(font.StringWidth(u"B"), 6);
    // The W form maps only codes below 256; U+0142 has no data of its own.
    EXPECT_EQ(font.StringWidthW(u"B"), 6);
    EXPECT_EQ(font.StringWidthW(u"\u0142"), 0);
    // The plain form takes every character by its low byte.
    EXPECT_EQ(font.StringWidth(u"\u0142"), 6);
}

TEST_F(ImageFontLoad, OneImageFileIsLoadedOnce)
{
    // The head has already loaded block.tga for Face; both spellings of the name must lead to the
    // same cache entry, or a second picture would be live.
    auto font = Load("CreateLayer Other;\n"
                     "LayerSetImage Other './block.tga';\n"
                     "LayerSetImage Face block.tga;\n");
    ASSERT_TRUE(font->mFontData->mInitialized);
    EXPECT_EQ(font->mFontData->mImageMap.size(), 1u);
    EXPECT_EQ(Layer(*font, u"OTHER")->mImage, Layer(*font, u"FACE")->mImage);
    EXPECT_EQ(mApp.mLiveImages, 1);
    font.reset();
    EXPECT_EQ(mApp.mLiveImages, 0); // the cache goes with the data
}

TEST_F(ImageFontLoad, ImageMapAcceptsRectanglesTouchingTheEdges)
{
    // The sums 12 + 4 = 16 and 7 + 1 = 8 reach the edges of the 16 x 8 picture exactly and are
    // still accepted.
    auto font = Load("LayerSetImageMap Face ('D', 'E') ((12, 0, 4, 8), (0, 7, 16, 1));\n"
                     "LayerSetCharOffsets Face ('E') ((0, 9));\n"
                     "LayerSetImageMap Face ('F') ((0, 0, 1, 2));\n");
    ASSERT_TRUE(font->mFontData->mInitialized);
    const FontLayer& face = *Layer(*font, u"FACE");
    EXPECT_EQ(face.mCharData.Find(u'D')->mImageRect, Korvo::Rect(12, 0, 4, 8));
    // The height follows the tallest character with its offset: E is 1 + 9.
    EXPECT_EQ(face.mHeight, 10);
}

TEST_F(ImageFontLoad, BadEntriesAreSkippedAndTheRestApplied)
{
    // Neither 'AB' nor '' is a single character, so their widths 9 and 1 are dropped, while C gets
    // 5 and A, after both, gets 3. The two bad entries give one message.
    auto font = Load("LayerSetCharWidths Face ('AB', 'C', '', 'A') (9, 5, 1, 3);\n");
    EXPECT_FALSE(font->mFontData->mInitialized);
    const FontLayer& face = *Layer(*font, u"FACE");
    EXPECT_EQ(face.mCharData.Find(u'C')->mWidth, 5);
    EXPECT_EQ(face.mCharData.Find(u'A')->mWidth, 3);
    ASSERT_EQ(mApp.mPopups.size(), 1u);
    EXPECT_NE(mApp.mPopups[0].find("\r\nInvalid Paramater Type on Line 8:"), std::string::npos);
}

TEST_F(ImageFontLoad, CreateLayerFromCopiesEverything)
{
    // What stands before CreateLayerFrom must appear in the copy; what follows must change the
    // copy alone.
    auto font = Load("LayerSetKerningPairs Face ('AB') (-2);\n"
                     "LayerRequireTags Face ('x');\n"
                     "LayerSetCharOrders Face ('C') (3);\n"
                     "CreateLayerFrom Copy Face;\n"
                     "LayerSetCharWidths Copy ('A') (9);\n"
                     "LayerSetKerningPairs Copy ('AB') (-5);\n");
    ASSERT_TRUE(font->mFontData->mInitialized);
    const FontLayer& face = *Layer(*font, u"FACE");
    const FontLayer& copy = *Layer(*font, u"COPY");
    EXPECT_EQ(copy.mImage, face.mImage);
    EXPECT_EQ(copy.mRequiredTags, std::vector<std::u16string>{u"X"});
    EXPECT_EQ(copy.mCharData.Find(u'C')->mOrder, 3);
    EXPECT_EQ(copy.mCharData.Find(u'A')->mWidth, 9);
    EXPECT_EQ(copy.mCharData.Find(u'A')->GetKerning(u'B'), -5);
    // The original keeps its own characters and kerning.
    EXPECT_EQ(face.mCharData.Find(u'A')->mWidth, 4);
    EXPECT_EQ(face.mCharData.Find(u'A')->GetKerning(u'B'), -2);
    // Layers stay in creation order.
    EXPECT_EQ(&font->mFontData->mFontLayerList.back(), &copy);
}

TEST_F(ImageFontLoad, TagsCompareInUpperCase)
{
    auto font = Load("");
    EXPECT_TRUE(font->AddTag("bold"));
    EXPECT_TRUE(font->HasTag("BOLD"));
    // AddTag tells whether the tag was new and RemoveTag whether it was there, so a repeat in
    // another case returns false.
    EXPECT_FALSE(font->AddTag("Bold"));
    EXPECT_FALSE(font->AddTag("BOLD"));
    EXPECT_TRUE(font->RemoveTag("bOLD"));
    EXPECT_FALSE(font->HasTag("bold"));
    EXPECT_FALSE(font->RemoveTag("bold"));
}

TEST_F(ImageFontLoad, ACopySharesTheDataAndOutlivesTheOriginal)
{
    auto font = Load("");
    font->SetScale(2.0); // a scaled, owned picture in the copy's active layers
    font->Prepare();
    std::unique_ptr<Korvo::Font> copy(font->Duplicate());
    auto* imageCopy = static_cast<ImageFont*>(copy.get());
    EXPECT_EQ(imageCopy->mFontData, font->mFontData);
    EXPECT_EQ(font->mFontData->mRefCount, 2);
    ASSERT_EQ(imageCopy->mActiveLayerList.size(), 1u);
    EXPECT_TRUE(imageCopy->mActiveLayerList[0].OwnsImage());
    // The scaled picture is owned by the active layer, so a pointer shared with the copy would
    // dangle after the reset below.
    EXPECT_NE(imageCopy->mActiveLayerList[0].mScaledImage, font->mActiveLayerList[0].mScaledImage);

    font.reset();
    EXPECT_EQ(imageCopy->mFontData->mRefCount, 1);
    // Two characters of 4 at scale 2 give 2 * 4 * 2 = 16. The ink below covers the same 16 columns
    // and 16 rows, its top at row 0 with the baseline at 16.
    EXPECT_EQ(copy->StringWidth(u"AB"), 16);
    auto canvas = fonttest::Canvas(40, 20);
    Korvo::Graphics g(canvas.get());
    g.SetFont(copy.get());
    g.SetColor(Korvo::Color(255, 255, 255));
    g.DrawString(u"AB", 0, 16);
    const fonttest::Ink ink = fonttest::InkOf(*canvas);
    EXPECT_EQ(ink.minX, 0);
    EXPECT_EQ(ink.maxX, 15);
    EXPECT_EQ(ink.minY, 0);
    EXPECT_EQ(ink.maxY, 15);
}

TEST_F(ImageFontLoad, AMissingDescriptorLeavesAnEmptyFont)
{
    ImageFont font(&mApp, mFolder.Path("absent.txt"));
    EXPECT_FALSE(font.mFontData->mInitialized);
    // An absent file is silent, unlike a bad command, so mInitialized is how a caller can tell.
    EXPECT_TRUE(mApp.mPopups.empty());
    EXPECT_EQ(font.StringWidth(u"ABC"), 0);
    EXPECT_EQ(font.GetHeight(), 0);
    // The width and the rectangles begin with values that a call doing nothing would leave in
    // place, so the checks show that DrawStringEx sets both even without characters to draw.
    int width = -1;
    std::vector<Korvo::Rect> rects{Korvo::Rect()};
    auto canvas = fonttest::Canvas(8, 8);
    Korvo::Graphics g(canvas.get());
    font.DrawStringEx(&g, 0, 4, u"ABC", Korvo::Color(), Korvo::Rect(), &rects, &width);
    EXPECT_EQ(width, 0);
    EXPECT_TRUE(rects.empty());
    EXPECT_TRUE(fonttest::InkOf(*canvas).Empty());
}

} // namespace
