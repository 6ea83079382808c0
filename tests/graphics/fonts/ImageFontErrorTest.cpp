// Every descriptor command error: the exact fatal-error messages, with the
// file, the line on which the command began and its text, and the stop of the
// file at the failing command.
#include "tests/graphics/fonts/ImageFontTestUtil.h"

#include "graphics/fonts/ImageFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace imagefonterrortest {

using fonttest::FontFolder;
using fonttest::kBlockFontHead;
using fonttest::RecordingApp;
using Korvo::ImageFont;

namespace {

// Loads image fonts from descriptors holding one wrong command and compares the message boxes,
// text for text, with the expected ones. Each ErrorCase supplies the body written after a valid
// head; the parameterized test works out the line number, builds the expected boxes from the case
// and then looks at what the stopped load left behind. Two further tests cover a font without an
// application and a second load of data already loaded. A new command error needs just an entry in
// kCases.
struct ErrorCase {
    // Becomes the last part of the gtest name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    // Written after the head (layer Face over the 16 x 8 block picture).
    std::string body;
    // The messages of the boxes, in order.
    std::vector<std::string> errors;
    // The command as reported.
    std::string command;
    // Lines of the body before the failing command.
    int lineInBody = 0;
};

// Compared letter for letter with the loader's message, so its spelling must follow the loader's.
// It stands before kCases because that table copies it while globals are being initialized, in
// order of definition within a file.
const std::string kInvalidType = "Invalid Paramater Type";

// Two messages mean that a lookup reports first and the command then adds its own, as for
// LayerSetAscent Nope 3. The right and lower rectangles miss the 16 x 8 picture by one pixel: 13 +
// 4 = 17 columns, 1 + 8 = 9 rows. ImageMapLengthsBeforeImage pins the order of checks: its layer
// has no image either, yet the length mismatch is what is reported. The command text leaves out
// the closing ';', and lineInBody is given just where the failing command is not on the first line
// of the body.
const std::vector<ErrorCase> kCases = {
    {"UnknownCommand", "Bogus 1;", {"Unknown Command"}, "Bogus 1"},
    {"TooFewParameters", "CreateLayer;", {"Invalid Number of Parameters"}, "CreateLayer"},
    {"TooManyParameters", "LayerPointRange Face 1 2 3;", {"Invalid Number of Parameters"},
     "LayerPointRange Face 1 2 3"},
    {"DefineOfALiteral", "Define 5 x;", {kInvalidType}, "Define 5 x"},
    {"DefineOfAList", "Define (a) x;", {kInvalidType}, "Define (a) x"},
    {"DefineOfAnUndefinedName", "Define A (B);", {"Unable to Dereference \"B\""}, "Define A (B)"},
    {"SpanListWithAShortRect", "CreateHorzSpanRectList R (1, 2, 3) (4);", {kInvalidType},
     "CreateHorzSpanRectList R (1, 2, 3) (4)"},
    {"SpanListNamedByAList", "CreateHorzSpanRectList (R) (1, 2, 3, 4) (4);", {kInvalidType},
     "CreateHorzSpanRectList (R) (1, 2, 3, 4) (4)"},
    {"PointSizeNotANumber", "SetDefaultPointSize big;", {kInvalidType}, "SetDefaultPointSize big"},
    {"PointSizeFromADefine", "Define N 5;\nSetDefaultPointSize N;", {kInvalidType}, "SetDefaultPointSize N", 1},
    {"CharMapEntryOfTwoCharacters", "SetCharMap ('ab') ('c');", {kInvalidType}, "SetCharMap ('ab') ('c')"},
    {"CharMapLengths", "SetCharMap ('a', 'b') ('c');", {"List Size Mismatch"}, "SetCharMap ('a', 'b') ('c')"},
    {"LayerAlreadyExists", "CreateLayer face;", {"Layer Already Exists"}, "CreateLayer face"},
    {"LayerNamedByAList", "CreateLayer (a);", {kInvalidType}, "CreateLayer (a)"},
    {"CopyOfAnUndefinedLayer", "CreateLayerFrom X Nope;", {"Undefined Layer", kInvalidType},
     "CreateLayerFrom X Nope"},
    {"CopyUnderATakenName", "CreateLayerFrom Face Face;", {"Layer Already Exists"}, "CreateLayerFrom Face Face"},
    {"UndefinedLayer", "LayerSetAscent Nope 3;", {"Undefined Layer", kInvalidType}, "LayerSetAscent Nope 3"},
    {"LayerGivenAsAList", "LayerSetAscent (Face) 3;", {kInvalidType}, "LayerSetAscent (Face) 3"},
    {"NumberNotANumber", "LayerSetAscent Face x;", {kInvalidType}, "LayerSetAscent Face x"},
    {"NumberGivenAsAList", "LayerSetSpacing Face (1);", {kInvalidType}, "LayerSetSpacing Face (1)"},
    {"TagsNotAList", "LayerRequireTags Face Bold;", {"Unable to Dereference \"Bold\"", kInvalidType},
     "LayerRequireTags Face Bold"},
    {"DrawModeTwo", "LayerSetDrawMode Face 2;", {kInvalidType}, "LayerSetDrawMode Face 2"},
    {"DrawModeMinusOne", "LayerSetDrawMode Face -1;", {kInvalidType}, "LayerSetDrawMode Face -1"},
    {"ColourOfThree", "LayerSetColorMult Face (1, 1, 1);", {kInvalidType}, "LayerSetColorMult Face (1, 1, 1)"},
    {"ColourAddNotNumbers", "LayerSetColorAdd Face (1, 1, 1, 'x');", {kInvalidType},
     "LayerSetColorAdd Face (1, 1, 1, 'x')"},
    {"OffsetOfThree", "LayerSetOffset Face (1, 2, 3);", {kInvalidType}, "LayerSetOffset Face (1, 2, 3)"},
    {"MissingImage", "LayerSetImage Face 'missing.tga';", {"Failed to Load Image"},
     "LayerSetImage Face 'missing.tga'"},
    {"ImageNamedByAList", "LayerSetImage Face ('block.tga');", {kInvalidType}, "LayerSetImage Face ('block.tga')"},
    {"WidthsLengths", "LayerSetCharWidths Face ('A', 'B') (1);", {"List Size Mismatch"},
     "LayerSetCharWidths Face ('A', 'B') (1)"},
    {"WidthsNotNumbers", "LayerSetCharWidths Face ('A') (x);", {"Unable to Dereference \"x\"", kInvalidType},
     "LayerSetCharWidths Face ('A') (x)"},
    {"WidthOfTwoCharacters", "LayerSetCharWidths Face ('AB') (1);", {kInvalidType},
     "LayerSetCharWidths Face ('AB') (1)"},
    {"ImageMapWithoutImage", "CreateLayer New;\nLayerSetImageMap New ('A') ((0, 0, 1, 1));",
     {"Layer image not set"}, "LayerSetImageMap New ('A') ((0, 0, 1, 1))", 1},
    {"ImageMapLengthsBeforeImage", "CreateLayer New;\nLayerSetImageMap New ('A', 'B') ((0, 0, 1, 1));",
     {"List Size Mismatch"}, "LayerSetImageMap New ('A', 'B') ((0, 0, 1, 1))", 1},
    {"RectOnePixelRight", "LayerSetImageMap Face ('A') ((13, 0, 4, 8));", {"Image rectangle out of bounds"},
     "LayerSetImageMap Face ('A') ((13, 0, 4, 8))"},
    {"RectOnePixelDown", "LayerSetImageMap Face ('A') ((0, 1, 4, 8));", {"Image rectangle out of bounds"},
     "LayerSetImageMap Face ('A') ((0, 1, 4, 8))"},
    {"RectLeftOfTheImage", "LayerSetImageMap Face ('A') ((-1, 0, 4, 8));", {"Image rectangle out of bounds"},
     "LayerSetImageMap Face ('A') ((-1, 0, 4, 8))"},
    {"RectOfThree", "LayerSetImageMap Face ('A') ((0, 0, 4));", {kInvalidType},
     "LayerSetImageMap Face ('A') ((0, 0, 4))"},
    {"RectsNotAList", "LayerSetImageMap Face ('A') Nothing;", {kInvalidType},
     "LayerSetImageMap Face ('A') Nothing"},
    {"OffsetEntryOfOne", "LayerSetCharOffsets Face ('A') ((1));", {kInvalidType},
     "LayerSetCharOffsets Face ('A') ((1))"},
    {"OffsetEntryNotAList", "LayerSetCharOffsets Face ('A') (1);", {kInvalidType},
     "LayerSetCharOffsets Face ('A') (1)"},
    {"KerningPairOfOne", "LayerSetKerningPairs Face ('A') (1);", {kInvalidType},
     "LayerSetKerningPairs Face ('A') (1)"},
    {"KerningLengths", "LayerSetKerningPairs Face ('AB') (1, 2);", {"List Size Mismatch"},
     "LayerSetKerningPairs Face ('AB') (1, 2)"},
    {"OrdersNotNumbers", "LayerSetCharOrders Face ('A') ('1x');", {kInvalidType},
     "LayerSetCharOrders Face ('A') ('1x')"},
    {"ListStartInAWord", "CreateLayer a(b);", {"Unexpected List Start"}, "CreateLayer a(b)"},
    {"CommandIsAList", "(a) b;", {"Missing Command"}, "(a) b"},
    // Continuation lines lose their leading blanks and keep their line feeds.
    {"CommandOverThreeLines", "\n# a comment\nLayerSetAscent\n   Face\n   x;", {kInvalidType},
     "LayerSetAscent\nFace\nx", 2},
};

class ImageFontErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ImageFontErrors, ReportsTheExactMessageAndStops)
{
    const ErrorCase& c = GetParam();
    FontFolder folder;
    const std::string head = kBlockFontHead;
    // The extra CreateLayer is a probe: it is valid, so a layer After would exist if reading had
    // gone on past the failing command.
    const std::string path = folder.Write("font.txt", head + c.body + "\nCreateLayer After;\n");
    RecordingApp app;
    ImageFont font(&app, path);

    const int line = static_cast<int>(std::count(head.begin(), head.end(), '\n')) + 1 + c.lineInBody;
    std::vector<std::string> expected;
    for (const std::string& error : c.errors)
        expected.push_back("Font Descriptor Error in " + path + "\r\n" + error + " on Line " + std::to_string(line) +
                           ":\r\n\r\n" + c.command);
    EXPECT_EQ(app.mPopups, expected);

    // The file stopped there; what came before stays.
    EXPECT_FALSE(font.mFontData->mInitialized);
    // Layer names are kept in upper case, so After is looked up as AFTER; count does not insert,
    // as operator[] would.
    EXPECT_EQ(font.mFontData->mFontLayerMap.count(u"AFTER"), 0u);
    EXPECT_EQ(font.mFontData->mFontLayerMap.count(u"FACE"), 1u);
    // A font that did not load draws nothing and measures 0.
    EXPECT_EQ(font.StringWidth(u"ABC"), 0);
    // Face is still in the map, so the 0 comes from the unfinished load and not from a lack of
    // layers.
    EXPECT_EQ(font.GetHeight(), 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, ImageFontErrors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST(ImageFontErrorPath, WithoutAnApplicationTheMessageGoesToTheFatalErrorPath)
{
    FontFolder folder;
    const std::string path = folder.Write("font.txt", "Bogus;");
    Korvo::ClearLastFatalError();
    // ImageFont can also be built from an Image pointer, so a bare nullptr would be ambiguous; the
    // cast picks the descriptor form.
    ImageFont font(static_cast<Korvo::AppServices*>(nullptr), path);
    EXPECT_EQ(Korvo::GetLastFatalError(),
              "Font Descriptor Error in " + path + "\r\nUnknown Command on Line 1:\r\n\r\nBogus");
    Korvo::ClearLastFatalError();
}

TEST(ImageFontErrorPath, ASecondLoadOfTheSameDataIsRefused)
{
    FontFolder folder;
    RecordingApp app;
    ImageFont font(&app, folder.Write("font.txt", kBlockFontHead));
    ASSERT_TRUE(font.mFontData->mInitialized);
    // Reading the descriptor again would meet the existing Face and report Layer Already Exists,
    // which is why an empty mPopups shows that Load refused before reading.
    EXPECT_FALSE(font.mFontData->Load(&app, folder.Path("font.txt")));
    EXPECT_TRUE(app.mPopups.empty()); // nothing was read again
}

} // namespace

} // namespace imagefonterrortest
