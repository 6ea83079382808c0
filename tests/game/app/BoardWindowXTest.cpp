// A level on the board in the game's own window, opened through the
// developer's start screen (KORVO_START_SCREEN=board) on a private X server
// for a player at the start of the adventure: once the tiles have appeared,
// three pairs are removed by clicks on the first free pair the board names
// on its debug output, each pair's score reaching the output and the
// counter of free pairs on the bottom frame. The grabs are kept in
// board_pictures/ of the working folder.
#include "tests/game/app/GameOnScreen.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace boardwindowxtest {

namespace {

using namespace testsupport;


// The board opened on the level of a player at the start of the adventure.
class BoardOnScreen : public gamewindow::GameOnScreen {
public:
    BoardOnScreen() : gamewindow::GameOnScreen([](UserProfile&) {}, {"KORVO_START_SCREEN=board"}, "board_pictures") {}
    bool Ready() { return gamewindow::GameOnScreen::Ready("Start-up: developer start screen"); }
    bool Click(int x, int y) const { return Mouse(std::to_string(x) + " " + std::to_string(y) + " sleep 0.1 click 1"); }
    testsupport::ChildProgram& Game() { return Program(); }
};

using gamewindow::CanRun;

// The middle of the help's "Close" button (ui/Help.txt).
constexpr int kHelpCloseX = 732;
constexpr int kHelpCloseY = 580;
using gamewindow::kHeight;

TEST(BoardWindowX, ThreePairsRemovedByClicksScore)
{
    if (!CanRun())
        GTEST_SKIP() << "no assembled program folder or no xdotool";
    BoardOnScreen board;
    ASSERT_TRUE(board.Ready()) << board.Output();
    // The story of the first stage comes before its first level.
    ASSERT_TRUE(board.SkipStory()) << board.Output();
    // Play starts once the level's name has flown by and the tiles are in;
    // a new player first meets the help page of the game, and closes it.
    ASSERT_TRUE(board.Game().WaitToSay("Board: score 0, pairs")) << board.Output();
    ASSERT_TRUE(board.Game().WaitToSay("Board: help page 0 offered")) << board.Output();
    ASSERT_TRUE(board.Click(kHelpCloseX, kHelpCloseY));
    gamewindow::BoardLine line = gamewindow::LastBoardLine(board.Output());
    ASSERT_TRUE(line.found) << board.Output();
    const Shot before = board.Grab();
    board.Keep("board-start.ppm", before);

    int score = 0;
    for (int pair = 0; pair < 3; ++pair) {
        const size_t lines = line.count;
        ASSERT_TRUE(board.Click(line.x1, line.y1));
        ASSERT_TRUE(board.Click(line.x2, line.y2));
        ASSERT_TRUE(WaitUntil([&] { return gamewindow::LastBoardLine(board.Output()).count > lines; })) << board.Output();
        const gamewindow::BoardLine after = gamewindow::LastBoardLine(board.Output());
        // Each pair scores twice its value: 150 to 500 a tile.
        EXPECT_GE(after.score - score, 300) << board.Output();
        EXPECT_LE(after.score - score, 1000) << board.Output();
        score = after.score;
        line = after;
        ASSERT_TRUE(line.found) << board.Output();
    }
    EXPECT_GE(score, 900);
    const Shot played = board.Grab();
    board.Keep("board-three-pairs.ppm", played);
    ASSERT_NE(played.width, 0);
    // The bottom frame is there, its lacquer red under the buttons.
    const uint32_t frame = played.At(6, kHeight - 20);
    EXPECT_GT(int((frame >> 16) & 0xFF), int(frame & 0xFF)) << std::hex << frame;
}

} // namespace

} // namespace boardwindowxtest
