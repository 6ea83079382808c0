// The stage map: where the view goes to show the heroine, which portraits
// show, the scroll buttons' timing and the drag's clamp, the heroine's place
// on her road, clouds recycled one for one, the buttons' switch codes, and a
// map whose data lacks a stage, a road or a character record.
#include "game/screens/MapWidget.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/effects/Trajectory.h"
#include "game/screens/MapRules.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/game/screens/ScreensWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using screenstest::ScreensWorld;

TEST(MapRules, TheViewFollowsTheHeroineByTheCentringTable)
{
    struct Case {
        float d;
        float scroll;
    };
    const Case cases[] = {
        {0.0f, 0.0f},    {0.3f, 0.0f},  {0.399f, 0.0f}, {0.4f, 0.39f}, {0.5f, 0.49f}, {0.66f, 0.65f},
        {0.661f, 1.0f},  {0.8f, 1.0f},  {0.999f, 1.0f}, {1.0f, 0.0f},  {1.5f, 0.0f},  {-0.2f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(maprules::CentredScroll(c.d), c.scroll) << "d = " << c.d;
}

TEST(MapRules, PortraitsShowForStagesMetSoFar)
{
    struct Case {
        int portrait, stage, position, appear;
        bool visible;
    };
    const Case cases[] = {
        {0, 1, 0, 5, true},   // an earlier stage always
        {0, 3, 0, -1, true},  // ...whatever its own persAppear
        {1, 1, 0, 1, false},  // the current stage before its persAppear
        {1, 1, 1, 1, true},   // ...from it on
        {1, 1, 4, 1, true},
        {1, 1, 9, -1, false}, // a persAppear of -1 is never reached
        {2, 1, 9, 0, false},  // a later stage never
    };
    for (const Case& c : cases)
        EXPECT_EQ(maprules::PortraitVisible(c.portrait, c.stage, c.position, c.appear), c.visible)
            << c.portrait << " " << c.stage << " " << c.position << " " << c.appear;
}

struct MapFixture : ScreensWorld {
    MapFixture()
    {
        // The game's logical screen, and updates that step the frame
        // themselves (a window's).
        app.mWidth = 1024;
        app.mVSyncUpdates = false;
        Write("data/cloud.anim", "[Main]\nSprite=Puff\nNeverEnding=1\nFrames=0\nFrameDelay=100\n"
                                 "[Puff]\nImageFile=images/none.png\nRects=0,0,32,32\nColCount=1\nRowCount=1\n");
        WriteStage("stages/one.txt", "StageOne", 3, "Mei", 1);
        WriteStage("stages/two.txt", "StageTwo", 4, "Nobody", 0);
        LoadList(gStagesAdventure, "stages/list.txt", {"stages/one.txt", "stages/two.txt"});
        Write("data/Pers.txt", "[Mei]\nMapX=100\nMapY=200\n[Ruo]\nMapX=300\nMapY=200\n[Zed]\nMapX=500\nMapY=200\n");
        gPersCatalog.Load("data/Pers.txt");
        // A road for the first stage only: 2000 pixels straight across.
        TrajectorySet roads;
        std::unique_ptr<Trajectory> road = TrajectorySet::MakeLine(0, 600, 2000, 600);
        road->name = "road1";
        roads.Add(std::move(road));
        std::filesystem::create_directories(env.mDir / "data");
        EXPECT_TRUE(roads.SaveToFile("data/road.tr"));
    }

    // Two screen-wide backgrounds, as the game's pictures give.
    void TwoBackgrounds(MapWidget_t& map)
    {
        for (auto& image : mBackgrounds) {
            image = std::make_unique<Korvo::MemoryImage>();
            image->Create(1024, 768);
        }
        map.mScroller.mBackgrounds.clear();
        map.mScroller.mTotalWidth = 0;
        map.mScroller.AddBackground(mBackgrounds[0].get());
        map.mScroller.AddBackground(mBackgrounds[1].get());
    }

    std::unique_ptr<Korvo::MemoryImage> mBackgrounds[2];
};

using MapScreenTest = MapFixture;

TEST_F(MapScreenTest, TheHeroineStandsOnHerRoadAtHerProgress)
{
    MapWidget_t map;
    ProgressRecord& record = Player();
    record.stageIndex = 0;
    record.levelPosition = 0;
    map.Activate();
    ASSERT_TRUE(map.HeroineOnRoad());
    EXPECT_FLOAT_EQ(map.mHeroine->fraction, 0.0f);
    EXPECT_NEAR(map.mHeroine->x, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(map.mScroller.Position(), 0.0f);

    // After the last level but one: (levels - 1) / levels of the road, and
    // the view follows her (x 1333 of 2048: d = 0.65).
    record.levelPosition = 2;
    map.Activate();
    EXPECT_FLOAT_EQ(map.mHeroine->fraction, 2.0f / 3.0f);
    EXPECT_NEAR(map.mHeroine->x, 2000.0f * 2.0f / 3.0f, 2.0f);
    EXPECT_NEAR(map.mScroller.Position(), map.mHeroine->x / 2048.0f - 0.01f, 1e-4f);
}

TEST_F(MapScreenTest, AStageWithoutARoadOrBeyondTheListShowsNoHeroine)
{
    MapWidget_t map;
    ProgressRecord& record = Player();
    for (int stage : {1, 2, 40, -3}) {
        record.stageIndex = stage;
        record.levelPosition = 1;
        map.Activate();
        EXPECT_FALSE(map.HeroineOnRoad()) << stage;
        EXPECT_EQ(map.mHeroine->trajectory, nullptr) << stage;
        EXPECT_FLOAT_EQ(map.mScroller.Position(), 0.0f) << stage;
        map.KeyUp(MapWidget_t::kStepKey); // no road to step along
        Korvo::MemoryImage screen;
        screen.Create(1024, 768);
        Korvo::Graphics g(&screen);
        map.Resize(0, 0, 1024, 768);
        map.Draw(&g);
    }
}

TEST_F(MapScreenTest, PortraitsAreMadeOnlyForStagesTheListHoldsAndCharactersTheCatalogKnows)
{
    // Three records for two stages: two portraits; the second stage's
    // character is not in the catalog, so its portrait never shows.
    MapWidget_t map;
    ASSERT_EQ(map.mPortraits.size(), 2u);
    ProgressRecord& record = Player();
    record.stageIndex = 1;
    record.levelPosition = 3;
    map.Activate();
    EXPECT_FALSE(map.mPortraits[1].visible);
    EXPECT_FLOAT_EQ(map.mPortraits[0].x, 100.0f);
}

TEST_F(MapScreenTest, FewerCharacterRecordsThanStagesGiveFewerPortraits)
{
    Write("data/Pers.txt", "[Mei]\nMapX=100\nMapY=200\n");
    gPersCatalog.Load("data/Pers.txt");
    MapWidget_t map;
    EXPECT_EQ(map.mPortraits.size(), 1u);
    Player().stageIndex = 1;
    map.Activate(); // no read past the portraits
}

TEST_F(MapScreenTest, AHeldScrollButtonStepsTheTargetEveryTenthUpdateAndTheViewGlides)
{
    MapWidget_t map;
    map.mScroller.SetTarget(0.5f, true);
    for (int i = 0; i < 9; ++i)
        map.ButtonDownTick(MapWidget_t::kScrollRight);
    EXPECT_FALSE(map.mScroller.IsGliding());
    map.ButtonDownTick(MapWidget_t::kScrollRight);
    ASSERT_TRUE(map.mScroller.IsGliding());
    EXPECT_FLOAT_EQ(map.mScroller.mPosition.target, 0.53f);
    for (int i = 0; i < 14; ++i)
        map.mScroller.Update();
    EXPECT_TRUE(map.mScroller.IsGliding()) << "one step of 0.03 takes 15 updates at 0.002";
    map.mScroller.Update();
    EXPECT_FALSE(map.mScroller.IsGliding());
    EXPECT_FLOAT_EQ(map.mScroller.Position(), 0.53f);

    // Other buttons do not count.
    map.ButtonDownTick(MapWidget_t::kPlay);
    EXPECT_EQ(map.mHoldCount, 10);
}

TEST_F(MapScreenTest, TheScrollStopsAtBothEnds)
{
    MapWidget_t map;
    map.mScroller.SetTarget(0.01f, true);
    for (int i = 0; i < 10; ++i)
        map.ButtonDownTick(MapWidget_t::kScrollLeft);
    EXPECT_FLOAT_EQ(map.mScroller.mPosition.target, 0.0f);
    for (int i = 0; i < 100; ++i)
        map.mScroller.Update();
    EXPECT_FLOAT_EQ(map.mScroller.Position(), 0.0f);
    map.mScroller.SetTarget(0.99f, true);
    for (int i = 0; i < 10; ++i)
        map.ButtonDownTick(MapWidget_t::kScrollRight);
    for (int i = 0; i < 100; ++i)
        map.mScroller.Update();
    EXPECT_FLOAT_EQ(map.mScroller.Position(), 1.0f);
}

TEST_F(MapScreenTest, DraggingMovesTheViewByScreensPerBackgroundAndClamps)
{
    MapWidget_t map;
    TwoBackgrounds(map);
    EXPECT_EQ(map.mScroller.TotalWidth(), 2048);
    map.mScroller.SetTarget(0.5f, true);
    map.MouseDownCount(600, 300, 1);
    map.MouseDrag(856, 300); // 256 pixels right: + 0.5
    EXPECT_FLOAT_EQ(map.mScroller.Position(), 1.0f);
    map.MouseDrag(344, 300); // 512 to the left: - 1.0
    EXPECT_FLOAT_EQ(map.mScroller.Position(), 0.0f);
    map.MouseDrag(0, 300); // further left: stays at 0
    EXPECT_FLOAT_EQ(map.mScroller.Position(), 0.0f);
}

TEST_F(MapScreenTest, WithoutBackgroundsADragMovesNothing)
{
    MapWidget_t map;
    map.mScroller.mBackgrounds.clear();
    map.mScroller.SetTarget(0.3f, true);
    map.MouseDownCount(600, 300, 1);
    map.MouseDrag(100, 300);
    EXPECT_FLOAT_EQ(map.mScroller.Position(), 0.3f);
}

TEST_F(MapScreenTest, CloudsThatArriveAreReplacedOneForOne)
{
    MapWidget_t map;
    Player();
    map.Activate();
    const size_t count = map.mClouds.size();
    ASSERT_GE(count, 1u);
    ASSERT_LE(count, 2u);
    // A cloud that arrives is replaced by one at the start of its way: the
    // distance travelled falls back.
    std::vector<float> before;
    bool replaced = false;
    for (int i = 0; i < 7000 && !replaced; ++i) {
        before.clear();
        for (const MapWidget_t::Cloud& cloud : map.mClouds)
            before.push_back(cloud.anim->travelled);
        map.Update();
        ASSERT_EQ(map.mClouds.size(), count);
        for (size_t k = 0; k < count; ++k)
            replaced = replaced || map.mClouds[k].anim->travelled < before[k];
    }
    EXPECT_TRUE(replaced) << "a cloud crosses in 40 to 49 seconds";
}

TEST_F(MapScreenTest, BackLeadsToTheMainMenuAndPlayTowardTheBoard)
{
    MapWidget_t map;
    map.ButtonDepress(MapWidget_t::kScrollLeft);
    map.ButtonDepress(MapWidget_t::kBack);
    map.ButtonDepress(MapWidget_t::kPlay);
    EXPECT_EQ(services.mSwitches, (std::vector<int>{16, 15}));
}

TEST_F(MapScreenTest, TheStageLabelsComeFromTheTextTable)
{
    Texts("Stage=Stage\nStageTwo=The Bridge\n");
    MapWidget_t map;
    Write("ui/map.txt", "[Stage]\nType=Link\nID=10\nPosition=0,0,100,20\n[StageName]\nType=Link\nID=11\nPosition=0,20,100,20\n");
    MapWidget_t withLabels;
    Player().stageIndex = 1;
    withLabels.Activate();
    auto* stage = dynamic_cast<Korvo::ButtonWidget*>(withLabels.mUI.GetWidget("Stage"));
    auto* name = dynamic_cast<Korvo::ButtonWidget*>(withLabels.mUI.GetWidget("StageName"));
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(stage->mLabel, u"Stage 2");
    EXPECT_EQ(name->mLabel, u"The Bridge");
}

} // namespace
