// The clothes catalog and the dress-up doll: what the file gives each item,
// and what the doll wears and draws.
#include "core/IniFile.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/catalogs/ClothesDoll.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"
#include "tests/game/catalogs/RunningApp.h"
#include "tests/support/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace catalogtest {
namespace {

void ReadText(ClothesCatalog& catalog, const std::string& text)
{
    IniFile_t file;
    file.Parse(text.data(), text.size(), true);
    catalog.Read(file, "clothes.txt");
}

std::vector<std::string> Names(const std::vector<ClothesItem*>& items)
{
    std::vector<std::string> names;
    for (const ClothesItem* item : items)
        names.push_back(item->mName);
    return names;
}

TEST(ClothesCatalog, ItemsComeInSectionNameOrderWithTheirKeysAndDefaults)
{
    ClothesCatalog catalog;
    ReadText(catalog, "[Main]\r\nb=hat\r\na=dress\r\nc=shoes\r\nd=hat\r\n"
                      "[sandals]\r\nCategory=shoes\r\nCaption=Sandals\r\nCount=12\r\nZOrder=3\r\nRemovable=1\r\n"
                      "Replace=1\r\nDeleteItems=boots, clogs,,\r\nImageRoom=sandals\r\nDrawInfo=10,20,1,2,3,4;300,20,0,0,0,0\r\n"
                      "[girl]\r\nZOrder=-1\r\nImageRoom=girl\r\nDrawInfo=0,0,0,0,0,0\r\n"
                      "[veil]\r\nCategory=hat\r\nRemovable=2\r\nReplace=yes\r\n"
                      "[Main2]\r\nCategory=wings\r\n");
    // [Main]'s values in key name order; a repeated value keeps its later index.
    EXPECT_EQ(catalog.mCategoryIndex, (std::map<std::string, int>{{"dress", 0}, {"hat", 3}, {"shoes", 2}}));
    EXPECT_EQ(catalog.mByCategory.size(), 4u);

    ASSERT_EQ(catalog.ItemCount(), 4);
    const std::vector<std::string> order = {"girl", "Main2", "sandals", "veil"};
    for (int id = 0; id < 4; ++id) {
        ASSERT_NE(catalog.ItemById(id), nullptr);
        EXPECT_EQ(catalog.ItemById(id)->mName, order[id]);
        EXPECT_EQ(catalog.ItemById(id)->mId, id);
        EXPECT_EQ(catalog.IndexOfItem(catalog.ItemById(id)), id);
    }
    EXPECT_EQ(catalog.mNextId, 4);

    const ClothesItem& sandals = *catalog.FindItem("sandals");
    EXPECT_EQ(sandals.mCaption, "Sandals");
    EXPECT_EQ(sandals.mCost, 12);
    EXPECT_EQ(sandals.mZOrder, 3);
    EXPECT_TRUE(sandals.mRemovable);
    EXPECT_TRUE(sandals.mReplace);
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
    EXPECT_EQ(catalog.mByCategory[2].at("sandals"), &sandals);

    const ClothesItem& veil = *catalog.FindItem("veil");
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
    EXPECT_EQ(catalog.FindItem("own")->mEffectRects, (std::vector<ClothesRect>{{101, 202, 3, 4}, {105, 206, 7, 8}}));
    EXPECT_EQ(catalog.FindItem("taken")->mEffectRects, (std::vector<ClothesRect>{{111, 212, 13, 14}}));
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
    ASSERT_EQ(cape.DrawCount(), 1);
    EXPECT_EQ(cape.mDrawInfo[0].x, 7.0f);
    EXPECT_EQ(cape.mDrawInfo[0].y, 8.0f);
    EXPECT_EQ(cape.mEffectRects, (std::vector<ClothesRect>{{11, 13, 6, 7}}));
    EXPECT_EQ(cape.mCategory, 0);
    EXPECT_TRUE(catalog.mCategoryIndex.empty());
    ASSERT_EQ(catalog.mByCategory.size(), 1u);
    EXPECT_EQ(catalog.mByCategory[0].at("cape"), &cape);
}

TEST(ClothesCatalog, AFileThatCannotBeReadLeavesItEmpty)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "clothes.txt", "[Main]\r\n0=dress\r\n[girl]\r\n");
    ClothesCatalog catalog;
    ASSERT_TRUE(catalog.Load(dir / "clothes.txt"));
    EXPECT_EQ(catalog.ItemCount(), 1);
    EXPECT_FALSE(catalog.Load(dir / "gone.txt"));
    EXPECT_EQ(catalog.ItemCount(), 0);
    EXPECT_TRUE(catalog.mCategoryIndex.empty());
    EXPECT_EQ(catalog.FindItem("girl"), nullptr);
    // Nothing to dress: the doll wears nothing.
    ClothesDoll doll;
    doll.Dress(catalog, {0, 1}, 2);
    EXPECT_TRUE(doll.Worn().empty());
}

TEST(ClothesCatalog, PicturesComeFromImagesClothesAndAnItemThatCannotBeDrawnSaysSoOnce)
{
    RunningApp running;
    KorvoTest::WritePicture(running.env.mDir / "images/clothes/girl.png", 30, 60);
    KorvoTest::WritePicture(running.env.mDir / "images/clothes/cap.png", 8, 8);
    testsupport::WriteFile(running.env.mDir / "clothes.txt", "[girl]\r\nImageRoom=girl\r\nDrawInfo=0,0,0,0,0,0\r\n"
                                                     "[cap]\r\nImageRoom=cap\r\n"
                                                     "[lost]\r\nImageRoom=lost\r\nDrawInfo=0,0,0,0,0,0\r\n"
                                                     "[ring]\r\nImageRoom=IMAGE_RING_RED\r\nDrawInfo=1,1,0,0,0,0\r\n");
    ClothesCatalog catalog;
    ASSERT_TRUE(catalog.Load("clothes.txt"));
    platform::DebugOutputCapture debug;
    catalog.LoadImages();
    ASSERT_NE(catalog.FindItem("girl")->GetImage(), nullptr);
    EXPECT_EQ(catalog.FindItem("girl")->GetImage()->GetWidth(), 30);
    EXPECT_NE(catalog.FindItem("cap")->GetImage(), nullptr);
    EXPECT_EQ(catalog.FindItem("lost")->GetImage(), nullptr);
    // A resource id's name is never looked for as a file.
    EXPECT_FALSE(catalog.FindItem("ring")->mImage.Owns());
    EXPECT_EQ(debug.Text(), "clothes item [cap] has no DrawInfo; the doll does not draw it\n"
                            "clothes item [lost] has no picture ('lost'); the doll does not draw it\n"
                            "clothes item [ring] has no picture ('IMAGE_RING_RED'); the doll does not draw it\n");
}

class Doll : public ::testing::Test {
protected:
    Doll()
    {
        ReadText(catalog, "[Main]\r\n0=body\r\n1=dress\r\n2=hat\r\n"
                          "[girl]\r\nCategory=body\r\nZOrder=0\r\n"
                          "[robe]\r\nCategory=dress\r\nZOrder=5\r\nReplace=1\r\n"
                          "[sash]\r\nCategory=dress\r\nZOrder=1\r\n"
                          "[apron]\r\nCategory=dress\r\nZOrder=1\r\n"
                          "[crown]\r\nCategory=hat\r\nZOrder=9\r\nDeleteItems=veil,sash\r\n"
                          "[veil]\r\nCategory=hat\r\nZOrder=8\r\n"
                          "[gown]\r\nCategory=dress\r\nZOrder=4\r\nReplace=1\r\nDeleteItems=crown\r\n");
    }
    ClothesItem* Item(const char* name) { return catalog.FindItem(name); }
    int Id(const char* name) { return Item(name)->mId; }

    ClothesCatalog catalog;
    ClothesDoll doll;
};

TEST_F(Doll, WearingReplacesByCategoryAndTakesOffWhatItNames)
{
    const struct {
        const char* what;
        std::vector<const char*> wear;
        std::vector<bool> answers;
        std::vector<std::string> worn; // in drawing order
    } cases[] = {
        {"a replacing item takes off its category", {"sash", "robe"}, {true, true}, {"robe"}},
        {"an item that replaces nothing stays beside it", {"robe", "sash"}, {true, true}, {"sash", "robe"}},
        {"other categories stay", {"girl", "veil", "robe"}, {true, true, true}, {"girl", "robe", "veil"}},
        {"DeleteItems whatever the category", {"sash", "veil", "crown"}, {true, true, true}, {"crown"}},
        {"replace and DeleteItems together", {"sash", "crown", "girl", "gown"}, {true, true, true, true},
         {"girl", "gown"}},
        {"the same item twice", {"veil", "veil"}, {true, false}, {"veil"}},
        {"equal orders keep the order put on", {"apron", "sash"}, {true, true}, {"apron", "sash"}},
        {"equal orders, the other way", {"sash", "apron"}, {true, true}, {"sash", "apron"}},
        {"drawing order, low first", {"crown", "girl", "robe"}, {true, true, true}, {"girl", "robe", "crown"}},
    };
    for (const auto& c : cases) {
        doll.Clear();
        for (std::size_t i = 0; i < c.wear.size(); ++i)
            EXPECT_EQ(doll.Wear(Item(c.wear[i])), c.answers[i]) << c.what << ": " << c.wear[i];
        EXPECT_EQ(Names(doll.Worn()), c.worn) << c.what;
    }
    EXPECT_FALSE(doll.Wear(nullptr));
    EXPECT_EQ(Names(doll.Worn()), (std::vector<std::string>{"girl", "robe", "crown"}));

    doll.Remove(Item("robe"), false);
    EXPECT_EQ(Names(doll.Worn()), (std::vector<std::string>{"girl", "crown"}));
    doll.Remove(Item("sash"), true); // not worn: nothing happens
    EXPECT_EQ(Names(doll.Worn()), (std::vector<std::string>{"girl", "crown"}));
}

TEST_F(Doll, IsDressedInTheBaseFigureAndTheOwnedItemsInTheirOrder)
{
    // Later items replace earlier ones; ids with no item are passed over.
    doll.Dress(catalog, {Id("sash"), 99, -1, Id("veil"), Id("crown"), Id("robe")}, 6);
    EXPECT_EQ(Names(doll.Worn()), (std::vector<std::string>{"girl", "robe", "crown"}));
    // All but the last, as the clothes screen shows them before the newest
    // item fades in.
    doll.Dress(catalog, {Id("sash"), Id("veil"), Id("crown"), Id("robe")}, 3);
    EXPECT_EQ(Names(doll.Worn()), (std::vector<std::string>{"girl", "crown"}));
    doll.Dress(catalog, {}, 5);
    EXPECT_EQ(Names(doll.Worn()), (std::vector<std::string>{"girl"}));
}

TEST_F(Doll, DrawsEachWornPictureAtEveryPlaceAndPassesOverItemsWithout)
{
    ClothesCatalog drawn;
    ReadText(drawn, "[girl]\r\nZOrder=0\r\nDrawInfo=0,0,0,0,0,0\r\n"
                    "[ribbon]\r\nZOrder=2\r\nDrawInfo=10,20,0,0,0,0;300,20,0,0,0,0\r\n"
                    "[ghost]\r\nZOrder=1\r\nDrawInfo=5,5,0,0,0,0\r\n"
                    "[hidden]\r\nZOrder=3\r\n");
    Korvo::MemoryImage body(nullptr), ribbon(nullptr), hidden(nullptr);
    body.Create(4, 4);
    body.mFileName = "body";
    ribbon.Create(4, 4);
    ribbon.mFileName = "ribbon";
    hidden.Create(4, 4);
    hidden.mFileName = "hidden";
    drawn.FindItem("girl")->mImage.Borrow(&body);
    drawn.FindItem("ribbon")->mImage.Borrow(&ribbon);
    drawn.FindItem("hidden")->mImage.Borrow(&hidden);
    for (const char* name : {"ribbon", "ghost", "hidden", "girl"})
        ASSERT_TRUE(doll.Wear(drawn.FindItem(name)));
    doll.x = 100;
    doll.y = 50;

    gfxtest::RecordingImage dest(1024, 768);
    Korvo::Graphics g(&dest);
    doll.Draw(g);
    const std::vector<std::string> calls = dest.Take();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].find("Blit(body 100,50 "), 0u) << calls[0];
    EXPECT_EQ(calls[1].find("Blit(ribbon 110,70 "), 0u) << calls[1];
    EXPECT_EQ(calls[2].find("Blit(ribbon 400,70 "), 0u) << calls[2];
}

TEST_F(Doll, WearsWingsBehindHerBetweenHerShouldersThatKeepToHerPlaceAndSize)
{
    ClothesCatalog drawn;
    ReadText(drawn, "[girl]\r\nZOrder=0\r\nDrawInfo=0,0,0,0,0,0\r\n");
    Korvo::MemoryImage body(nullptr), wings(nullptr);
    body.Create(4, 4);
    body.mFileName = "body";
    wings.Create(40, 20);
    wings.mFileName = "wings";
    drawn.FindItem("girl")->mImage.Borrow(&body);
    ASSERT_TRUE(doll.Wear(drawn.FindItem("girl")));
    doll.x = 100;
    doll.y = 50;
    EXPECT_EQ(doll.Wings(), nullptr);
    EXPECT_EQ(doll.WingsRect(), Korvo::Rect());

    doll.AddWings(&wings);
    ASSERT_NE(doll.Wings(), nullptr);
    // Centred 135 across and 118 down from her place.
    EXPECT_EQ(doll.WingsRect(), Korvo::Rect(215, 158, 40, 20));
    auto draw = [&] {
        gfxtest::RecordingImage dest(1024, 768);
        Korvo::Graphics g(&dest);
        doll.Draw(g);
        return dest.Take();
    };
    std::vector<std::string> calls = draw();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].find("wings dest=215,158,40,20"), std::string::npos) << "the wings first: " << calls[0];
    EXPECT_EQ(calls[1].find("Blit(body 100,50 "), 0u) << calls[1];

    // Moved and drawn at half her size, as the tally fits her into its
    // niche: the wings go with her.
    doll.x = 10;
    doll.y = 20;
    doll.scale = 0.5f;
    EXPECT_EQ(doll.WingsRect(), Korvo::Rect(68, 74, 20, 10));
    calls = draw();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].find("wings dest=6"), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find(",20,10"), std::string::npos) << "half size: " << calls[0];

    // Her updates beat them: after their first rest they fold.
    for (int i = 0; i < 130; ++i) {
        doll.Update();
        doll.UpdateF(1.0f);
    }
    EXPECT_LT(doll.Wings()->scaleX, 1.0f);
}

} // namespace
} // namespace catalogtest
