/*
 * Checks which ids the mini-game factory turns into a game, and what the base classes do when a
 * game leaves them alone. No host or running application is set up, so a game here has no
 * listener, and input is called straight on the MiniGame interface.
 */
#include "game/minigames/MiniGame.h"
#include "game/minigames/MiniGameDialog.h"
#include "game/minigames/factory/MiniGameFactory.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

TEST(MiniGameFactory, IdsOutsideTheTableMakeNoGame)
{
    for (int id : {-1, 16, 19, 99}) {
        EXPECT_EQ(MiniGameFactory::Create(id), nullptr) << id;
    }
}

// The loop runs one id past each end, so -1 and 16 must answer false too.
TEST(MiniGameFactory, OnlyTheTwoRoomsAreHiddenObjectGames)
{
    for (int id = -1; id <= 16; ++id) {
        EXPECT_EQ(MiniGameFactory::IsISpyGame(id), id == 10 || id == 11) << id;
    }
}

TEST(MiniGame, DefaultSkipOnlyMarksTheGameSkipped)
{
    MiniGame game;
    EXPECT_FALSE(game.skipped);
    game.Skip();
    EXPECT_TRUE(game.skipped);
    EXPECT_FALSE(game.closing);
    EXPECT_FALSE(game.drawsFullScreen);
    EXPECT_EQ(game.listener, nullptr);
}

namespace {

// A game that hears presses and releases as the widget manager delivers them.
class PressCountingGame : public MiniGameDialog {
public:
    PressCountingGame() : MiniGameDialog(6) {}
    void MouseDownCount(int x, int y, int clickCount) override { mPresses.push_back({x, y, clickCount}); }
    void MouseUpCount(int x, int y, int clickCount) override { mReleases.push_back({x, y, clickCount}); }
    std::vector<std::array<int, 3>> mPresses, mReleases;
};

} // namespace

// The calls go through a MiniGame reference, as a host makes them. The click count must arrive
// with its sign, since -1 is what tells the right button from the left.
TEST(MiniGameDialog, TheHostsPressesAndReleasesReachTheGamesOwnOperations)
{
    PressCountingGame game;
    MiniGame& hosted = game;
    hosted.MouseDown(10, 20, 1);
    hosted.MouseUp(10, 20, -1); // the right button, once
    ASSERT_EQ(game.mPresses.size(), 1u);
    EXPECT_EQ(game.mPresses[0], (std::array<int, 3>{10, 20, 1}));
    ASSERT_EQ(game.mReleases.size(), 1u);
    EXPECT_EQ(game.mReleases[0], (std::array<int, 3>{10, 20, -1}));
}
