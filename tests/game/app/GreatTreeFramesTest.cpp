// The great-tree game hosted on the board in the real game, run headless on
// the 2D road: the board is drawn again only where the game's picture
// changed (the insects and the pollen on their paths, the blinks over the
// jar spots, the girl's wing sparkles, her shine and the chain she carries),
// and the frame the player gets must be the one a whole redraw gives, pixel
// for pixel: with every update drawn, with a frame every few updates, while
// the chain of pollen she picks up eases after her, after the pointer moved
// her, and under her tips.
#include "tests/e2e/HostedMiniGames.h"
#include "tests/game/app/TwoDRoadFrames.h"

#include "game/minigames/greattree/GreatWidget.h"

#include <gtest/gtest.h>

#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace greattreeframestest {

namespace {

constexpr int kGreatTreeId = 4;

class GreatTreeFrames : public TwoDRoadFrames {
protected:
    GreatWidget* Game() { return dynamic_cast<GreatWidget*>(campaign::HostedMiniGame(c.Board())); }
};

TEST_F(GreatTreeFrames, TheFrameDrawnByAreasIsTheWholeRedrawWhileTheGameFlies)
{
    ASSERT_NO_FATAL_FAILURE(player.FirstStartToTheFirstLevel());
    ASSERT_FALSE(c.mApp->Is3DAccelerated()) << "the 2D road keeps the screen between frames";
    ASSERT_NO_FATAL_FAILURE(player.HostMiniGameSettled(kGreatTreeId, "the great tree"));
    ASSERT_NE(Game(), nullptr);

    // Every update drawn: insects and pollen fly in and along their paths,
    // the blinks turn, the wings puff their sparkles.
    const int every = c.mApp->mDrawEvery;
    c.mApp->mDrawEvery = 1;
    EXPECT_EQ(c.StaleFrames("every update drawn", 300), 0);
    EXPECT_FALSE(Game()->insects.empty() && Game()->pollen.empty()) << "the frames saw the game fly";

    // The girl follows the pollen and picks it up: her shine fades in and
    // the chain eases after her. She is moved through the game alone, so
    // that only what the game tells draws her where she was and where she
    // is (the board's pointer draws the whole game at a move).
    int carried = 0;
    for (int round = 0; round < 80 && carried < 3; ++round) {
        GreatWidget* game = Game();
        ASSERT_NE(game, nullptr);
        if (!game->pollen.empty()) {
            const AnimObject2& next = *game->pollen.front().anim;
            game->MouseMove(static_cast<int>(next.x), static_cast<int>(next.y));
        }
        EXPECT_EQ(c.StaleFrames("the chain easing after her", 10), 0);
        carried = static_cast<int>(Game()->chain.amount);
    }
    EXPECT_GT(carried, 0) << "she picked up no pollen";
    EXPECT_EQ(c.StaleFrames("the chain settling", 100), 0);

    // The player's pointer takes her across the screen (the board draws
    // the game whole at the move), and the chain eases after her.
    c.MoveTo(512, 300);
    EXPECT_EQ(c.StaleFrames("after the pointer moved", 60), 0);

    // A frame every few updates: what moved in the updates between is all
    // drawn.
    c.mApp->mDrawEvery = every;
    EXPECT_EQ(c.StaleFrames("a frame every few updates", 120), 0);

    // With no tip over it, the game is drawn by its moving areas, not
    // whole at every frame (bursts and knocked-off pollen, which have no
    // box of their own, draw it whole while they fly, and so does a tip
    // window over it).
    c.mApp->mDrawEvery = 1;
    player.DismissTip();
    ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(GameServices::kTipDialogId) == nullptr; }, 10000));
    // The board around the game draws itself whole for a second after it
    // last moved (the tip went), then only the game's areas.
    EXPECT_EQ(c.StaleFrames("the tip gone", 150), 0);
    EXPECT_GT(FramesDrawnByAreas(100), 50);
}

} // namespace

} // namespace greattreeframestest
