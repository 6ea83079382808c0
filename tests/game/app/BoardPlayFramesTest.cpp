// The board in play in the real game, run headless on the road of the run
// (KORVO_TEST_ROAD): while only the tiles and the effects over them move,
// the board is drawn again only where they were and where they are (a pair
// leaving with its bursts and rising points, a tile lit under the pointer
// or chosen, the hint's glow, the shade of tiles a pair frees), and the frame the player gets must be the
// one a whole redraw gives, pixel for pixel: with every update drawn and
// with a frame every few updates, as the pointer sweeps over the tiles, and
// as the in-game menu opens over the board and closes.
#include "tests/game/app/TwoDRoadFrames.h"

#include "game/board/BoardConstants.h"
#include "game/board/BoardWidjet.h"
#include "game/layout/Layout.h"
#include "framework/widgets/Checkbox.h"

#include <gtest/gtest.h>

#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace boardplayframestest {

namespace {

class BoardPlayFrames : public GameFrames {
protected:
    BoardWidjet_t& Board() { return c.Board(); }
    Layout_t& Layout() { return *Board().CurrentLayout(); }

    // The pointer on a tile, then a click on it, each frame after compared
    // with its whole redraw.
    void PointAndClick(int tile, const std::string& moment)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(layouttest::PointOn(Layout(), tile, x, y)) << "tile " << tile << " shows no point";
        player.DismissTip();
        c.MoveTo(x, y);
        EXPECT_EQ(c.StaleFrames(moment + ": the tile lit", 3), 0);
        c.ClickAt(x, y);
        EXPECT_EQ(c.StaleFrames(moment + ": the tile clicked", 3), 0);
    }

    // The first pair of the layout's list taken by its two clicks, each
    // frame compared; false when none is left to take.
    bool TakePair(const std::string& moment)
    {
        player.DismissTip();
        if (Layout().mPairs.empty())
            return false;
        const LayoutPair pair = Layout().mPairs.front();
        c.RunUntil([&] { return Layout().IsSelectable(pair.first) && Layout().IsSelectable(pair.second); }, 5000);
        PointAndClick(pair.first, moment);
        PointAndClick(pair.second, moment);
        return true;
    }
};

TEST_F(BoardPlayFrames, TheFrameDrawnByAreasIsTheWholeRedrawWhileTheBoardIsPlayed)
{
    ASSERT_NO_FATAL_FAILURE(player.FirstStartToTheFirstLevel());
    ASSERT_EQ(Board().GetBoardState(), BoardWidjet_t::kPlay);
    const int every = c.mApp->mDrawEvery;
    c.mApp->mDrawEvery = 1;

    // Pairs taken one after another, each while the bursts and points of
    // the last still fly.
    int taken = 0;
    for (int pair = 0; pair < 6; ++pair) {
        if (!TakePair("pair " + std::to_string(pair)))
            break;
        ++taken;
        EXPECT_EQ(c.StaleFrames("the bursts of pair " + std::to_string(pair) + " flying", 25), 0);
    }
    ASSERT_GT(taken, 2) << "the level offered too few pairs";

    // The last pair's effects fly on with nothing else moving: drawn by
    // their areas, not whole.
    ASSERT_TRUE(TakePair("the pair watched by areas"));
    EXPECT_GT(FramesDrawnByAreas(40), 20);
    EXPECT_EQ(c.StaleFrames("the last bursts dying away", 150), 0);

    // Hint lights a pair: its glow, then a pair taken under it.
    c.Click(campaign::ButtonById(&Board(), BoardConstants::kHint));
    EXPECT_EQ(c.StaleFrames("the hint's glow", 60), 0);
    TakePair("the pair after the hint");
    EXPECT_EQ(c.StaleFrames("the hint's pair leaving", 40), 0);

    // The blocked tiles shaded: a pair leaving frees its neighbours, whose
    // shade goes where no effect flies.
    if (!Layout().mShowBlocked)
        c.Click(Board().UIWidget<Korvo::Checkbox>("FreeTiles"));
    ASSERT_TRUE(Layout().mShowBlocked);
    EXPECT_EQ(c.StaleFrames("the shade shown", 5), 0);
    for (int pair = 0; pair < 3 && TakePair("a pair under the shade"); ++pair)
        EXPECT_EQ(c.StaleFrames("the shade of the freed tiles", 25), 0);

    // A frame every few updates: what moved in the updates between is all
    // drawn.
    c.mApp->mDrawEvery = 3;
    TakePair("a frame every few updates");
    EXPECT_EQ(c.StaleFrames("the bursts at a frame every few updates", 60), 0);
    c.mApp->mDrawEvery = 1;

    // The pointer sweeps over the tiles, one step a frame, while a pair's
    // bursts fly.
    TakePair("the pair before the sweep");
    for (int x = 120; x < 900; x += 23) {
        c.PointAt(x, 330 + (x / 23) % 5 * 17);
        EXPECT_EQ(c.StaleFrames("the pointer at " + std::to_string(x), 1), 0);
    }

    // The in-game menu opens over the board as a pair's effects fly, and
    // closes.
    TakePair("the pair before the menu");
    c.Click(campaign::ButtonById(&Board(), BoardConstants::kMenu));
    ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(BoardConstants::kMenuDialog) != nullptr; }, 10000));
    EXPECT_EQ(c.StaleFrames("the in-game menu opening", 80), 0);
    c.PressKey(SDLK_ESCAPE);
    ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(BoardConstants::kMenuDialog) == nullptr; }, 10000));
    EXPECT_EQ(c.StaleFrames("the in-game menu gone", 80), 0);
    TakePair("the pair after the menu");
    EXPECT_EQ(c.StaleFrames("play again after the menu", 40), 0);
    c.mApp->mDrawEvery = every;
}

} // namespace

} // namespace boardplayframestest
