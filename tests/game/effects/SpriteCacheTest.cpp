// Sprite descriptions, the sprite cache and the image records it registers.
#include "core/IniFile.h"
#include "game/base/ImagesManager.h"
#include "game/effects/SpriteDescr.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/GraphicsTestSupport.h"

#include "SpriteEffectsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using Korvo::Rect;
using Calls = std::vector<std::string>;
using spritetest::SpriteFixture;

namespace {

using SpriteCacheTest = SpriteFixture;

// Wraps the lines in a [Main] section, parses that text and loads a description from it. The cells
// are returned by value because the description and the ini file end with the call.
std::vector<Rect> CellsOf(std::initializer_list<const char*> lines, Rect* active = nullptr)
{
    IniFile_t ini;
    std::string text = "[Main]\r\n";
    for (const char* line : lines) {
        text += line;
        text += "\r\n";
    }
    ini.Parse(text.data(), text.size(), true);
    SpriteDescr d;
    EXPECT_TRUE(d.LoadFromSection(ini.GetSection("Main")));
    if (active != nullptr)
        *active = d.activeRect;
    return d.cells;
}

} // namespace

TEST(SpriteDescr, CellsFromListAndGrid)
{
    struct Case {
        const char* name;
        std::initializer_list<const char*> lines;
        std::vector<Rect> cells;
        Rect active;
    };
    // The grid steps by the size of the first rectangle, row by row. Its first cell is that
    // rectangle and is not added again: two listed ones plus a 2 x 1 grid give three cells, the
    // last at x = 1 + 3 = 4. ActiveRect counts cells from 0 and defaults to the first.
    const Case cases[] = {
        {"grid of 4 x 2 from the first rectangle",
         {"Rects=0,0,32,32", "ColCount=4", "RowCount=2"},
         {Rect(0, 0, 32, 32), Rect(32, 0, 32, 32), Rect(64, 0, 32, 32), Rect(96, 0, 32, 32), Rect(0, 32, 32, 32),
          Rect(32, 32, 32, 32), Rect(64, 32, 32, 32), Rect(96, 32, 32, 32)},
         Rect(0, 0, 32, 32)},
        {"listed rectangles come before the grid",
         {"Rects= 1,2,3,4 ; 5,6,7,8 ;", "ColCount=2", "RowCount=1", "ActiveRect=2"},
         {Rect(1, 2, 3, 4), Rect(5, 6, 7, 8), Rect(4, 2, 3, 4)},
         Rect(4, 2, 3, 4)},
        {"a short item keeps zeros for what it lacks", {"Rects=1,2;x"}, {Rect(1, 2, 0, 0), Rect()}, Rect(1, 2, 0, 0)},
        {"a grid without a first rectangle has no cells", {"ColCount=3", "RowCount=3"}, {}, Rect()},
        {"an active index naming no cell leaves the active rectangle empty",
         {"Rects=1,1,5,5", "ActiveRect=1"},
         {Rect(1, 1, 5, 5)},
         Rect()},
        {"a negative active index too", {"Rects=1,1,5,5", "ActiveRect=-1"}, {Rect(1, 1, 5, 5)}, Rect()},
        {"negative grid counts give no grid", {"Rects=0,0,2,2", "ColCount=-3", "RowCount=2"}, {Rect(0, 0, 2, 2)},
         Rect(0, 0, 2, 2)},
    };
    for (const Case& c : cases) {
        // No case expects -9, so a match proves that the value was really written, also where an
        // empty rectangle is expected.
        Rect active(-9, -9, -9, -9);
        EXPECT_EQ(CellsOf(c.lines, &active), c.cells) << c.name;
        EXPECT_EQ(active, c.active) << c.name;
    }
}

TEST(SpriteDescr, CellCountIsBounded)
{
    // The product of these counts does not fit in 32 bits, so the limit has to hold without
    // relying on it. The cells are 1 wide and all fall into the first row, so the last one sits at
    // x = kMaxCells - 1.
    const std::vector<Rect> grid = CellsOf({"Rects=0,0,1,1", "ColCount=2000000000", "RowCount=2000000000"});
    EXPECT_EQ(grid.size(), size_t(SpriteDescr::kMaxCells));
    EXPECT_EQ(grid.back(), Rect(SpriteDescr::kMaxCells - 1, 0, 1, 1));

    std::string many = "Rects=";
    for (int i = 0; i < SpriteDescr::kMaxCells + 50; ++i)
        many += "0,0,1,1;";
    EXPECT_EQ(CellsOf({many.c_str()}).size(), size_t(SpriteDescr::kMaxCells));

    // Coordinates far beyond the int range read clamped and never overflow.
    const std::vector<Rect> far =
        CellsOf({"Rects=99999999999,-99999999999,2147483647,2147483647", "ColCount=3", "RowCount=1"});
    // Stops the test here if the size is wrong, since the next line indexes the vector.
    ASSERT_EQ(far.size(), 3u);
    // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit in
    // an int before the minus is applied.
    EXPECT_EQ(far[0], Rect(2147483647, -2147483647 - 1, 2147483647, 2147483647));
}

TEST(SpriteDescr, AssignAndSetRects)
{
    SpriteDescr a;
    a.imageFile = "img";
    a.alphaFile = "alpha";
    a.attributes = "nopal";
    a.cells = {Rect(1, 2, 3, 4)};
    a.activeRect = Rect(1, 2, 3, 4);
    a.name = "key";
    a.offsetX = 5;
    a.offsetY = 6;
    // Both descriptions end up pointing to this stack object, so a SpriteDescr must not delete its
    // image.
    Korvo::MemoryImage image(nullptr);
    a.image = &image;

    SpriteDescr b;
    // Takes over the image pointer, cells, active rectangle, name and offsets. The two file names
    // and the attributes text stay behind, so b keeps its own empty ones.
    b.Assign(a);
    EXPECT_EQ(b.image, &image);
    EXPECT_EQ(b.cells, a.cells);
    EXPECT_EQ(b.activeRect, a.activeRect);
    EXPECT_EQ(b.name, "key");
    EXPECT_EQ(b.offsetX, 5);
    EXPECT_EQ(b.offsetY, 6);
    EXPECT_TRUE(b.imageFile.empty());
    EXPECT_TRUE(b.alphaFile.empty());
    EXPECT_TRUE(b.attributes.empty());

    // Replaces the cells with that many copies of one rectangle; a negative count acts as 0 and
    // empties the list.
    b.SetRects(3, Rect(0, 0, 9, 9));
    EXPECT_EQ(b.cells, (std::vector<Rect>(3, Rect(0, 0, 9, 9))));
    b.SetRects(-2, Rect());
    EXPECT_TRUE(b.cells.empty());
}

TEST(SpriteDescr, DrawsTheActiveRectangleOnlyWhenItLiesInTheImage)
{
    Korvo::MemoryImage image(nullptr);
    image.Create(64, 32);
    image.mFileName = "sheet";
    struct Case {
        Rect active;
        bool centred;
        const char* expected; // null: nothing
    };
    // The image is 64 x 32. The third case reaches 56 + 16 = 72 and is dropped whole, not clipped.
    // In the centred case the integer halves of 15 x 9 are 7 and 4, which moves 40,50 to 33,46.
    const Case cases[] = {
        {Rect(16, 0, 16, 16), false, "Blit(sheet 40,50 src=16,0,16,16 #ffffffff m0)"},
        {Rect(16, 0, 15, 9), true, "Blit(sheet 33,46 src=16,0,15,9 #ffffffff m0)"},
        {Rect(56, 0, 16, 16), false, nullptr}, // past the right edge
        {Rect(0, -1, 8, 8), false, nullptr},
        {Rect(), false, nullptr},
    };
    for (const Case& c : cases) {
        gfxtest::RecordingImage dest(200, 200);
        Korvo::Graphics g(&dest);
        SpriteDescr d;
        d.image = &image;
        d.activeRect = c.active;
        d.Draw(g, 40.5f, 50.9f, c.centred);
        EXPECT_EQ(dest.Take(), c.expected ? Calls{c.expected} : Calls{}) << c.active.mX << "," << c.active.mY;
    }
    // A valid rectangle without an image draws nothing either.
    SpriteDescr none;
    none.activeRect = Rect(0, 0, 4, 4);
    gfxtest::RecordingImage dest(10, 10);
    Korvo::Graphics g(&dest);
    none.Draw(g, 0, 0, false);
    EXPECT_TRUE(dest.Take().empty());
}

TEST_F(SpriteCacheTest, GetSpriteReadsEachFileOnceAndKeepsThePointer)
{
    const std::string file = Write("a.spr", {"[Main]", "ImageFile=images/a", "Rects=0,0,8,8;8,0,8,8"});
    // The first flag asks for the image to be looked up, the second for its record to be
    // registered. Neither affects which description is returned: the cache is keyed by the file
    // path.
    SpriteDescr* first = GetSprite(file, false, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, file);
    EXPECT_EQ(first->cells.size(), 2u);
    EXPECT_EQ(SpriteCache::Find(file), first);

    // The file is gone: a second read would fail, so the same pointer proves
    // the file was read once.
    ASSERT_EQ(std::remove(file.c_str()), 0);
    // The flags are swapped compared with the first call, and the cached entry is still the one
    // found.
    EXPECT_EQ(GetSprite(file, true, false), first);
    EXPECT_EQ(SpriteCache::Entries().size(), 1u);
}

TEST_F(SpriteCacheTest, UnreadableSpriteFileIsNotCached)
{
    const std::string missing = mDir / "missing.spr";
    EXPECT_EQ(GetSprite(missing, true, true), nullptr);
    EXPECT_EQ(SpriteCache::Find(missing), nullptr);
    EXPECT_TRUE(SpriteCache::Entries().empty());
    // Registration was asked for, but without a description there is no image name to register.
    EXPECT_TRUE(mManager->mImageMap.empty());

    // Once the file exists, the next request reads it.
    Write("missing.spr", {"[Main]", "ImageFile=i", "Rects=0,0,1,1"});
    EXPECT_NE(GetSprite(missing, false, false), nullptr);
}

TEST_F(SpriteCacheTest, DeleteAllEmptiesTheMap)
{
    const std::string file = Write("b.spr", {"[Main]", "ImageFile=b", "Rects=0,0,4,4"});
    // The pointer is checked but not kept, because DeleteAll ends the life of every description
    // handed out so far.
    ASSERT_NE(GetSprite(file, false, false), nullptr);
    SpriteCache::DeleteAll();
    EXPECT_TRUE(SpriteCache::Entries().empty());
    EXPECT_EQ(SpriteCache::Find(file), nullptr);
    // A later request reads afresh instead of handing out a deleted entry.
    SpriteDescr* again = GetSprite(file, false, false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->cells.size(), 1u);
    SpriteCache::DeleteAll();
    SpriteCache::DeleteAll(); // twice is harmless
}

TEST_F(SpriteCacheTest, RegistrationFlagsFromTheAttributesText)
{
    struct Case {
        const char* attributes;
        bool palletize, a4r4g4b4, ddsurface, purgeBits, a8r8g8b8, minsubdivide, noalpha;
    };
    // Words are found whatever separates them: comma, space or semicolon. Palletizing is on unless
    // nopal turns it off, and nobits3d and nobits2d both lead to the same purge flag.
    const Case cases[] = {
        {"", true, false, false, false, false, false, false},
        {"nopal", false, false, false, false, false, false, false},
        {"a4r4g4b4,ddsurface", true, true, true, false, false, false, false},
        {"nobits3d", true, false, false, true, false, false, false},
        {"nobits2d a8r8g8b8", true, false, false, true, true, false, false},
        {"minsubdivide;noalpha;nopal", false, false, false, false, false, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // n is already raised when the next line reads it, so the first case has n = 1 and gets an
        // alpha image, the second none, and so on in turn. The checks below use the same raised
        // value.
        const std::string id = "images/f" + std::to_string(n++);
        EXPECT_TRUE(ImagesManager::AddSpriteImage(id, n % 2 ? "images/alpha" : "", c.attributes));
        Korvo::ResourceManager::ImageRes* res = Record(id);
        ASSERT_NE(res, nullptr) << c.attributes;
        EXPECT_EQ(res->mPath, id);
        EXPECT_EQ(res->mAlphaImage, n % 2 ? "images/alpha" : "");
        EXPECT_FALSE(res->mFromProgram);
        EXPECT_EQ(res->mPalletize, c.palletize) << c.attributes;
        EXPECT_EQ(res->mA4R4G4B4, c.a4r4g4b4) << c.attributes;
        EXPECT_EQ(res->mDDSurface, c.ddsurface) << c.attributes;
        EXPECT_EQ(res->mPurgeBits, c.purgeBits) << c.attributes;
        EXPECT_EQ(res->mA8R8G8B8, c.a8r8g8b8) << c.attributes;
        EXPECT_EQ(res->mMinimizeSubdivisions, c.minsubdivide) << c.attributes;
        // noalpha has no flag field checked here; it is looked up by its key in the record's
        // attribute map.
        EXPECT_EQ(res->mXMLAttributes.count(u"noalpha") == 1, c.noalpha) << c.attributes;
    }
    // A second registration under a present id keeps the first record.
    Korvo::ResourceManager::ImageRes* before = Record("images/f0");
    // Reports success although nothing changes: the new attributes are ignored, so palletizing
    // stays on, and the resource count below remains n.
    EXPECT_TRUE(ImagesManager::AddSpriteImage("images/f0", "", "nopal a4r4g4b4"));
    EXPECT_EQ(Record("images/f0"), before);
    EXPECT_TRUE(before->mPalletize);
    EXPECT_EQ(mManager->GetNumResources(""), n);
}

TEST_F(SpriteCacheTest, ImagesAreResolvedThroughTheManager)
{
    const std::string file = Write("c.spr", {"[Main]", "ImageFile=images/c", "Attributes=nopal", "Rects=0,0,4,4"});
    // Registered without loading, the way the layouts do it at start-up.
    SpriteDescr* d = GetSprite(file, false, true);
    ASSERT_NE(d, nullptr);
    // A null image is a normal state after GetSprite; code that draws has to expect it until
    // ResolveImages has run.
    EXPECT_EQ(d->image, nullptr);
    ASSERT_NE(Record("images/c"), nullptr);
    EXPECT_FALSE(Record("images/c")->mPalletize);
    EXPECT_EQ(ImagesManager::FindImage("images/c"), nullptr); // no file to load it from

    // The loading thread has loaded the image meanwhile.
    Korvo::MemoryImage image(nullptr);
    Korvo::SharedImage shared;
    shared.mImage = &image;
    // The record's reference raises the count to 1. FindImage returns a bare pointer and leaves
    // the count as it was, so its result is valid just as long as the record holds the image.
    Record("images/c")->mImage = Korvo::SharedImageRef(&shared);
    EXPECT_EQ(ImagesManager::FindImage("images/c"), &image);
    EXPECT_EQ(shared.mRefCount, 1); // the lookup let go of its reference

    // Goes through the cached descriptions and fills in the image that GetSprite could not
    // provide.
    SpriteCache::ResolveImages();
    EXPECT_EQ(d->image, &image);
    EXPECT_EQ(ImagesManager::FindImage("unknown"), nullptr);
    // The shared image is a local of this test while the record belongs to the fixture's manager,
    // so the reference must be dropped before the local is gone.
    Record("images/c")->mImage.Release();
}

TEST_F(SpriteCacheTest, CachedSpriteWithoutImageIsRegisteredAgain)
{
    const std::string file = Write("d.spr", {"[Main]", "ImageFile=images/d", "Rects=0,0,4,4"});
    SpriteDescr* d = GetSprite(file, false, false);
    ASSERT_NE(d, nullptr);
    // With both flags false the description is read and cached, but no image record is made.
    EXPECT_EQ(Record("images/d"), nullptr); // not asked to register
    // Found in the cache with no image: registered whatever the caller asks.
    EXPECT_EQ(GetSprite(file, false, false), d);
    EXPECT_NE(Record("images/d"), nullptr);

    // And looked up when asked to load.
    Korvo::MemoryImage image(nullptr);
    Korvo::SharedImage shared;
    shared.mImage = &image;
    Record("images/d")->mImage = Korvo::SharedImageRef(&shared);
    // The description is the cached one, so d now has its image as well.
    EXPECT_EQ(GetSprite(file, true, false)->image, &image);
    // Dropped here for the same reason as above: the record outlives the local image.
    Record("images/d")->mImage.Release();
}

TEST_F(SpriteCacheTest, WithoutAnImagesManagerNothingIsRegistered)
{
    // GetSprite and ResolveImages both have to check this pointer. The description is still read
    // from the file and returned, just without an image.
    gImagesManager = nullptr;
    const std::string file = Write("e.spr", {"[Main]", "ImageFile=images/e", "Rects=0,0,4,4"});
    SpriteDescr* d = GetSprite(file, true, true);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->image, nullptr);
    SpriteCache::ResolveImages();
    EXPECT_EQ(d->image, nullptr);
}
