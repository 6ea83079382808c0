// A picture puzzle in the game's window, started by the developer's switch:
// the 2 x 2 swap puzzle of the first entry is put together by clicks, and
// the game reports the win and then its end.
#include "tests/game/app/SwapPuzzleOnScreen.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace puzzlewindowxtest {

namespace {

using namespace testsupport;
using gamewindow::CanRun;
using gamewindow::GameOnScreen;

TEST(PuzzleWindowX, ASwapPuzzleSolvedByClicksIsWonAndFinished)
{
    if (!CanRun())
        GTEST_SKIP() << "no assembled program folder or no xdotool";
    GameOnScreen game([](UserProfile&) {}, {"KORVO_MINIGAME=0"}, "puzzle_pictures");
    ASSERT_TRUE(game.Ready("MiniGame 0 started")) << game.Output();

    ASSERT_TRUE(gamewindow::SolveSwapPuzzleByClicks(game, 0));
    ASSERT_TRUE(game.Program().WaitToSay("MiniGame 0 won")) << game.Output();
    ASSERT_TRUE(game.Program().WaitToSay("MiniGame 0 finished")) << game.Output();
    const std::string said = game.Output();
    EXPECT_LT(said.find("MiniGame 0 won"), said.find("MiniGame 0 finished"));

    EXPECT_TRUE(game.Quit()) << game.Output();
}

} // namespace

} // namespace puzzlewindowxtest
