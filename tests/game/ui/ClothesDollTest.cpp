// The dress-up doll: what she wears, in which order, and what she draws.
#include "core/IniFile.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/ui/ClothesDoll.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dolltest {
namespace {

// Reads small clothes catalogs from text and checks which items a doll ends up wearing, in what
// order, and what it draws. The text goes through an IniFile_t into a ClothesCatalog, whose items
// are put on one at a time with Wear or from a list of ids with Dress. Worn items are compared by
// name, and drawing by the calls a RecordingImage collects. The dressing tests share the fixture's
// catalog, while the drawing tests read their own.
void ReadText(ClothesCatalog& catalog, const std::string& text)
{
    IniFile_t file;
    file.Parse(text.data(), text.size(), true);
    catalog.Read(file, "clothes.txt");
}


// Keeps the order of the list, so comparing names checks the drawing order as well as which items
// are worn.
std::vector<std::string> Names(const std::vector<ClothesItem*>& items)
{
    std::vector<std::string> names;
    for (const ClothesItem* item : items)
        names.push_back(item->mName);
    return names;
}

// The sash and the apron share ZOrder 1, which the tie cases rest on. The robe and the gown
// replace their own category, and the gown also names the crown, a hat, so it reaches outside that
// category.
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
    // wear and answers are matched by index, so each row needs one answer per item. In the
    // DeleteItems row the crown names both the veil and the sash, so it ends up alone although the
    // sash is a dress.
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
    // The doll still wears the last row of the table, since Clear runs only at the start of a
    // round; another last row would change what the checks from here on expect.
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
    // The crown takes off the sash and the veil, then the robe goes on beside it. The count of 6
    // includes the ids 99 and -1.
    EXPECT_EQ(Names(doll.Worn()), (std::vector<std::string>{"girl", "robe", "crown"}));
    // All but the last, as the clothes screen shows them before the newest
    // item fades in.
    doll.Dress(catalog, {Id("sash"), Id("veil"), Id("crown"), Id("robe")}, 3);
    // A count of 3 leaves out the robe, and the robe worn before is gone too: Dress starts over
    // instead of adding to what is worn.
    EXPECT_EQ(Names(doll.Worn()), (std::vector<std::string>{"girl", "crown"}));
    // The count may be larger than the list; the base figure is still put on.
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
    // The ghost gets no picture, and hidden gets one but has no DrawInfo: two ways for a worn item
    // to draw nothing.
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
    // Four items are worn but three calls come: one for the girl and two for the ribbon. The
    // ribbon's places are added to the doll's, so 100 + 10 and 50 + 20 give 110,70, and 100 + 300
    // gives 400.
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
    // Centred 135 across and 142 down from her place (her pictures keep 24
    // rows of room above her head).
    EXPECT_EQ(doll.WingsRect(), Korvo::Rect(215, 182, 40, 20));
    auto draw = [&] {
        gfxtest::RecordingImage dest(1024, 768);
        Korvo::Graphics g(&dest);
        doll.Draw(g);
        return dest.Take();
    };
    std::vector<std::string> calls = draw();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].find("wings dest=215,182,40,20"), std::string::npos) << "the wings first: " << calls[0];
    EXPECT_EQ(calls[1].find("Blit(body 100,50 "), 0u) << calls[1];

    // Moved and drawn at half her size, as the tally fits her into its
    // niche: the wings go with her.
    doll.x = 10;
    doll.y = 20;
    doll.scale = 0.5f;
    // The offset shrinks with the size: the centre is 10 + 67.5 across and 20 + 71 down. Less half
    // of 20 x 10 that is 67.5,86, and 67.5 is rounded to 68.
    EXPECT_EQ(doll.WingsRect(), Korvo::Rect(68, 86, 20, 10));
    calls = draw();
    ASSERT_EQ(calls.size(), 2u);
    // Only the first digit of x is compared, which leaves open how 67.5 is written in the call.
    EXPECT_NE(calls[0].find("wings dest=6"), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find(",20,10"), std::string::npos) << "half size: " << calls[0];

    // Her updates beat them: after their first rest they fold.
    for (int i = 0; i < 130; ++i) {
        doll.Update();
        doll.UpdateF(1.0f);
    }
    EXPECT_LT(doll.Wings()->scaleX, 1.0f);
}

TEST(EmptyCatalog, LeavesTheDollWithNothingToWear)
{
    ClothesCatalog catalog;
    ClothesDoll doll;
    // Neither id finds an item and the catalog has no base figure to offer, so the worn list stays
    // empty.
    doll.Dress(catalog, {0, 1}, 2);
    EXPECT_TRUE(doll.Worn().empty());
}

} // namespace
} // namespace dolltest
