// The main menu in the real game, run headless on the 2D road: it is drawn
// only where its pixels change (a cloud that moved by a pixel, the halo's
// and the twinkles' frames, the heroine's step or flap, her sparkles), and
// the frame the player gets must be the one a whole redraw gives, pixel for
// pixel: with every update drawn, as on a quick machine, with a frame every
// few updates, and under a pop-up.
#include "tests/game/app/TwoDRoadFrames.h"

#include "game/effects/EffectWingsMainMenu.h"
#include "game/screens/MainScreen.h"
#include "game/ui/FlyWidget.h"

#include <gtest/gtest.h>

#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace menuframestest {

namespace {

class MenuFrames : public TwoDRoadFrames {
protected:
    MainScreen& Menu() { return *c.mApp->Screen<ScreenRole::MainMenu>(); }
};

TEST_F(MenuFrames, TheFrameDrawnByAreasIsTheWholeRedrawWhileTheHeroineAndTheCloudsMove)
{
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    ASSERT_FALSE(c.mApp->Is3DAccelerated()) << "the 2D road keeps the screen between frames";
    ASSERT_TRUE(c.RunUntil([&] { return !c.mApp->Screens()->IsSwitching(); }, 60000));
    const int bursts = Menu().WingEffect().BurstCount();

    // Every update drawn: each cloud step, each flap and frame of the halo
    // and the twinkles, the sparkles of several bursts from their start to
    // their end.
    const int every = c.mApp->mDrawEvery;
    c.mApp->mDrawEvery = 1;
    EXPECT_EQ(c.StaleFrames("every update drawn", 400), 0);
    EXPECT_GE(Menu().WingEffect().BurstCount(), bursts + 3) << "the frames saw her sparkles";

    // A frame every few updates: what moved in the updates between is all
    // drawn.
    c.mApp->mDrawEvery = every;
    EXPECT_EQ(c.StaleFrames("a frame every few updates", 120), 0);

    // Under the players' pop-up, which lies over the heroine and the clouds.
    c.mApp->mDrawEvery = 1;
    c.ClickButton([&] { return static_cast<Korvo::WidgetContainer*>(c.mApp->Screen<ScreenRole::MainMenu>()); },
                  MainScreen::kChangePlayer, "Players");
    ASSERT_TRUE(c.RunUntil(
        [&] {
            FlyWidget_t* players = c.ShownPopup(MainScreen::kPlayersDialogId);
            return players != nullptr && players->mState == FlyWidget_t::kShown;
        },
        10000));
    // Its middle hides the clouds and the sparkles moving beneath, which
    // are then not drawn there; its rounded, translucent rim does not.
    const Korvo::Rect covered = c.ShownPopup(MainScreen::kPlayersDialogId)->CoveredArea();
    EXPECT_GT(covered.mWidth, 0);
    EXPECT_GT(covered.mHeight, 0);
    EXPECT_EQ(c.StaleFrames("under the players' pop-up", 300), 0);
}

} // namespace

} // namespace menuframestest
