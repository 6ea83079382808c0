// The clothes catalog: what the file gives each item, and where its
// pictures come from.
#include "core/IniFile.h"
#include "game/catalogs/ClothesCatalog.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"
#include "tests/game/catalogs/RunningApp.h"

#include <gtest/gtest.h>

#include <string>

namespace catalogtest {
namespace {

// The parsed file is a local and gone on return, so the catalog has to hold its own copies of
// everything the tests look at later.
void ReadText(ClothesCatalog& catalog, const std::string& text)
{
    IniFile_t file;
    file.Parse(text.data(), text.size(), true);
    catalog.Read(file, "clothes.txt");
}


TEST(ClothesCatalog, ItemsComeInSectionNameOrderWithTheirKeysAndDefaults)
{
    ClothesCatalog catalog;
    // The sections stand out of order on purpose. Sorted without regard to case, "Main2" falls
    // between "girl" and "sandals"; by bytes it would come first. Only the exact name [Main] is
    // the category list, so [Main2] is an ordinary item.
    ReadText(catalog, "[Main]\r\nb=hat\r\na=dress\r\nc=shoes\r\nd=hat\r\n"
                      "[sandals]\r\nCategory=shoes\r\nCaption=Sandals\r\nCount=12\r\nZOrder=3\r\nRemovable=1\r\n"
                      "Replace=1\r\nDeleteItems=boots, clogs,,\r\nImageRoom=sandals\r\nDrawInfo=10,20,1,2,3,4;300,20,0,0,0,0\r\n"
                      "[girl]\r\nZOrder=-1\r\nImageRoom=girl\r\nDrawInfo=0,0,0,0,0,0\r\n"
                      "[veil]\r\nCategory=hat\r\nRemovable=2\r\nReplace=yes\r\n"
                      "[Main2]\r\nCategory=wings\r\n");
    // [Main]'s values in key name order; a repeated value keeps its later index.
    EXPECT_EQ(catalog.mCategoryIndex, (std::map<std::string, int>{{"dress", 0}, {"hat", 3}, {"shoes", 2}}));
    // Four keys give four slots. "hat" is first given 1 by key b and then 3 by key d, so slot 1
    // stays although no name leads to it.
    EXPECT_EQ(catalog.mByCategory.size(), 4u);

    ASSERT_EQ(catalog.ItemCount(), 4);
    const std::vector<std::string> order = {"girl", "Main2", "sandals", "veil"};
    for (int id = 0; id < 4; ++id) {
        ASSERT_NE(catalog.ItemById(id), nullptr);
        EXPECT_EQ(catalog.ItemById(id)->mName, order[id]);
        EXPECT_EQ(catalog.ItemById(id)->mId, id);
        // An item's id is also its place in the list, so the lookup works both ways.
        EXPECT_EQ(catalog.IndexOfItem(catalog.ItemById(id)), id);
    }
    EXPECT_EQ(catalog.mNextId, 4);

    const ClothesItem& sandals = *catalog.FindItem("sandals");
    EXPECT_EQ(sandals.mCaption, "Sandals");
    EXPECT_EQ(sandals.mCost, 12);
    EXPECT_EQ(sandals.mZOrder, 3);
    EXPECT_TRUE(sandals.mRemovable);
    EXPECT_TRUE(sandals.mReplace);
    // Blanks around the names are trimmed and the empty pieces after the last comma dropped.
    EXPECT_EQ(sandals.mDeleteItems, (std::vector<std::string>{"boots", "clogs"}));
    EXPECT_EQ(sandals.mImageRoom, "sandals");
    EXPECT_EQ(sandals.mCategory, 2);
    ASSERT_EQ(sandals.DrawCount(), 2);
    EXPECT_EQ(sandals.mDrawInfo[0].x, 10.0f);
    EXPECT_EQ(sandals.mDrawInfo[0].y, 20.0f);
    EXPECT_EQ(sandals.mDrawInfo[0].d, 4);
    EXPECT_EQ(sandals.mDrawInfo[1].x, 300.0f);
    EXPECT_TRUE(sandals.mEffectRects.empty());
    EXPECT_TRUE(sandals.mAvailable);
    // The category map points at the catalog's own item, not at a copy.
    EXPECT_EQ(catalog.mByCategory[2].at("sandals"), &sandals);

    const ClothesItem& veil = *catalog.FindItem("veil");
    // 20 is the cost when the file gives no Count.
    EXPECT_EQ(veil.mCost, 20);
    EXPECT_FALSE(veil.mRemovable); // only 1 sets it
    EXPECT_FALSE(veil.mReplace);
    EXPECT_EQ(veil.mCategory, 3);
    EXPECT_EQ(veil.DrawCount(), 0);
    // A category [Main] does not list is category 0.
    EXPECT_EQ(catalog.FindItem("Main2")->mCategory, 0);
    EXPECT_EQ(catalog.FindItem("girl")->mCategory, 0);

    // Names are exact bytes; ids outside the list are no item's.
    EXPECT_EQ(catalog.FindItem("Sandals"), nullptr);
    EXPECT_EQ(catalog.FindItem("Main"), nullptr);
    EXPECT_EQ(catalog.ItemById(-1), nullptr);
    EXPECT_EQ(catalog.ItemById(4), nullptr);
    ClothesItem stranger;
    // An unknown item and null both answer 0, which is also the first item's index. A 0 therefore
    // does not show that the item is in the catalog.
    EXPECT_EQ(catalog.IndexOfItem(&stranger), 0);
    EXPECT_EQ(catalog.IndexOfItem(nullptr), 0);
}

TEST(ClothesCatalog, EffectRectanglesStandRelativeToTheFirstPlace)
{
    ClothesCatalog catalog;
    ReadText(catalog, "[Main]\r\n0=all\r\n"
                      "[own]\r\nEffect=1\r\nEffectRects=1,2,3,4;5,6,7,8\r\nDrawInfo=100,200,9,9,9,9;1,1,1,1,1,1\r\n"
                      "[taken]\r\nEffect=2\r\nDrawInfo=100,200,11,12,13,14\r\n"
                      "[noeffect]\r\nDrawInfo=100,200,11,12,13,14\r\n"
                      "[noplace]\r\nEffect=1\r\nEffectRects=1,2,3,4\r\n"
                      "[nothing]\r\nEffect=1\r\n");
    // Both rectangles are shifted by the first place, 100,200: 1,2 becomes 101,202 and 5,6 becomes
    // 105,206, with the sizes unchanged. The second place, 1,1, plays no part.
    EXPECT_EQ(catalog.FindItem("own")->mEffectRects, (std::vector<ClothesRect>{{101, 202, 3, 4}, {105, 206, 7, 8}}));
    // Without EffectRects, the last four numbers of the first place serve as the rectangle,
    // shifted in the same way: 100 + 11 and 200 + 12.
    EXPECT_EQ(catalog.FindItem("taken")->mEffectRects, (std::vector<ClothesRect>{{111, 212, 13, 14}}));
    // The same place without an Effect key gives no rectangle.
    EXPECT_TRUE(catalog.FindItem("noeffect")->mEffectRects.empty());
    // Without a place there is nothing to shift by or take a rectangle from.
    EXPECT_EQ(catalog.FindItem("noplace")->mEffectRects, (std::vector<ClothesRect>{{1, 2, 3, 4}}));
    EXPECT_TRUE(catalog.FindItem("nothing")->mEffectRects.empty());
}

TEST(ClothesCatalog, MalformedPlacesAreLeftOutAndAFileWithoutCategoriesUsesCategoryZero)
{
    ClothesCatalog catalog;
    ReadText(catalog, "[cape]\r\nCategory=back\r\nDrawInfo=1,2,3,4,5;7,8,0,0,0,0;x;9 ,9,0,0,0,0;\r\n"
                      "EffectRects=1,2,3;4,5,6,7\r\nEffect=1\r\n");
    const ClothesItem& cape = *catalog.FindItem("cape");
    // Of the five pieces only 7,8 is kept. The others have five numbers, no number, a blank before
    // the comma, or nothing at all.
    ASSERT_EQ(cape.DrawCount(), 1);
    EXPECT_EQ(cape.mDrawInfo[0].x, 7.0f);
    EXPECT_EQ(cape.mDrawInfo[0].y, 8.0f);
    // The shift uses the first place that could be read, not the first one written: 4 + 7 and 5 +
    // 8. The rectangle with only three numbers is left out.
    EXPECT_EQ(cape.mEffectRects, (std::vector<ClothesRect>{{11, 13, 6, 7}}));
    EXPECT_EQ(cape.mCategory, 0);
    EXPECT_TRUE(catalog.mCategoryIndex.empty());
    // Even without [Main] there is one slot, so category 0 can be used as an index.
    ASSERT_EQ(catalog.mByCategory.size(), 1u);
    EXPECT_EQ(catalog.mByCategory[0].at("cape"), &cape);
}

TEST(ClothesCatalog, AFileThatCannotBeReadLeavesItEmpty)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "clothes.txt", "[Main]\r\n0=dress\r\n[girl]\r\n");
    ClothesCatalog catalog;
    // A good load comes first, so that the failed one below has something to clear. [Main] does
    // not count as an item.
    ASSERT_TRUE(catalog.Load(dir / "clothes.txt"));
    EXPECT_EQ(catalog.ItemCount(), 1);
    EXPECT_FALSE(catalog.Load(dir / "gone.txt"));
    EXPECT_EQ(catalog.ItemCount(), 0);
    EXPECT_TRUE(catalog.mCategoryIndex.empty());
    EXPECT_EQ(catalog.FindItem("girl"), nullptr);
}

TEST(ClothesCatalog, PicturesComeFromImagesClothesAndAnItemThatCannotBeDrawnSaysSoOnce)
{
    // Declared before the catalog, so the application is destroyed after the catalog and the
    // pictures it holds.
    RunningApp running;
    KorvoTest::WritePicture(running.env.mDir / "images/clothes/girl.png", 30, 60);
    KorvoTest::WritePicture(running.env.mDir / "images/clothes/cap.png", 8, 8);
    testsupport::WriteFile(running.env.mDir / "clothes.txt", "[girl]\r\nImageRoom=girl\r\nDrawInfo=0,0,0,0,0,0\r\n"
                                                     "[cap]\r\nImageRoom=cap\r\n"
                                                     "[lost]\r\nImageRoom=lost\r\nDrawInfo=0,0,0,0,0,0\r\n"
                                                     "[ring]\r\nImageRoom=IMAGE_RING_RED\r\nDrawInfo=1,1,0,0,0,0\r\n");
    ClothesCatalog catalog;
    ASSERT_TRUE(catalog.Load("clothes.txt"));
    // The capture starts after Load, so the text compared below comes from loading the pictures
    // alone.
    platform::DebugOutputCapture debug;
    catalog.LoadImages();
    ASSERT_NE(catalog.FindItem("girl")->GetImage(), nullptr);
    EXPECT_EQ(catalog.FindItem("girl")->GetImage()->GetWidth(), 30);
    // The cap has its picture and is still reported, since without a place it cannot be drawn.
    EXPECT_NE(catalog.FindItem("cap")->GetImage(), nullptr);
    EXPECT_EQ(catalog.FindItem("lost")->GetImage(), nullptr);
    // A resource id's name is never looked for as a file.
    EXPECT_FALSE(catalog.FindItem("ring")->mImage.Owns());
    // One line for each item that cannot be drawn, in the catalog's name order; the girl has both
    // a picture and a place and is not mentioned.
    EXPECT_EQ(debug.Text(), "clothes item [cap] has no DrawInfo; the doll does not draw it\n"
                            "clothes item [lost] has no picture ('lost'); the doll does not draw it\n"
                            "clothes item [ring] has no picture ('IMAGE_RING_RED'); the doll does not draw it\n");
}

} // namespace
} // namespace catalogtest
