// Loading resource groups, looking resources up and unloading them, on a
// headless application with a sound manager of the test's own.
#include "framework/resources/ResourceManager.h"

#include "audio/SoundManager.h"
#include "graphics/ImageLib.h"
#include "graphics/display/SysFont.h"
#include "graphics/fonts/ImageFont.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace KorvoTest {
namespace {

using ImageRes = ResourceManager::ImageRes;
using SoundRes = ResourceManager::SoundRes;
using FontRes = ResourceManager::FontRes;

// Hands out free ids from the bottom and remembers what was asked of it.
class FakeSoundManager : public SoundManager {
public:
    bool Initialized() override { return true; }
    int LoadSound(const std::string&) override { return -1; }
    // A name in mMissing fails before anything is recorded, so the id stays free and mLoads counts
    // successful loads alone.
    bool LoadSoundAt(unsigned int id, const std::string& fileName) override
    {
        if (mMissing.count(fileName) != 0)
            return false;
        mLoaded[id] = fileName;
        ++mLoads;
        return true;
    }
    // Erasing the entry frees the id for GetFreeSoundId. mReleased keeps the order of the calls,
    // even for an id with nothing loaded.
    void ReleaseSound(unsigned int id) override
    {
        mLoaded.erase(id);
        mReleased.push_back(int(id));
    }
    void SetVolume(double) override {}
    bool SetBaseVolume(unsigned int id, double volume) override
    {
        mBaseVolume[id] = volume;
        return true;
    }
    bool SetBasePan(unsigned int id, int pan) override
    {
        mBasePan[id] = pan;
        return true;
    }
    SoundInstance* GetSoundInstance(unsigned int) override { return nullptr; }
    void ReleaseSounds() override {}
    void ReleaseChannels() override {}
    double GetMasterVolume() override { return 1.0; }
    void SetMasterVolume(double) override {}
    void Reserved() override {}
    void SetCooperativeWindow(const void*, bool) override {}
    void StopAllSounds() override {}
    // Gives the lowest id without a loaded sound: with 0 and 2 taken it answers 1. Nothing is
    // reserved, so a second call before LoadSoundAt gives the same id. The answer is -1 once
    // mIdCount ids are taken.
    int GetFreeSoundId() override
    {
        for (int id = 0; id < mIdCount; ++id)
            if (mLoaded.count(unsigned(id)) == 0)
                return id;
        return -1;
    }
    int GetNumSounds() override { return int(mLoaded.size()); }

    int mIdCount = 256;
    int mLoads = 0;
    std::set<std::string> mMissing;
    std::map<unsigned, std::string> mLoaded;
    std::map<unsigned, double> mBaseVolume;
    std::map<unsigned, int> mBasePan;
    std::vector<int> mReleased;
};

// Writes a PNG file of the scratch folder, each pixel from the function.
void WritePng(const std::string& path, int width, int height, const std::function<uint32_t(int, int)>& pixel)
{
    ImageLib::Image image;
    image.mWidth = width;
    image.mHeight = height;
    image.mBits = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * size_t(width) * size_t(height)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.mBits[y * width + x] = pixel(x, y);
    // An ASSERT ends only this helper, not the test that called it; a test whose picture could not
    // be written runs on without the file.
    ASSERT_TRUE(ImageLib::WritePNGImage(path, image));
}

uint32_t Opaque(int, int)
{
    return 0xFF336699;
}

const std::string kDataFont = std::string(KORVO_DATA_DIR) + "/fonts/DejaVuSans12";

// Google Test builds a new fixture for each test, so records, loaded groups, sound ids and held
// errors start fresh. Tests write pictures, register records with Manifest, then drive Manager()
// and look into the records.
class ResourceLoadTest : public ::testing::Test {
protected:
    ResourceLoadTest()
    {
        mApp.mChangeDirTo = mEnv.mDir.Path();
        mApp.Init();
        // The fake stands in for the application's own manager, which the
        // application deletes again at its end.
        mAppSounds = mApp.mSoundManager;
        mApp.mSoundManager = &mSounds;
    }
    // This body runs before the members are destroyed. Without it mApp would keep a pointer to
    // mSounds, which is destroyed first and was never allocated with new, and would delete it,
    // while its own manager would be lost.
    ~ResourceLoadTest() override { mApp.mSoundManager = mAppSounds; }

    ResourceManager& Manager() { return *mApp.mResourceManager; }

    // Reads a manifest of one group "G" around the body.
    void Manifest(const std::string& body, const std::string& file = "resources.xml")
    {
        testsupport::WriteFile(mEnv.mDir / file,
                               "<ResourceManifest><Resources id=\"G\">" + body + "</Resources></ResourceManifest>");
        // The read also answers false while an earlier error is held, so after a failed load a new
        // load has to start before this helper is called again.
        ASSERT_TRUE(Manager().ParseResourcesFile(file)) << Manager().GetErrorText();
    }
    std::string Path(const std::string& name) { return mEnv.mDir / name; }

    // Looks into the record itself, since GetImage would load the image on demand and hide whether
    // the manager had done so. An unknown id makes at() throw, which fails the test.
    ImageRes* Image(const std::string& id)
    {
        return static_cast<ImageRes*>(Manager().mImageMap.at(id).get());
    }
    MemoryImage* Loaded(const std::string& id) { return Image(id)->mImage.GetDDImage(); }
    SoundRes* Sound(const std::string& id) { return static_cast<SoundRes*>(Manager().mSoundMap.at(id).get()); }
    FontRes* Font(const std::string& id) { return static_cast<FontRes*>(Manager().mFontMap.at(id).get()); }

    // The error of a throwing lookup.
    template <class Lookup>
    std::string Thrown(Lookup lookup)
    {
        // The text is returned rather than a flag, so one comparison checks both that the lookup
        // threw and which error it carried.
        try {
            lookup();
        } catch (const ResourceManagerException& e) {
            return e.what();
        }
        return "(nothing thrown)";
    }

    AppEnvironment mEnv;
    TestKorvoApp mApp;
    FakeSoundManager mSounds;
    SoundManager* mAppSounds = nullptr;
};

TEST_F(ResourceLoadTest, AGroupLoadsStepByStepThenWholeAndNoRecordTwice)
{
    WritePng(Path("a.png"), 4, 2, Opaque);
    // An Image or Sound without an id takes the file name without folder and extension: a.png
    // becomes a, snd/boom.wav becomes boom.
    Manifest("<Image path=\"a.png\"/><Image id=\"Canvas\" path=\"!program\"/>"
             "<Sound path=\"snd/boom.wav\"/><Font id=\"Text\" path=\"" + kDataFont + "\" tags=\"x, y\"/>");
    Manifest("<Image id=\"Other\" path=\"a.png\"/>", "more.xml"); // a second manifest adds to the group

    // G holds five records: a, Canvas, boom, Text and Other. The count for a named group leaves
    // out Canvas, which the program makes, so it is 4.
    EXPECT_EQ(Manager().GetNumResources("G"), 4);
    EXPECT_EQ(Manager().GetNumResources("g"), 0); // the count compares names exactly
    EXPECT_EQ(Manager().GetNumResources(""), 5);   // every record, the program's too

    Manager().StartLoadResources("G");
    int steps = 0;
    // LoadNextResource answers true for each record it loaded and false both at the end and on an
    // error, which is why HadError is checked after the loop. Canvas takes no step; Other takes
    // one although its picture is already there.
    while (Manager().LoadNextResource())
        ++steps;
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(Manager().HadError()) << Manager().GetErrorText();

    SharedImageRef a = Manager().GetImageThrow("a");
    ASSERT_NE(a.GetDDImage(), nullptr);
    EXPECT_EQ(a.GetDDImage()->GetWidth(), 4);
    EXPECT_EQ(a.GetDDImage(), Loaded("Other")); // one shared image
    EXPECT_EQ(Manager().GetSoundThrow("boom"), 0);
    EXPECT_EQ(mSounds.mLoaded.at(0), "snd/boom.wav");
    ImageFont* font = dynamic_cast<ImageFont*>(Manager().GetFontThrow("Text"));
    ASSERT_NE(font, nullptr);
    // The tag list is split at the comma, the blank after it is dropped, and tags match without
    // regard to case: "x, y" answers to X and y.
    EXPECT_TRUE(font->HasTag("X"));
    EXPECT_TRUE(font->HasTag("y"));
    EXPECT_GT(font->StringWidth(u"Mahjong"), 0);
    EXPECT_TRUE(Image("Canvas")->mImage.mSharedImage == nullptr); // the program makes it

    // Everything is loaded: a whole load loads nothing more and succeeds.
    EXPECT_TRUE(Manager().LoadResources("G"));
    EXPECT_EQ(mSounds.mLoads, 1);
    // Loaded groups are found without regard to case, unlike the names compared by
    // GetNumResources.
    EXPECT_EQ(Manager().mLoadedGroups.count("g"), 1u);

    // A group the manifest never named loads as empty.
    EXPECT_TRUE(Manager().LoadResources("Nowhere"));
    EXPECT_EQ(Manager().mLoadedGroups.count("Nowhere"), 1u);
}

TEST_F(ResourceLoadTest, AFailedLoadStopsTheGroupUntilTheNextStart)
{
    WritePng(Path("one.png"), 2, 2, Opaque);
    Manifest("<Image path=\"one.png\"/><Image path=\"two.png\"/><Sound path=\"s.wav\"/>");

    // two.png has not been written yet. Records load in manifest order, so one is ready by then
    // and s is not reached.
    EXPECT_FALSE(Manager().LoadResources("G"));
    EXPECT_TRUE(Manager().HadError());
    EXPECT_EQ(Manager().GetErrorText(), "Failed to load image: two.png");
    EXPECT_NE(Loaded("one"), nullptr);
    EXPECT_EQ(Sound("s")->mSoundId, -1); // the rest of the group waits
    EXPECT_FALSE(Manager().LoadNextResource());
    EXPECT_EQ(Manager().mLoadedGroups.count("G"), 0u);

    // The next start retries from the top and passes over what is loaded.
    MemoryImage* one = Loaded("one");
    WritePng(Path("two.png"), 2, 2, Opaque);
    mApp.UpdateFrames(); // lets the record of the failed image go
    Manager().StartLoadResources("G");
    EXPECT_FALSE(Manager().HadError());
    int steps = 0;
    while (Manager().LoadNextResource())
        ++steps;
    // The record one costs no step, as it is already loaded; two and s make up the 2.
    EXPECT_EQ(steps, 2) << Manager().GetErrorText();
    EXPECT_EQ(Loaded("one"), one);
    EXPECT_NE(Loaded("two"), nullptr);
    EXPECT_EQ(Sound("s")->mSoundId, 0);
}

TEST_F(ResourceLoadTest, ThrowingLookupsNeverLoadAndCarryTheFirstError)
{
    WritePng(Path("a.png"), 2, 2, Opaque);
    Manifest("<Image path=\"a.png\"/><Image id=\"Canvas\" path=\"!program\"/><Sound path=\"s.wav\"/>"
             "<Sound id=\"Beep\" path=\"!program\"/><Font id=\"F\" path=\"" + kDataFont + "\"/>"
             "<Font id=\"Made\" path=\"!program\"/>");

    EXPECT_EQ(Thrown([&] { Manager().GetImageThrow("a"); }), "Image resource not found: a");
    // Until a load starts, every throw carries that first error.
    EXPECT_EQ(Thrown([&] { Manager().GetSoundThrow("s"); }), "Image resource not found: a");
    // Starting a group that does not exist loads nothing and serves here just to clear the held
    // error before the next lookup.
    Manager().StartLoadResources("Nothing");
    EXPECT_EQ(Thrown([&] { Manager().GetSoundThrow("s"); }), "Sound resource not found: s");
    Manager().StartLoadResources("Nothing");
    EXPECT_EQ(Thrown([&] { Manager().GetFontThrow("F"); }), "Font resource not found: F");
    Manager().StartLoadResources("Nothing");
    EXPECT_EQ(Thrown([&] { Manager().GetImageThrow("unknown"); }), "Image resource not found: unknown");
    Manager().StartLoadResources("Nothing");
    EXPECT_EQ(Thrown([&] { Manager().GetImageThrow("Canvas"); }), "Image resource not found: Canvas");

    // The non-throwing lookup loads an image on demand; never one of the program's.
    Manager().StartLoadResources("Nothing");
    EXPECT_NE(Manager().GetImage("a").GetDDImage(), nullptr);
    EXPECT_NE(Manager().GetImageThrow("a").GetDDImage(), nullptr);
    EXPECT_EQ(Manager().GetImage("Canvas").mSharedImage, nullptr);
    EXPECT_EQ(Manager().GetImage("unknown").mSharedImage, nullptr);
    // Fonts are not loaded on demand: F is registered with a file, yet the answer is null and no
    // error is raised.
    EXPECT_EQ(Manager().GetFont("F"), nullptr);
    EXPECT_EQ(Manager().GetFont("unknown"), nullptr);
    EXPECT_FALSE(Manager().HadError());

    // Missing program resources may be allowed: they answer empty.
    Manager().mAllowMissingProgramResources = true;
    EXPECT_EQ(Manager().GetImageThrow("Canvas").mSharedImage, nullptr);
    EXPECT_EQ(Manager().GetSoundThrow("Beep"), -1);
    EXPECT_EQ(Manager().GetFontThrow("Made"), nullptr);
    EXPECT_FALSE(Manager().HadError());
    EXPECT_EQ(Thrown([&] { Manager().GetSoundThrow("s"); }), "Sound resource not found: s");
}

TEST_F(ResourceLoadTest, AGroupUnloadsByItsExactNameAndLoadsAgain)
{
    WritePng(Path("a.png"), 2, 2, Opaque);
    Manifest("<Image path=\"a.png\"/><Sound path=\"s.wav\"/><Font id=\"F\" path=\"" + kDataFont + "\"/>");
    ASSERT_TRUE(Manager().LoadResources("G"));

    // Another letter case forgets the group but unloads nothing.
    EXPECT_EQ(Manager().DeleteResources("g"), 1);
    // DeleteResources answers with the number of entries erased from mLoadedGroups, which ignores
    // case, so g erases G. Records are picked by their exact group name, and none says g, so
    // nothing is released. The second call finds no entry and answers 0.
    EXPECT_EQ(Manager().mLoadedGroups.count("G"), 0u);
    EXPECT_NE(Loaded("a"), nullptr);
    EXPECT_EQ(Manager().DeleteResources("g"), 0);

    ASSERT_TRUE(Manager().LoadResources("G"));
    EXPECT_EQ(Manager().DeleteResources("G"), 1);
    EXPECT_EQ(Image("a")->mImage.mSharedImage, nullptr);
    EXPECT_EQ(Sound("s")->mSoundId, -1);
    EXPECT_EQ(mSounds.mReleased, std::vector<int>{0});
    EXPECT_EQ(Font("F")->mFont, nullptr);
    // This throw leaves an error behind; the LoadResources that follows clears it as it starts.
    EXPECT_EQ(Thrown([&] { Manager().GetImageThrow("a"); }), "Image resource not found: a");

    // The records stay and load again.
    ASSERT_TRUE(Manager().LoadResources("G"));
    EXPECT_NE(Loaded("a"), nullptr);
    EXPECT_EQ(Sound("s")->mSoundId, 0);
    EXPECT_NE(Manager().GetFont("F"), nullptr);

    // The empty name unloads every record.
    EXPECT_EQ(Manager().DeleteResources(""), 0);
    // The answer above is 0 although every record was unloaded: it counts entries of
    // mLoadedGroups, and no group has the empty name.
    EXPECT_EQ(Font("F")->mFont, nullptr);
    EXPECT_EQ(Sound("s")->mSoundId, -1);
}

TEST_F(ResourceLoadTest, AlphaFilesSetTheAlphaOfANewSharedImageOnce)
{
    WritePng(Path("a.png"), 4, 2, Opaque);
    // The lowest byte holds 60 * x + y, at most 60 * 3 + 1 = 181, so each of the eight pixels has
    // its own value below 256. The test expects that byte as the alpha of a.png.
    WritePng(Path("mask.png"), 4, 2, [](int x, int y) { return 0xFF000000u | uint32_t(x * 60 + y); });
    WritePng(Path("b.png"), 4, 2, Opaque);
    // The cell is 2 by 2 because b.png is 4 by 2 with two columns. Its four values are 1, 11, 101
    // and 111.
    WritePng(Path("cell.png"), 2, 2, [](int x, int y) { return 0xFF000000u | uint32_t(10 * x + 100 * y + 1); });
    // Had this file been applied to the shared image, every alpha would be 7, and the comparison
    // with the values of mask.png below would fail.
    WritePng(Path("other.png"), 4, 2, [](int, int) { return 0xFF000007u; });
    Manifest("<Image path=\"a.png\" nopal alphaimage=\"mask.png\"/>"
             "<Image id=\"again\" path=\"A.PNG\" alphaimage=\"other.png\"/>"
             "<Image path=\"b.png\" cols=\"2\" alphagrid=\"cell.png\"/>");
    ASSERT_TRUE(Manager().LoadResources("G")) << Manager().GetErrorText();

    uint32_t* a = Loaded("a")->GetBits();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(a[y * 4 + x] >> 24, uint32_t(x * 60 + y)) << x << "," << y;
            EXPECT_EQ(a[y * 4 + x] & 0xFFFFFF, 0x336699u);
        }
    // The same file by another spelling shares the image and its alpha.
    EXPECT_EQ(Loaded("again"), Loaded("a"));
    EXPECT_EQ(Image("a")->mImage.mSharedImage->mRefCount, 2);

    // The grid file repeats in every cell: x % 2 is the column within the cell, so pixel 3, 1 gets
    // 10 * 1 + 100 * 1 + 1 = 111, the same as pixel 1, 1.
    uint32_t* b = Loaded("b")->GetBits();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(b[y * 4 + x] >> 24, uint32_t(10 * (x % 2) + 100 * y + 1)) << x << "," << y;
}

TEST_F(ResourceLoadTest, AlphaFileErrorsNameBothFiles)
{
    WritePng(Path("a.png"), 4, 2, Opaque);
    WritePng(Path("small.png"), 2, 2, Opaque);
    struct Case {
        const char* image;
        const char* error;
    };
    // A whole alpha file must be as large as the picture: 4 by 2 against 2 by 2 fails. A grid file
    // must be as large as one cell: with two rows a cell of a.png is 4 by 1, which small.png does
    // not match.
    const Case cases[] = {
        {"<Image path=\"a.png\" alphaimage=\"small.png\"/>", "AlphaImage size mismatch between a.png and small.png"},
        {"<Image path=\"a.png\" alphaimage=\"gone.png\"/>", "Failed to load image: gone.png"},
        {"<Image path=\"a.png\" rows=\"2\" alphagrid=\"small.png\"/>",
         "GridAlphaImage size mismatch between a.png and small.png"},
        {"<Image path=\"a.png\" alphagrid=\"gone.png\"/>", "Failed to load image: gone.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        // A manager of its own lets each case register the id a again without a clash, while the
        // application behind them stays the same.
        ResourceManager manager(&mApp);
        testsupport::WriteFile(Path("one.xml"),
                               std::string("<ResourceManifest><Resources id=\"G\">") + c.image + "</Resources>");
        ASSERT_TRUE(manager.ParseResourcesFile("one.xml"));
        EXPECT_FALSE(manager.LoadResources("G"));
        EXPECT_EQ(manager.GetErrorText(), c.error);
        // a.png itself can be read in all four cases, so this shows that the record keeps no image
        // when its alpha file fails.
        EXPECT_EQ(static_cast<ImageRes*>(manager.mImageMap.at("a").get())->mImage.mSharedImage, nullptr);
        mApp.UpdateFrames(); // the failed image goes, so the next case loads it anew
    }
}

TEST_F(ResourceLoadTest, ImageSettingsReachTheImage)
{
    WritePng(Path("strip.png"), 6, 4, Opaque);
    WritePng(Path("plain.png"), 2, 2, [](int x, int) { return x == 0 ? 0xFF0000FFu : 0x00000000u; });
    Manifest("<Image path=\"strip.png\" rows=\"2\" cols=\"3\" anim=\"loop\" framedelay=\"5\" a4r4g4b4 a8r8g8b8 "
             "minsubdivide nobits />"
             "<Image path=\"plain.png\"/>");
    ASSERT_TRUE(Manager().LoadResources("G")) << Manager().GetErrorText();

    MemoryImage* strip = Loaded("strip");
    EXPECT_EQ(strip->mRows, 2);
    EXPECT_EQ(strip->mCols, 3);
    EXPECT_EQ(strip->mTextureFlags, 4 | 8 | 1);
    ASSERT_NE(strip->mAnimInfo, nullptr);
    EXPECT_EQ(strip->mAnimInfo->mAnimType, AnimLoop);
    // A strip animates along its columns: 3 cels, not the 6 cells of the grid, and a total time of
    // 3 * 5 = 15.
    EXPECT_EQ(strip->mAnimInfo->mNumCels, 3);
    EXPECT_EQ(strip->mAnimInfo->mTotalAnimTime, 15);
    EXPECT_TRUE(strip->mPurge);

    MemoryImage* plain = Loaded("plain");
    EXPECT_EQ(plain->mAnimInfo, nullptr);
    EXPECT_FALSE(plain->mPurge);
    EXPECT_TRUE(plain->mPalletized);
    EXPECT_TRUE(plain->mHasTrans);
    EXPECT_EQ(plain->GetBits()[0], 0xFF0000FFu);
}

TEST_F(ResourceLoadTest, ARecordMadeInCodeWithoutCellsLoadsAsOneCell)
{
    WritePng(Path("a.png"), 3, 3, Opaque);
    WritePng(Path("cell.png"), 3, 3, [](int, int) { return 0xFF000040u; });
    // The parser refuses rows and cols below 1, but a record put straight into the map never
    // passes it, so the loader has to bring such values to 1 itself.
    auto res = std::make_unique<ImageRes>();
    res->mId = "coded";
    res->mPath = Path("a.png");
    res->mAlphaGridImage = Path("cell.png");
    res->mRows = 0;
    res->mCols = -4;
    // Taken before the move below, which leaves res null; the map owns the record from then on.
    ImageRes* coded = res.get();
    Manager().mImageMap["coded"] = std::move(res);

    ASSERT_NE(Manager().GetImage("coded").GetDDImage(), nullptr) << Manager().GetErrorText();
    MemoryImage* image = coded->mImage.GetDDImage();
    EXPECT_EQ(image->mRows, 1);
    EXPECT_EQ(image->mCols, 1);
    EXPECT_EQ(image->GetBits()[8] >> 24, 0x40u);
}

TEST_F(ResourceLoadTest, SoundsTakeAFreeIdAndTheirBaseVolumeAndPan)
{
    Manifest("<Sound path=\"quiet.wav\" volume=\"0\"/><Sound path=\"plain.wav\"/>"
             "<Sound path=\"left.wav\" volume=\"0.5\" pan=\"-2000\"/>");
    ASSERT_TRUE(Manager().LoadResources("G"));
    EXPECT_EQ(Sound("quiet")->mSoundId, 0);
    EXPECT_EQ(Sound("plain")->mSoundId, 1);
    EXPECT_EQ(Sound("left")->mSoundId, 2);
    // A volume of 0 is passed on as a real setting. The record plain names none, so there is no
    // entry for id 1.
    EXPECT_EQ(mSounds.mBaseVolume, (std::map<unsigned, double>{{0, 0.0}, {2, 0.5}}));
    EXPECT_EQ(mSounds.mBasePan, (std::map<unsigned, int>{{2, -2000}}));

    Manifest("<Sound path=\"gone.wav\"/>", "more.xml");
    mSounds.mMissing.insert("gone.wav");
    // G was noted as loaded before, yet a load still walks its records and finds the new one.
    EXPECT_FALSE(Manager().LoadResources("G"));
    EXPECT_EQ(Manager().GetErrorText(), "Failed to load sound: gone.wav");

    mSounds.mMissing.clear();
    // Ids 0 to 2 are taken by quiet, plain and left, so GetFreeSoundId answers -1; the file is no
    // longer missing, which leaves the ids as the only cause.
    mSounds.mIdCount = 3;
    EXPECT_FALSE(Manager().LoadResources("G"));
    EXPECT_EQ(Manager().GetErrorText(), "Out of free sound ids");
    EXPECT_EQ(Sound("gone")->mSoundId, -1);
}

TEST_F(ResourceLoadTest, FontsOfEveryKind)
{
    testsupport::WriteFile(Path("widths.txt"), "not a widths file");
    WritePng(Path("glyphs.png"), 8, 8, Opaque);
    Manifest("<Font id=\"Early\" path=\"!ref:Later\"/><Font id=\"Later\" path=\"" + kDataFont + "\"/>");
    // Early comes first in the group and refers to a font that has not been loaded yet.
    EXPECT_FALSE(Manager().LoadResources("G"));
    EXPECT_EQ(Manager().GetErrorText(), "Ref font not found: Later");

    // In order, a reference copies the font it names.
    Manager().mResGroupMap.at("G").reverse();
    ASSERT_TRUE(Manager().LoadResources("G")) << Manager().GetErrorText();
    ASSERT_NE(Manager().GetFont("Early"), nullptr);
    EXPECT_NE(Manager().GetFont("Early"), Manager().GetFont("Later"));
    EXPECT_EQ(Manager().GetFont("Early")->StringWidth(u"Tiles"), Manager().GetFont("Later")->StringWidth(u"Tiles"));

    struct Case {
        std::string font;
        std::string error;
    };
    const Case failures[] = {
        {"<Font id=\"X\" path=\"nofont.txt\"/>", "Failed to load font: nofont.txt"},
        {"<Font id=\"X\" path=\"widths.txt\" image=\"missing.png\"/>", "Failed to load image: missing.png"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.font);
        ResourceManager manager(&mApp);
        testsupport::WriteFile(Path("one.xml"), "<ResourceManifest><Resources id=\"G\">" + c.font);
        ASSERT_TRUE(manager.ParseResourcesFile("one.xml"));
        EXPECT_FALSE(manager.LoadResources("G"));
        EXPECT_EQ(manager.GetErrorText(), c.error);
        FontRes* res = static_cast<FontRes*>(manager.mFontMap.at("X").get());
        EXPECT_EQ(res->mFont, nullptr);
        EXPECT_EQ(res->mImage, nullptr); // no image kept for a font that failed
    }

    Manifest("<Font id=\"Sys\" path=\"!sys:SansSerif\" size=\"12\" bold shadow />", "sys.xml");
    ASSERT_TRUE(Manager().LoadResources("G")) << Manager().GetErrorText();
    SysFont* sys = dynamic_cast<SysFont*>(Manager().GetFont("Sys"));
    ASSERT_NE(sys, nullptr);
    EXPECT_TRUE(sys->mDrawShadow);
    EXPECT_FALSE(sys->mSimulateBold);
    EXPECT_GT(sys->StringWidth(u"Tiles"), 0);
}

TEST_F(ResourceLoadTest, ReadingAManifestBetweenLoadStepsKeepsTheLoadersPlace)
{
    WritePng(Path("a.png"), 2, 2, Opaque);
    Manifest("<Image id=\"A1\" path=\"a.png\"/><Image id=\"A2\" path=\"a.png\" variant=\"2\"/>");
    Manager().StartLoadResources("G");
    // One step loads A1 and leaves the loader standing before A2 while the second manifest is
    // read. After A2 the loader has to stop and not run on into the records of B.
    ASSERT_TRUE(Manager().LoadNextResource());

    testsupport::WriteFile(Path("b.xml"), "<ResourceManifest><Resources id=\"B\"><Image id=\"B1\" path=\"a.png\"/>"
                                          "<Image id=\"B2\" path=\"a.png\"/></Resources></ResourceManifest>");
    ASSERT_TRUE(Manager().ParseResourcesFile("b.xml"));
    EXPECT_TRUE(Manager().LoadNextResource());
    EXPECT_FALSE(Manager().LoadNextResource());
    EXPECT_FALSE(Manager().HadError());
    EXPECT_NE(Loaded("A2"), nullptr);
    EXPECT_EQ(Image("B1")->mImage.mSharedImage, nullptr);
}

} // namespace
} // namespace KorvoTest
