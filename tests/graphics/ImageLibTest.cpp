// ImageLib::GetImage: choosing the decoder by extension, the alpha companions
// and the alpha-only colour, decoding into a pixel target; the PNG and JPEG
// writers; files from a pack.
#include "graphics/ImageLib.h"

#include "ImageLibTestUtil.h"
#include "core/PakInterface.h"
#include "tests/support/PakTestPack.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <thread>

// Apart from the helpers of the other test files built beside this one.
namespace imagelibfiletest {

using namespace Korvo;
using namespace imagelibtest;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// A solid TGA of one colour.
std::string SolidTga(int w, int h, uint32_t colour)
{
    // The cast comes before the product, so the pixel count is worked out in size_t and not in
    // int.
    return TgaBytes(w, h, std::vector<uint32_t>(static_cast<std::size_t>(w) * h, colour));
}

void WritePng(const std::string& path, int w, int h, const std::vector<uint32_t>& px)
{
    // Lets a test name a file in a folder that does not exist yet, such as "v1.0/title.png".
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::unique_ptr<ImageLib::Image> image = MakeImage(w, h, px);
    // A fatal assertion returns only from this helper, which must therefore return void. The
    // calling test is marked as failed but runs on.
    ASSERT_TRUE(ImageLib::WritePNGImage(path, *image));
}

// A 2 x 1 GIF of the two colours.
std::string TwoColourGif(uint32_t a, uint32_t b)
{
    GifSpec g;
    g.width = 2;
    g.height = 1;
    g.indices = {0, 1};
    g.globalTable = {a, b};
    // Two bits is the smallest code size GIF allows, even for two colours. The clear code is then
    // 4 and the end code 5.
    g.minCodeSize = 2;
    return GifBytes(g);
}

} // namespace

// --- Choosing the decoder -------------------------------------------------

TEST(ImageLibGetImage, ExtensionChoosesTheOnlyDecoderTried)
{
    TempDir dir;
    WritePng(dir / "a.PNG", 1, 1, {0x80112233});
    WriteFile(dir / "b.tga", SolidTga(1, 1, 0xFF445566));
    // These are good PNG bytes under other names, so a loader that looked at the contents would
    // succeed where the checks below expect nothing.
    WriteFile(dir / "pngdata.gif", testsupport::ReadFile(dir / "a.PNG"));
    WriteFile(dir / "pic.png", testsupport::ReadFile(dir / "a.PNG"));
    WriteFile(dir / "pic.bmp", testsupport::ReadFile(dir / "a.PNG"));

    auto a = ImageLib::GetImage(dir / "a.PNG", false);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetBits()[0], 0x80112233u);
    // The file was written as "b.tga": the case of the extension must matter neither for choosing
    // the decoder nor for finding the file.
    auto b = ImageLib::GetImage(dir / "b.TGA", false);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetBits()[0], 0xFF445566u);
    // The GIF decoder alone reads a .gif, whatever the file holds.
    EXPECT_FALSE(ImageLib::GetImage(dir / "pngdata.gif", false));
    // An unknown extension tries nothing, not even pic.png beside it.
    EXPECT_FALSE(ImageLib::GetImage(dir / "pic.bmp", false));
    // A dot with nothing after it still counts as an extension, and an unknown one. Taken as a
    // name without extension, "pic." could have led to pic.png.
    EXPECT_FALSE(ImageLib::GetImage(dir / "pic.", false));
}

TEST(ImageLibGetImage, NameWithoutExtensionTriesEachTypeInOrder)
{
    TempDir dir;
    // TGA comes before PNG, and PNG before GIF.
    WriteFile(dir / "both.tga", SolidTga(1, 1, 0xFF000001));
    WritePng(dir / "both.png", 1, 1, {0xFF000002});
    WritePng(dir / "later.png", 1, 1, {0xFF000003});
    WriteFile(dir / "later.gif", TwoColourGif(0x000004, 0x000005));
    WriteFile(dir / "onlygif.gif", TwoColourGif(0x000006, 0x000007));
    // A file that fails to decode does not stop the search.
    WriteFile(dir / "broken.tga", "not a tga");
    WritePng(dir / "broken.png", 1, 1, {0xFF000008});

    // The last digit of each colour tells which file was read: "both" must give 1, from the TGA,
    // and "broken" 8, from the PNG behind the unreadable TGA. GIF colours have no alpha and come
    // back opaque, so 0x000006 is expected as 0xFF000006.
    struct Case {
        const char* name;
        uint32_t first;
    } cases[] = {{"both", 0xFF000001}, {"later", 0xFF000003}, {"onlygif", 0xFF000006}, {"broken", 0xFF000008}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = ImageLib::GetImage(dir / c.name, false);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetBits()[0], c.first);
    }
    EXPECT_FALSE(ImageLib::GetImage(dir / "missing", false));
}

TEST(ImageLibGetImage, DotInAFolderNameIsNoExtension)
{
    TempDir dir;
    // The only dot in the name asked for below is the folder's. If it counted, the extension would
    // be "0/title" and no decoder would be tried.
    WritePng(dir / "v1.0/title.png", 1, 1, {0xFF0A0B0C});
    auto image = ImageLib::GetImage(dir / "v1.0/title", false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0xFF0A0B0Cu);
    // The same with '\' as the separator.
    auto back = ImageLib::GetImage(dir.Path() + "\\v1.0\\title", false);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetBits()[0], 0xFF0A0B0Cu);
}

// --- Alpha companions --------------------------------------------------------

TEST(ImageLibCompanion, PrefixedCompanionGivesAlphaFromItsBlueChannel)
{
    TempDir dir;
    std::vector<uint32_t> main = Pattern(3, 2, 7);
    std::vector<uint32_t> alpha = Pattern(3, 2, 8);
    WritePng(dir / "title.png", 3, 2, main);
    WritePng(dir / "_title.png", 3, 2, alpha);

    // The underscore goes before the file name whether or not an extension was given, so both
    // names must find _title.png.
    for (std::string name : {dir / "title", dir / "title.png"}) {
        SCOPED_TRACE(name);
        auto image = ImageLib::GetImage(name);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->GetWidth(), 3);
        ASSERT_EQ(image->GetHeight(), 2);
        // The colour stays the main picture's and its own alpha is replaced. A main pixel
        // 0x80112233 with a companion pixel 0x445566AA gives 0xAA112233.
        for (std::size_t i = 0; i < main.size(); ++i)
            EXPECT_EQ(image->GetBits()[i], (main[i] & 0xFFFFFF) | (alpha[i] & 0xFF) << 24) << i;
    }
    // Without the lookup, the picture is as decoded.
    auto plain = ImageLib::GetImage(dir / "title", false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(Pixels(*plain), main);
}

TEST(ImageLibCompanion, CompanionMayBeOfAnotherTypeAndUsesEitherSeparator)
{
    TempDir dir;
    WriteFile(dir / "sub/ball.tga", SolidTga(2, 1, 0xFF102030));
    WriteFile(dir / "sub/_ball.gif", TwoColourGif(0x0000AA, 0x000055));
    // The underscore belongs after the last separator, here a backslash, which makes the companion
    // sub\_ball. Its blue values 0xAA and 0x55 replace the TGA's alpha of 0xFF.
    auto image = ImageLib::GetImage(dir.Path() + "\\sub\\ball");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0xAA102030u);
    EXPECT_EQ(image->GetBits()[1], 0x55102030u);
}

TEST(ImageLibCompanion, AppendedCompanionOnlyForNamesWithoutExtension)
{
    TempDir dir;
    WriteFile(dir / "cursor.tga", SolidTga(2, 1, 0xFF112233));
    WriteFile(dir / "cursor_.gif", TwoColourGif(0x000040, 0x000080));
    // With no _cursor file present, the underscore is added at the end and cursor_.gif is found.
    // Its blue values 0x40 and 0x80 become the alphas.
    auto image = ImageLib::GetImage(dir / "cursor");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0x40112233u);
    EXPECT_EQ(image->GetBits()[1], 0x80112233u);

    // "cursor.tga_" has an unknown extension: no companion.
    auto named = ImageLib::GetImage(dir / "cursor.tga");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->GetBits()[0], 0xFF112233u);
}

TEST(ImageLibCompanion, PrefixedCompanionWinsOverAppendedOne)
{
    TempDir dir;
    WriteFile(dir / "x.tga", SolidTga(1, 1, 0xFF000000));
    WriteFile(dir / "_x.tga", SolidTga(1, 1, 0xFF000011));
    WriteFile(dir / "x_.tga", SolidTga(1, 1, 0xFF000022));
    // The alpha shows which companion was used: 0x11 comes from _x.tga, 0x22 would come from
    // x_.tga, and 0xFF would mean that neither was applied.
    auto image = ImageLib::GetImage(dir / "x");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0x11000000u);
}

TEST(ImageLibCompanion, CompanionAloneBecomesTheAlphaOnlyColour)
{
    TempDir dir;
    WriteFile(dir / "cursor_.gif", TwoColourGif(0x1234C0, 0xABCD07));
    // No main picture exists, so each pixel takes its alpha from the companion's blue and its
    // colour from the alpha-only colour, white by default. 0x1234C0 thus gives 0xC0FFFFFF; the
    // companion's red and green are dropped.
    auto white = ImageLib::GetImage(dir / "cursor");
    ASSERT_TRUE(white);
    EXPECT_EQ(Pixels(*white), (std::vector<uint32_t>{0xC0FFFFFF, 0x07FFFFFF}));

    {
        // The colour holds only until the end of this block. The check after the block makes sure
        // that white is back, since later loads on this thread depend on it.
        ImageLib::ScopedAlphaOnlyColor colour(0x102030);
        auto tinted = ImageLib::GetImage(dir / "cursor");
        ASSERT_TRUE(tinted);
        EXPECT_EQ(Pixels(*tinted), (std::vector<uint32_t>{0xC0102030, 0x07102030}));
    }
    EXPECT_EQ(ImageLib::GetAlphaOnlyColor(), 0xFFFFFFu);
}

TEST(ImageLibCompanion, CompanionOfAnotherSizeLeavesTheMainPicture)
{
    TempDir dir;
    std::vector<uint32_t> main = Pattern(2, 2, 3);
    WritePng(dir / "pic.png", 2, 2, main);
    // One row against the main picture's two. Its blue is 0, so applying it even in part would
    // turn pixels transparent and show up in the comparison.
    WritePng(dir / "_pic.png", 2, 1, {0xFF000000, 0xFF000000});
    auto image = ImageLib::GetImage(dir / "pic");
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(*image), main);
}

TEST(ImageLibCompanion, SwitchOffSkipsTheLookup)
{
    TempDir dir;
    WriteFile(dir / "p.tga", SolidTga(1, 1, 0xFF123456));
    WriteFile(dir / "_p.tga", SolidTga(1, 1, 0xFF000000));
    WriteFile(dir / "only_.tga", SolidTga(1, 1, 0xFF000000));
    // The switch is global. It is turned on again before the first assertion, because a failed
    // ASSERT leaves the test at once and would keep it off for the tests that follow.
    ImageLib::gLookForAlphaCompanions = false;
    auto image = ImageLib::GetImage(dir / "p");
    auto only = ImageLib::GetImage(dir / "only");
    ImageLib::gLookForAlphaCompanions = true;
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0xFF123456u);
    EXPECT_FALSE(only);
}

// The alpha-only colour set for a load on one thread never colours a load
// on another.
TEST(ImageLibCompanion, AlphaOnlyColourBelongsToTheLoadingThread)
{
    TempDir dir;
    WriteFile(dir / "mask_.tga", SolidTga(1, 1, 0xFF0000FF));
    ImageLib::ScopedAlphaOnlyColor mine(0x00FF00);

    // The loader thread leaves its results in these plain numbers, with 0 standing for a failed
    // load. They are read only after join, so the two threads never use them at the same time.
    uint32_t other = 0;
    uint32_t otherWithOwn = 0;
    std::thread loader([&] {
        auto image = ImageLib::GetImage(dir / "mask");
        other = image ? image->GetBits()[0] : 0;
        ImageLib::ScopedAlphaOnlyColor own(0x0000FF);
        auto tinted = ImageLib::GetImage(dir / "mask");
        otherWithOwn = tinted ? tinted->GetBits()[0] : 0;
    });
    loader.join();
    EXPECT_EQ(other, 0xFFFFFFFFu);
    EXPECT_EQ(otherWithOwn, 0xFF0000FFu);

    // The loader has set a colour of its own by now, yet this thread's green must still apply:
    // alpha 0xFF from the mask's blue, then 00FF00.
    auto image = ImageLib::GetImage(dir / "mask");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0xFF00FF00u);
}

// --- Decoding into a pixel target -------------------------------------------

// A pixel target that keeps every buffer it is asked for.
struct Buffers {
    // Adding to the end of a deque moves no earlier element, so each pointer handed out stays good
    // for as long as this object lives.
    std::deque<std::vector<uint32_t>> made;

    ImageLib::PixelTarget Target()
    {
        ImageLib::PixelTarget target;
        // The lambda captures nothing and reaches its object through the context pointer. The
        // Buffers must therefore outlive both the load and the use of the picture's pixels.
        target.make = [](void* context, int width, int height) {
            auto* buffers = static_cast<Buffers*>(context);
            buffers->made.emplace_back(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
            return buffers->made.back().data();
        };
        target.context = this;
        return target;
    }
};

TEST(ImageLibTarget, EveryDecoderWritesThePicturesPixelsIntoTheTarget)
{
    TempDir dir;
    WritePng(dir / "a.png", 3, 2, Pattern(3, 2, 5));
    WriteFile(dir / "b.tga", SolidTga(2, 2, 0xFF445566));
    WriteFile(dir / "c.gif", TwoColourGif(0x112233, 0x445566));
    ASSERT_TRUE(ImageLib::WriteJPEGImage(dir / "d.jpg", *MakeImage(8, 8, Pattern(8, 8, 2))));
    // A file the first decoder of the search refuses: the next one's picture is kept.
    WriteFile(dir / "e.tga", "not a tga");
    WritePng(dir / "e.png", 1, 1, {0xFF000008});
    // The main picture and its companion: the target holds the main one,
    // with the companion's alpha.
    WritePng(dir / "f.png", 2, 1, {0xFF102030, 0xFF405060});
    WritePng(dir / "_f.png", 2, 1, {0xFF0000AA, 0xFF000055});

    for (const char* name : {"a.png", "b.tga", "c.gif", "d.jpg", "e", "f"}) {
        SCOPED_TRACE(name);
        Buffers buffers;
        std::unique_ptr<ImageLib::Image> image = ImageLib::GetImage(dir / name, true, buffers.Target());
        // The same file loaded without a target is the reference. This allows an exact comparison
        // even for the JPEG, whose pixels differ from the pattern it was written from.
        std::unique_ptr<ImageLib::Image> plain = ImageLib::GetImage(dir / name, true);
        ASSERT_TRUE(image);
        ASSERT_TRUE(plain);
        ASSERT_FALSE(buffers.made.empty());
        // A search or a companion may ask for more than one buffer, so it is the last one that
        // must hold the finished picture. The image only borrows it and must not free it, hence
        // the mOwnsBits check.
        EXPECT_EQ(image->mBits, buffers.made.back().data());
        EXPECT_FALSE(image->mOwnsBits);
        EXPECT_EQ(image->GetWidth(), plain->GetWidth());
        EXPECT_EQ(buffers.made.back(), Pixels(*plain));
    }
}

TEST(ImageLibTarget, ACompanionAloneEndsInTheTargetAndNothingReadMakesNothing)
{
    TempDir dir;
    WriteFile(dir / "cursor_.gif", TwoColourGif(0x1234C0, 0xABCD07));
    Buffers alone;
    std::unique_ptr<ImageLib::Image> only = ImageLib::GetImage(dir / "cursor", true, alone.Target());
    ASSERT_TRUE(only);
    // Exactly one buffer: the companion is decoded into the target and recoloured there, with no
    // second buffer requested for the result.
    ASSERT_EQ(alone.made.size(), 1u);
    EXPECT_EQ(only->mBits, alone.made[0].data());
    EXPECT_EQ(alone.made[0], (std::vector<uint32_t>{0xC0FFFFFF, 0x07FFFFFF}));

    // When no file is found, the target's make function must not be called at all.
    Buffers none;
    EXPECT_FALSE(ImageLib::GetImage(dir / "missing", true, none.Target()));
    EXPECT_TRUE(none.made.empty());
}

// --- Writers ------------------------------------------------------------------

TEST(ImageLibWriters, PngKeepsEveryChannelExactly)
{
    TempDir dir;
    std::vector<uint32_t> px = Pattern(17, 9, 4);
    // The two extremes: a fully transparent black pixel and an opaque white one.
    px[0] = 0x00000000;
    px[1] = 0xFFFFFFFF;
    std::unique_ptr<ImageLib::Image> image = MakeImage(17, 9, px);
    ASSERT_TRUE(ImageLib::WritePNGImage(dir / "shot.png", *image));
    auto back = ImageLib::GetPNGImage(dir / "shot.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetWidth(), 17);
    EXPECT_EQ(back->GetHeight(), 9);
    EXPECT_EQ(Pixels(*back), px);

    // Writing again replaces the file.
    std::unique_ptr<ImageLib::Image> small = MakeImage(1, 1, {0x01020304});
    ASSERT_TRUE(ImageLib::WritePNGImage(dir / "shot.png", *small));
    auto again = ImageLib::GetPNGImage(dir / "shot.png");
    ASSERT_TRUE(again);
    EXPECT_EQ(Pixels(*again), std::vector<uint32_t>{0x01020304});
}

TEST(ImageLibWriters, JpegDropsAlphaAndKeepsColourClose)
{
    TempDir dir;
    // Flat 16 x 16 blocks (whole blocks of subsampled colour) survive
    // quality 80 almost unchanged.
    const int w = 64, h = 32;
    std::vector<uint32_t> px(w * h);
    const uint32_t blocks[] = {0x00FF0000, 0x8000FF00, 0x400000FF, 0xFF808080, 0x12FFFFFF, 0xFF000000, 0xFFC08040,
                               0xFF2060A0};
    // Four blocks across and two down. The pixel x = 40, y = 20 lies in block 1 * 4 + 2 = 6, which
    // is 0xFFC08040.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[y * w + x] = blocks[(y / 16) * 4 + x / 16];
    std::unique_ptr<ImageLib::Image> image = MakeImage(w, h, px);
    ASSERT_TRUE(ImageLib::WriteJPEGImage(dir / "thumb.jpg", *image));
    auto back = ImageLib::GetJPEGImage(dir / "thumb.jpg");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetWidth(), w);
    ASSERT_EQ(back->GetHeight(), h);
    // JPEG stores no alpha and the reader returns opaque pixels, so the expected picture gets
    // alpha 0xFF whatever the source had.
    std::vector<uint32_t> opaque = px;
    for (uint32_t& p : opaque)
        p |= 0xFF000000;
    // Only columns and rows 4 to 11 of each 16 x 16 block are compared, and each channel may be
    // off by up to 8.
    EXPECT_TRUE(NearInBlocks(opaque, Pixels(*back), w, 16, 8));
}

TEST(ImageLibWriters, FailWhenTheFileCannotBeMadeOrThereAreNoPixels)
{
    TempDir dir;
    std::unique_ptr<ImageLib::Image> image = MakeImage(1, 1, {0xFF000000});
    // A plain file takes the name that the writers below would need as a folder.
    WriteFile(dir / "file", "x");
    // A folder of that name cannot be made: a file is in the way.
    EXPECT_FALSE(ImageLib::WritePNGImage(dir / "file/shot.png", *image));
    EXPECT_FALSE(ImageLib::WriteJPEGImage(dir / "file/shot.jpg", *image));
    // A default image has no pixels, and both writers must report failure for it instead of
    // writing a file.
    ImageLib::Image empty;
    EXPECT_FALSE(ImageLib::WritePNGImage(dir / "empty.png", empty));
    EXPECT_FALSE(ImageLib::WriteJPEGImage(dir / "empty.jpg", empty));
}

// --- Files from a mounted pack ----------------------------------------------

TEST(ImageLibPack, PictureAndCompanionComeFromThePack)
{
    TempDir dir;
    std::vector<uint32_t> main = Pattern(4, 3, 11);
    std::vector<uint32_t> alpha = Pattern(4, 3, 12);
    WritePng(dir / "m.png", 4, 3, main);
    WritePng(dir / "a.png", 4, 3, alpha);
    // The stored names use backslashes and differ in case from each other and from the name asked
    // for below. The lookup must ignore both differences, for the picture and for its companion.
    std::string pack = paktest::Scramble(paktest::PlainPack({
        {"IMAGELIBPACKTEST\\Ball.png", testsupport::ReadFile(dir / "m.png")},
        {"imagelibpacktest\\_ball.png", testsupport::ReadFile(dir / "a.png")},
    }));
    WriteFile(dir / "test.pak", pack);
    ASSERT_NE(gPakInterface, nullptr);
    // The pack is added to the global interface and this test does not take it out again. The
    // folder name inside it is particular to this test, which keeps its entries apart from other
    // tests' files.
    ASSERT_TRUE(gPakInterface->AddPakFile(dir / "test.pak"));

    auto image = ImageLib::GetImage("ImageLibPackTest/ball");
    ASSERT_TRUE(image);
    // The same rule as for loose files: colour from the main picture, alpha from the companion's
    // blue.
    for (std::size_t i = 0; i < main.size(); ++i)
        EXPECT_EQ(image->GetBits()[i], (main[i] & 0xFFFFFF) | (alpha[i] & 0xFF) << 24) << i;
}

} // namespace imagelibfiletest
