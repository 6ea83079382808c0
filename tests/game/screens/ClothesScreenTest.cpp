// The clothes screen: the doll dressed in what the player owns, and the
// item just earned fading in after its delay and put on when the fade ends.
#include "game/screens/ClothesWidget.h"

#include "game/catalogs/ClothesCatalog.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/files/FileReads.h"
#include "tests/game/screens/ScreensWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using screenstest::ScreensWorld;

std::vector<std::string> Names(const std::vector<ClothesItem*>& items)
{
    std::vector<std::string> names;
    for (const ClothesItem* item : items)
        names.push_back(item->mName);
    return names;
}

struct ClothesScreenTest : ScreensWorld {
    ClothesScreenTest()
    {
        app.mVSyncUpdates = false;
        Write("ui/clothes.txt", "[GirlPos]\nType=Point\nX=300\nY=100\n"
                                "[Back]\nType=Button\nID=1\nPosition=800,700,120,48\n");
        Write("data/clothes.txt", "[Main]\n0=body\n1=top\n2=feet\n3=head\n"
                                  "[boots]\nCategory=feet\nZOrder=2\nDrawInfo=0,400,0,0,0,0\n"
                                  "[girl]\nCategory=body\nZOrder=0\nDrawInfo=0,0,0,0,0,0\n"
                                  "[hat]\nCategory=head\nZOrder=5\nDrawInfo=40,-10,0,0,0,0\n"
                                  "[shawl]\nCategory=top\nZOrder=3\n"
                                  "[top]\nCategory=top\nZOrder=3\nReplace=1\nDrawInfo=10,120,0,0,0,0\n");
        gClothesCatalog.Load("data/clothes.txt");
        for (auto& image : mImages)
            image.Create(20, 30);
        int i = 0;
        for (const char* name : {"boots", "girl", "hat", "top"})
            gClothesCatalog.FindItem(name)->mImage.Borrow(&mImages[i++]);
    }
    ~ClothesScreenTest() override { gClothesCatalog.Clear(); }

    int Id(const char* name) const { return gClothesCatalog.FindItem(name)->mId; }

    Korvo::MemoryImage mImages[4];
};

TEST_F(ClothesScreenTest, FromTheBoardTheNewestItemFadesInAfterItsDelayAndIsThenPutOn)
{
    Player().ownedClothes = {Id("top"), Id("boots"), Id("hat")};
    ClothesWidget_t screen;
    screen.mParams[0] = 1;
    screen.Activate();
    EXPECT_EQ(screen.mParams[0], 0);
    EXPECT_EQ(Names(screen.Doll().Worn()), (std::vector<std::string>{"girl", "boots", "top"}));
    EXPECT_EQ(screen.Doll().x, 300);

    for (int i = 0; i < ClothesWidget_t::kAddDelay - 1; ++i)
        screen.Update();
    EXPECT_EQ(screen.PendingItem(), nullptr) << "not before the 150th update";
    screen.Update();
    ASSERT_NE(screen.PendingItem(), nullptr);
    EXPECT_EQ(screen.PendingItem()->mName, "hat");
    // Over the doll where the item's first place is; its first step of 1.5
    // is taken in the update that starts it.
    EXPECT_FLOAT_EQ(screen.FadeIn().x, 340.0f);
    EXPECT_FLOAT_EQ(screen.FadeIn().y, 90.0f);
    EXPECT_FLOAT_EQ(screen.FadeIn().alpha, 1.5f);

    // 255 / 1.5: on with the 170th update of the fade.
    for (int i = 0; i < 168; ++i)
        screen.Update();
    EXPECT_NE(screen.PendingItem(), nullptr);
    EXPECT_EQ(Names(screen.Doll().Worn()).size(), 3u);
    screen.Update();
    EXPECT_EQ(screen.PendingItem(), nullptr);
    EXPECT_EQ(Names(screen.Doll().Worn()), (std::vector<std::string>{"girl", "boots", "top", "hat"}));
}

TEST_F(ClothesScreenTest, EnteredOtherwiseTheDollWearsEverythingAtOnce)
{
    Player().ownedClothes = {Id("shawl"), Id("top"), 42, Id("boots")};
    ClothesWidget_t screen;
    screen.Activate();
    EXPECT_EQ(screen.AddDelay(), 0);
    EXPECT_EQ(Names(screen.Doll().Worn()), (std::vector<std::string>{"girl", "boots", "top"}))
        << "the top replaces the shawl; an id with no item is passed over";
    for (int i = 0; i < 400; ++i)
        screen.Update();
    EXPECT_EQ(screen.PendingItem(), nullptr);

    Korvo::MemoryImage target;
    target.Create(1024, 768);
    Korvo::Graphics g(&target);
    screen.Draw(&g);
}

TEST_F(ClothesScreenTest, ANewItemThatCannotBeDrawnIsPutOnWithoutAFade)
{
    // The shawl has no place to be drawn.
    Player().ownedClothes = {Id("boots"), Id("shawl")};
    ClothesWidget_t screen;
    screen.mParams[0] = 1;
    screen.Activate();
    for (int i = 0; i < ClothesWidget_t::kAddDelay; ++i)
        screen.Update();
    EXPECT_EQ(screen.PendingItem(), nullptr);
    EXPECT_EQ(Names(screen.Doll().Worn()), (std::vector<std::string>{"girl", "boots", "shawl"}));

    // No player, no clothes: only the base figure, and nothing to add.
    ProfileManager::DestroyInstance();
    ClothesWidget_t bare;
    bare.mParams[0] = 1;
    bare.Activate();
    EXPECT_EQ(Names(bare.Doll().Worn()), (std::vector<std::string>{"girl"}));
    bare.ShowNewItem();
    EXPECT_EQ(bare.PendingItem(), nullptr);
}

// Her wings beat behind her, bursting with sparkles when fully open, and
// the new piece comes with its own burst: both scenes were read as the
// screen came in, none by a frame of the screen.
TEST_F(ClothesScreenTest, HerWingsBeatBehindHerAndTheirBurstsReadNoFileAfterItsStart)
{
    Write("particles/girlwings.ini", "[Main]\nTime=0.1\n[Item1]\nNUMBER=0,2\nLIFE=0,0.1\n");
    Write("particles/addinroom.ini", "[Main]\nTime=0.1\n[Item1]\nNUMBER=0,2\nLIFE=0,0.1\n");
    Player().ownedClothes = {Id("boots"), Id("hat")};
    ClothesWidget_t screen;
    ASSERT_NE(screen.Doll().Wings(), nullptr) << "the heroine has no wings";
    EXPECT_FLOAT_EQ(screen.Doll().Wings()->x, 300.0f + ClothesDoll::kWingsX);
    EXPECT_FLOAT_EQ(screen.Doll().Wings()->y, 100.0f + ClothesDoll::kWingsY);
    screen.mParams[0] = 1;
    screen.Activate();
    const uint64_t before = platform::FilesOpenedForReading();
    bool folded = false;
    for (int i = 0; i < 400; ++i) {
        screen.Update();
        folded = folded || screen.Doll().Wings()->scaleX < 1.0f;
    }
    EXPECT_TRUE(folded) << "the wings never moved";
    EXPECT_GE(screen.Doll().Wings()->BurstCount(), 1);
    EXPECT_TRUE(screen.Doll().IsWorn(gClothesCatalog.FindItem("hat")));
    EXPECT_EQ(platform::FilesOpenedForReading(), before) << "the last: " << platform::LastFileOpenedForReading();
}

TEST_F(ClothesScreenTest, BackReturnsToTheScreenLeftAndTheGiftButtonAddsTheNextItem)
{
    ProgressRecord& record = Player();
    ClothesWidget_t screen;
    screen.Activate();
    screen.ButtonDepress(ClothesWidget_t::kBack);
    EXPECT_EQ(services.mSwitches, std::vector<int>{30});

    // Item 0 (boots) is given and starts to fade in.
    screen.ButtonDepress(ClothesWidget_t::kGive);
    EXPECT_EQ(record.ownedClothes, std::vector<int>{0});
    ASSERT_NE(screen.PendingItem(), nullptr);
    EXPECT_EQ(screen.PendingItem()->mName, "boots");
    EXPECT_FALSE(screen.Doll().IsWorn(screen.PendingItem()));
    // Item 1 (girl) is worn already: nothing given, the counter moves on.
    screen.ButtonDepress(ClothesWidget_t::kGive);
    EXPECT_EQ(record.ownedClothes, std::vector<int>{0});
    screen.ButtonDepress(ClothesWidget_t::kGive);
    EXPECT_EQ(record.ownedClothes, (std::vector<int>{0, 2}));
}

} // namespace
