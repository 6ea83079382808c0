// The jewels of a level on the board: where they are placed, when they show,
// and which one a click collects.
#include "core/IniFile.h"
#include "game/catalogs/JewelCatalog.h"
#include "game/board/JewelsOnBoard.h"
#include "graphics/MemoryImage.h"
#include "platform/system/CRand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace jewelsonboardtest {
namespace {

class Recorder : public JewelInGameListener {
public:
    void OnJewelFound(JewelOnBoard* jewel) override { found.push_back(jewel); }
    void OnJewelsDone() override { ++done; }

    std::vector<JewelOnBoard*> found;
    int done = 0;
};

class Jewels : public ::testing::Test {
protected:
    Jewels()
    {
        const std::string text = "[ruby]\r\nImage=ruby\r\n[pearl]\r\nImage=pearl\r\n";
        IniFile_t file;
        file.Parse(text.data(), text.size(), true);
        catalog.Read(file);
        ruby.Create(10, 8);
        pearl.Create(6, 6);
        const_cast<JewelType*>(catalog.Find("ruby"))->mImage.Borrow(&ruby);
        const_cast<JewelType*>(catalog.Find("pearl"))->mImage.Borrow(&pearl);
        jewels.listener = &recorder;
        platform::CSRand(7);
    }

    // Runs updates until the condition holds, at most limit of them; the
    // number run.
    template <class Condition>
    int RunUntil(Condition condition, int limit = 5000)
    {
        int ticks = 0;
        while (!condition() && ticks < limit) {
            jewels.Update();
            ++ticks;
        }
        return ticks;
    }

    Korvo::MemoryImage ruby{nullptr};
    Korvo::MemoryImage pearl{nullptr};
    JewelCatalog catalog;
    Recorder recorder;
    JewelsOnBoard jewels;
    const std::vector<Korvo::Point> points = {{100, 200}, {300, 40}, {500, 500}, {20, 20}};
};

TEST_F(Jewels, PlacesEachJewelCentredOnAPointInvisibleAndWaiting)
{
    jewels.Place(2, 3, points, {"ruby", "pearl"}, catalog);
    ASSERT_EQ(jewels.jewels.size(), 5u);
    ASSERT_EQ(jewels.Kinds().size(), 2u);
    int counted = 0;
    std::set<std::pair<int, int>> centres;
    for (const JewelOnBoard& jewel : jewels.jewels) {
        counted += jewel.counted;
        ASSERT_TRUE(jewel.typeIndex == 0 || jewel.typeIndex == 1);
        const JewelType* kind = jewels.Kinds()[jewel.typeIndex];
        EXPECT_EQ(jewel.image.image.Get(), kind->GetImage());
        const int w = kind->GetImage()->GetWidth(), h = kind->GetImage()->GetHeight();
        centres.insert({jewel.x + w / 2, jewel.y + h / 2});
        EXPECT_EQ(jewel.image.x, float(jewel.x));
        EXPECT_EQ(jewel.image.y, float(jewel.y));
        EXPECT_FALSE(jewel.found);
        EXPECT_EQ(jewel.image.alpha, 0.0f);
        EXPECT_EQ(jewel.image.target, 255.0f);
        EXPECT_EQ(jewel.image.step, 0.0f);
    }
    EXPECT_EQ(counted, 3);
    // Five jewels over four points: every point is used, one twice.
    EXPECT_EQ(centres, (std::set<std::pair<int, int>>{{100, 200}, {300, 40}, {500, 500}, {20, 20}}));
    EXPECT_FALSE(jewels.appearedReported);
}

TEST_F(Jewels, PlacesNoneWithoutPointsKindsOrCounts)
{
    const struct {
        const char* what;
        int other, counted;
        bool withPoints;
        std::vector<std::string> names;
        std::size_t placed, kinds;
    } cases[] = {
        {"no points", 2, 3, false, {"ruby"}, 0, 1},
        {"no kinds", 2, 3, true, {}, 0, 0},
        {"only unknown kinds", 2, 3, true, {"opal", "Ruby"}, 0, 0},
        {"no jewels to find", 0, 0, true, {"ruby"}, 0, 1},
        {"fewer than none", -4, 2, true, {"ruby"}, 2, 1},
        {"a stage asking for billions", INT_MAX, INT_MAX, true, {"ruby"}, JewelsOnBoard::kMaxJewels, 1},
        {"unknown kinds dropped", 1, 1, true, {"opal", "pearl", "jade"}, 2, 1},
    };
    for (const auto& c : cases) {
        jewels.Place(5, 5, points, {"ruby"}, catalog); // something to replace
        jewels.Place(c.other, c.counted, c.withPoints ? points : std::vector<Korvo::Point>{}, c.names, catalog);
        EXPECT_EQ(jewels.jewels.size(), c.placed) << c.what;
        EXPECT_EQ(jewels.Kinds().size(), c.kinds) << c.what;
        for (const JewelOnBoard& jewel : jewels.jewels) {
            EXPECT_EQ(jewel.typeIndex, 0) << c.what;
            EXPECT_NE(jewel.image.image.Get(), nullptr) << c.what;
        }
    }
    // The unknown names left out, the one kind that is known remains.
    EXPECT_EQ(jewels.Kinds()[0], catalog.Find("pearl"));
}

TEST_F(Jewels, AppearAfterTheFirstWaitEachAfterItsOwnDelayAndTellTheBoardOnce)
{
    jewels.Place(3, 3, points, {"ruby", "pearl"}, catalog);
    jewels.appearCountdown = 3;
    jewels.Update();
    jewels.Update();
    for (const JewelOnBoard& jewel : jewels.jewels) {
        EXPECT_EQ(jewel.image.delay, 0);
        EXPECT_EQ(jewel.image.step, 0.0f);
    }
    jewels.Update();
    EXPECT_EQ(jewels.appearCountdown, 0);
    for (const JewelOnBoard& jewel : jewels.jewels) {
        // Two or three hundred ticks (the update that set it counted one),
        // then a fade-in of 200 to 500 ticks.
        EXPECT_TRUE(jewel.image.delay == 199 || jewel.image.delay == 299) << jewel.image.delay;
        EXPECT_GE(jewel.image.step, 255.0f / 500.0f);
        EXPECT_LE(jewel.image.step, 255.0f / 200.0f);
        EXPECT_EQ(jewel.image.alpha, 0.0f);
    }

    // The board hears when the first jewel shows fully, not before.
    auto anyFull = [&] {
        return std::any_of(jewels.jewels.begin(), jewels.jewels.end(),
                           [](const JewelOnBoard& j) { return j.image.alpha == 255.0f; });
    };
    const int ticks = RunUntil(anyFull);
    EXPECT_GE(ticks, 199 + 200);
    EXPECT_LE(ticks, 299 + 500 + 1);
    EXPECT_EQ(recorder.done, 1);
    EXPECT_TRUE(jewels.appearedReported);
    RunUntil([&] { return false; }, 1000);
    EXPECT_EQ(recorder.done, 1);
    for (const JewelOnBoard& jewel : jewels.jewels)
        EXPECT_EQ(jewel.image.alpha, 255.0f);
    EXPECT_TRUE(recorder.found.empty());
}

TEST_F(Jewels, AClickCollectsTheFirstJewelUnderItThatShowsMoreThanAlpha20)
{
    jewels.Place(0, 3, points, {"ruby"}, catalog);
    ASSERT_EQ(jewels.jewels.size(), 3u);
    // Two overlapping jewels and a third elsewhere; ruby is 10 x 8.
    for (JewelOnBoard& jewel : jewels.jewels) {
        jewel.x = 50;
        jewel.y = 60;
        jewel.image.alpha = 255.0f;
    }
    jewels.jewels[2].x = 400;

    // Still fading in: alpha 20 (or 20.9) cannot be clicked, 21 can.
    jewels.jewels[0].image.alpha = 20.0f;
    jewels.jewels[1].image.alpha = 20.9f;
    EXPECT_FALSE(jewels.HitTest(55, 64));
    EXPECT_TRUE(recorder.found.empty());
    jewels.jewels[1].image.alpha = 21.0f;
    ASSERT_TRUE(jewels.HitTest(55, 64));
    ASSERT_EQ(recorder.found.size(), 1u);
    EXPECT_EQ(recorder.found[0], &jewels.jewels[1]);
    EXPECT_TRUE(jewels.jewels[1].found);

    // Overlapping and both showing: the first in the list.
    jewels.jewels[0].image.alpha = 255.0f;
    jewels.jewels[1].found = false;
    jewels.jewels[1].image.alpha = 255.0f;
    ASSERT_TRUE(jewels.HitTest(50, 60));
    EXPECT_EQ(recorder.found.back(), &jewels.jewels[0]);
    // A found jewel is passed over: the next click takes the one below.
    ASSERT_TRUE(jewels.HitTest(59, 67));
    EXPECT_EQ(recorder.found.back(), &jewels.jewels[1]);
    EXPECT_FALSE(jewels.HitTest(55, 64));

    // The picture's edges: the right and bottom ones lie outside.
    EXPECT_FALSE(jewels.HitTest(410, 60));
    EXPECT_FALSE(jewels.HitTest(400, 68));
    EXPECT_FALSE(jewels.HitTest(399, 60));
    ASSERT_TRUE(jewels.HitTest(409, 67));
    EXPECT_EQ(recorder.found.size(), 4u);

    // A found jewel fades out in 20 updates, straight away.
    const AlphaStaticImage& image = jewels.jewels[2].image;
    EXPECT_EQ(image.alpha, 255.0f);
    EXPECT_EQ(image.target, 0.0f);
    EXPECT_EQ(image.delay, 0);
    for (int i = 0; i < 19; ++i)
        jewels.Update();
    EXPECT_GT(jewels.jewels[2].image.alpha, 0.0f);
    jewels.Update();
    EXPECT_EQ(jewels.jewels[2].image.alpha, 0.0f);
}


} // namespace
} // namespace jewelsonboardtest
