// The stage map in the real game, run headless on the 2D road: it is drawn
// only where something moves (the clouds, the heroine, the water and the
// smoke), and the frame the player gets must be the one a whole redraw
// gives, pixel for pixel: a cloud that left no copy where it was, a band of
// water that moved redrawn, and so while the map stands, after the view
// glided and after it was dragged.
#include "tests/game/app/TwoDRoadFrames.h"

#include "game/screens/MapWidget.h"
#include "platform/files/Registry.h"

#include <gtest/gtest.h>

#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace mapframestest {

namespace {

class MapFrames : public TwoDRoadFrames {
protected:
    MapWidget_t& Map() { return *c.mApp->Screen<ScreenRole::Map>(); }

    // Some cloud shows on the screen.
    bool ACloudShows()
    {
        for (const MapWidget_t::Cloud& cloud : Map().mClouds)
            if (cloud.anim->x > 0.0f && cloud.anim->x < 1024.0f && cloud.anim->y > 0.0f && cloud.anim->y < 768.0f)
                return true;
        return false;
    }
};

TEST_F(MapFrames, TheFrameDrawnByAreasIsTheWholeRedrawWhileCloudsAndWaterMove)
{
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    ASSERT_FALSE(c.mApp->Is3DAccelerated()) << "the 2D road keeps the screen between frames";
    ASSERT_NO_FATAL_FAILURE(player.BeginAdventure());
    ASSERT_TRUE(c.RunUntil([&] { return !c.mApp->Screens()->IsSwitching(); }, 60000));
    ASSERT_TRUE(Map().HeroineOnRoad());
    ASSERT_FALSE(Map().mClouds.empty());
    // The clouds set off beyond the top left corner and cross the map in
    // about forty seconds: sent on at once until one is over the landscape.
    for (int step = 0; step < 20000 && !ACloudShows(); ++step)
        for (MapWidget_t::Cloud& cloud : Map().mClouds)
            cloud.anim->UpdateF(1.0f);
    c.mApp->mWidgetManager->MarkAllDirty();
    c.NextFrame();
    ASSERT_TRUE(ACloudShows());

    EXPECT_EQ(c.StaleFrames("the map standing", 240), 0);

    // The view glides right (a held scroll button), then stands there.
    Map().mScroller.SetTarget(Map().mScroller.Position() + 0.2f, false);
    ASSERT_TRUE(Map().mScroller.IsGliding());
    EXPECT_EQ(c.StaleFrames("the view gliding", 60), 0);
    ASSERT_TRUE(c.RunUntil([&] { return !Map().mScroller.IsGliding(); }, 60000));
    EXPECT_EQ(c.StaleFrames("the view after a glide", 120), 0);

    // A drag moves it at once.
    Map().MouseDownCount(600, 400, 1);
    Map().MouseDrag(500, 400);
    EXPECT_EQ(c.StaleFrames("the view after a drag", 120), 0);
}

} // namespace

} // namespace mapframestest
