// The swap puzzle's board: the solved test, the neighbour-swap rules with
// clicks and drags, the press count, and the rotating variant whose pieces
// turn in place.
#include "game/minigames/puzzles/PuzzleBoard.h"
#include "platform/system/CRand.h"
#include "tests/game/minigames/puzzles/PuzzleTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace puzzletest;

namespace {

// A 2 x 3 board of blank pieces in the given order.
struct SwapBoard : ::testing::Test {
    // Builds the grid unshuffled, then overwrites the ids cell by cell, so a test states exactly
    // which piece lies where. The order may hold at most six ids, since the loop writes straight
    // into the pieces. Only ids are set: a rotating board's turns are left as Build made them, and
    // tests that need upright pieces reset them. Events already heard stay in the listener.
    void Make(const std::vector<int>& order, bool rotate = false)
    {
        board.listener = &heard;
        board.Build(nullptr, 2, 3, rotate, false);
        for (size_t i = 0; i < order.size(); ++i)
            board.pieces[i].id = order[i];
    }
    PuzzleBoard board;
    Heard heard;
};

TEST_F(SwapBoard, OnlyAscendingIdsAreSolved)
{
    Make({0, 1, 2, 3, 4, 5});
    EXPECT_TRUE(board.IsSolved());
    Make({5, 4, 3, 2, 1, 0});
    EXPECT_FALSE(board.IsSolved());
    // Only the last two pieces are exchanged, so a check that stops before the end of the grid
    // would pass this one as solved.
    Make({0, 1, 2, 3, 5, 4});
    EXPECT_FALSE(board.IsSolved());
}

TEST_F(SwapBoard, FourQuarterTurnsAreUprightAgain)
{
    Make({0, 1, 2, 3, 4, 5}, true);
    // Sets the turn count and the drawn angle together, so every piece starts upright and at rest.
    for (PuzzlePiece& p : board.pieces)
        p.angle = static_cast<float>(p.quarters = 0);
    EXPECT_TRUE(board.IsSolved());
    // The loop ends at four because the fourth turn completes the picture, and a solved board
    // takes no more clicks.
    for (int turn = 1; turn <= 4; ++turn) {
        Click(board, 1, 0);
        ASSERT_TRUE(RunUntilSettled(board));
        EXPECT_EQ(board.IsSolved(), turn % 4 == 0) << turn;
    }
}

TEST_F(SwapBoard, ShuffledStartsAreNeverSolvedAndKeepEveryPiece)
{
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        platform::CSRand(seed);
        // Two pieces have only two orders, and one of them is the solved one. A plain shuffle
        // would give it about half the time, so over 200 seeds this grid shows whether such a deal
        // is avoided.
        board.Build(nullptr, 1, 2, false, true);
        EXPECT_FALSE(board.IsSolved()) << seed;
        board.Build(nullptr, 3, 3, false, true);
        // Sorting takes the order out of the comparison: a lost or doubled id would still show.
        std::vector<int> ids = Ids(board);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    }
}

TEST_F(SwapBoard, ABadGridBecomesTwoByTwo)
{
    // One bad side replaces the whole grid, so 0 x 3 does not keep its three columns. A 1 x 1 grid
    // has a single piece and so no unsolved start, and -1 x -1 has the same product, 1.
    for (auto [rows, cols] : {std::pair{0, 3}, std::pair{1, 1}, std::pair{-1, -1}}) {
        board.Build(nullptr, rows, cols, false, true);
        EXPECT_EQ(board.rows, 2);
        EXPECT_EQ(board.cols, 2);
        EXPECT_FALSE(board.IsSolved());
    }
}

TEST_F(SwapBoard, NeighbourClicksSwapThePieces)
{
    Make({1, 0, 2, 3, 4, 5});
    Click(board, 0, 0);
    EXPECT_EQ(board.selectedCol, 0);
    Click(board, 1, 0);
    EXPECT_EQ(board.state, PuzzleBoardBase::kMoving);
    ASSERT_TRUE(RunUntilSettled(board));
    EXPECT_EQ(board.state, PuzzleBoardBase::kSolved);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"selected", "moved", "completed"}));
    // The comparison is exact: a finished move has to leave each piece on its cell's own
    // coordinate, not just near it.
    EXPECT_EQ(board.pieces[0].x, board.CellX(0));
    EXPECT_EQ(board.pieces[1].x, board.CellX(1));
}

TEST_F(SwapBoard, AReClickIsAWrongMoveAndKeepsTheSelection)
{
    Make({1, 0, 2, 3, 4, 5});
    Click(board, 2, 1);
    Click(board, 2, 1);
    EXPECT_EQ(board.selectedCol, 2);
    EXPECT_EQ(board.selectedRow, 1);
    EXPECT_EQ(board.state, PuzzleBoardBase::kIdle);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"selected", "wrong"}));
}

TEST_F(SwapBoard, ADiagonalOrFartherClickMovesTheSelection)
{
    Make({1, 0, 2, 3, 4, 5});
    Click(board, 0, 0);
    Click(board, 1, 1);
    EXPECT_EQ(board.selectedCol, 1);
    EXPECT_EQ(board.selectedRow, 1);
    // From the new selection its neighbour swaps.
    Click(board, 1, 0);
    EXPECT_EQ(board.state, PuzzleBoardBase::kMoving);
    // The board now holds 1, 4, 2, 3, 0, 5, which is not solved, so it still takes clicks. The
    // click on (0, 0) has to start a fresh selection. The two wrong moves are the diagonal click
    // and the one from (0, 0) to (2, 0), two columns apart.
    ASSERT_TRUE(RunUntilSettled(board));
    Click(board, 0, 0);
    Click(board, 2, 0);
    EXPECT_EQ(board.selectedCol, 2);
    EXPECT_EQ(heard.Count("wrong"), 2);
}

TEST_F(SwapBoard, ARightClickCountsAPressButNeitherSelectsNorTurns)
{
    for (bool rotate : {false, true}) {
        Make({1, 0, 2, 3, 4, 5}, rotate);
        // The listener outlives each Make, so the second pass clears what the first one heard.
        heard.events.clear();
        // A rotating board may start with this piece already turned, so the test compares with the
        // count before the press instead of zero.
        const int quarters = board.pieces[0].quarters;
        board.MouseDown(CellCentreX(board, 0), CellCentreY(board, 0), -1);
        EXPECT_EQ(board.pressCount, 1);
        EXPECT_EQ(board.selectedCol, -1);
        EXPECT_EQ(board.pieces[0].quarters, quarters);
        EXPECT_TRUE(heard.events.empty());
    }
}

TEST_F(SwapBoard, ClicksOutsideTheGridDoNothing)
{
    Make({1, 0, 2, 3, 4, 5});
    // Five pixels left of the grid, where integer division alone would round -5 / pieceWidth to
    // column 0. The next two presses hit the first pixel past the third column and past the second
    // row.
    board.MouseDown(board.originX - 5, board.originY + 5, 1);
    board.MouseDown(board.originX + 3 * board.pieceWidth, board.originY + 5, 1);
    board.MouseDown(board.originX + 5, board.originY + 2 * board.pieceHeight, 1);
    EXPECT_EQ(board.pressCount, 0);
    EXPECT_TRUE(heard.events.empty());
}

TEST_F(SwapBoard, DraggingFromTheSelectionOntoANeighbourSwaps)
{
    Make({1, 0, 2, 3, 4, 5});
    // Uses MouseDown instead of Click, because Click also releases the button and that would end
    // the drag.
    board.MouseDown(CellCentreX(board, 0), CellCentreY(board, 0), 1);
    // Over the piece itself, then a diagonal: nothing.
    board.Drag(CellCentreX(board, 0) + 3, CellCentreY(board, 0));
    // A click here would move the selection to (1, 1); a drag must leave it at (0, 0). The final
    // solved check proves it, since only swapping (0, 0) with (1, 0) puts 0 and 1 in place.
    board.Drag(CellCentreX(board, 1), CellCentreY(board, 1));
    EXPECT_EQ(board.state, PuzzleBoardBase::kIdle);
    board.Drag(CellCentreX(board, 1), CellCentreY(board, 0));
    EXPECT_EQ(board.state, PuzzleBoardBase::kMoving);
    // The press had counted one; the swap made by dragging sets the count back to zero.
    EXPECT_EQ(board.pressCount, 0);
    ASSERT_TRUE(RunUntilSettled(board));
    EXPECT_TRUE(board.IsSolved());
}

TEST_F(SwapBoard, NoDragAfterTheButtonWasReleased)
{
    Make({1, 0, 2, 3, 4, 5});
    Click(board, 0, 0);
    board.Drag(CellCentreX(board, 1), CellCentreY(board, 0));
    EXPECT_EQ(board.state, PuzzleBoardBase::kIdle);
}

TEST_F(SwapBoard, TheRotatingVariantTurnsPiecesInPlace)
{
    platform::CSRand(7);
    board.listener = &heard;
    board.Build(nullptr, 2, 3, true, true);
    // With rotation the shuffle turns the pieces but leaves each in its own cell.
    EXPECT_EQ(Ids(board), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (PuzzlePiece& p : board.pieces) {
        EXPECT_GE(p.quarters, 0);
        EXPECT_LE(p.quarters, 3);
        EXPECT_EQ(p.angle, p.TargetAngle());
    }
    // Every click turns a further quarter, also while the piece still turns.
    const int before = board.pieces[4].quarters;
    Click(board, 1, 1);
    board.Update();
    EXPECT_EQ(board.selectedCol, -1);
    Click(board, 1, 1);
    // The count grows at the click, not when the turn ends, and is not wrapped at four here: a
    // piece starting at 3 reads 5.
    EXPECT_EQ(board.pieces[4].quarters, before + 2);
    // Each turn is reported as a selection, although no cell stays selected.
    EXPECT_EQ(heard.Count("selected"), 2);
    ASSERT_TRUE(RunUntilSettled(board));
    EXPECT_EQ(board.pieces[4].angle, board.pieces[4].TargetAngle());
}

TEST_F(SwapBoard, AnUprightStartIsReportedOnlyAfterATurnCompletes)
{
    Make({0, 1, 2, 3, 4, 5}, true);
    for (PuzzlePiece& p : board.pieces)
        p.angle = static_cast<float>(p.quarters = 0);
    // All pieces are upright already, but an update without a finished turn must not report the
    // picture.
    board.Update();
    EXPECT_EQ(board.state, PuzzleBoardBase::kIdle);
    // Three quarters leave the piece on its side, so settling reports nothing and the next click
    // is the one that completes it.
    for (int n = 0; n < 3; ++n)
        Click(board, 0, 0);
    ASSERT_TRUE(RunUntilSettled(board));
    EXPECT_EQ(heard.Count("completed"), 0);
    Click(board, 0, 0);
    int ticks = 0;
    // Steps with Update alone to count the ticks of that last turn; the limit of 200 keeps a board
    // that never solves from hanging the test.
    while (board.state != PuzzleBoardBase::kSolved && ticks < 200) {
        board.Update();
        ++ticks;
    }
    EXPECT_EQ(heard.Count("completed"), 1);
    // A quarter turn takes 32 updates.
    EXPECT_EQ(ticks, 32);
}

TEST_F(SwapBoard, SkipPutsThePictureTogetherUpright)
{
    platform::CSRand(3);
    board.listener = &heard;
    board.Build(nullptr, 3, 3, true, true);
    board.Skip();
    EXPECT_TRUE(board.IsSolved());
    EXPECT_EQ(board.state, PuzzleBoardBase::kSolved);
    EXPECT_EQ(heard.Count("completed"), 1);
    // Solved is final: clicks do nothing.
    Click(board, 0, 0);
    EXPECT_EQ(board.pieces[0].quarters, 0);
}

TEST_F(SwapBoard, TheBoardFadesAndHoverWaitsForFullAlpha)
{
    Make({1, 0, 2, 3, 4, 5});
    board.SetAlphaFade(0.0f, 255.0f, 50);
    // No update has run since the fade was set, so the board is still at alpha 0 and ignores the
    // pointer.
    board.Hover(CellCentreX(board, 1), CellCentreY(board, 1));
    EXPECT_EQ(board.hoverCol, -1);
    for (int i = 0; i < 50; ++i)
        board.Update();
    EXPECT_EQ(board.alpha, 255.0f);
    board.Hover(CellCentreX(board, 1), CellCentreY(board, 1));
    EXPECT_EQ(board.hoverCol, 1);
    EXPECT_EQ(board.hoverRow, 1);
}

} // namespace
