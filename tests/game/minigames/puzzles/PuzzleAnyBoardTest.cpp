// The free-swap puzzle's board: any two pieces swap along a straight line,
// a re-click keeps the selection silently, and with rotation any press but
// a single left click turns a piece.
#include "game/minigames/puzzles/PuzzleAnyBoard.h"
#include "tests/game/minigames/puzzles/PuzzleTestSupport.h"

#include <gtest/gtest.h>

using namespace puzzletest;

namespace {

struct AnyBoard : ::testing::Test {
    void Make(bool rotate)
    {
        board.listener = &heard;
        board.Build(nullptr, 3, 3, rotate, false);
        for (PuzzlePiece& p : board.pieces)
            p.angle = static_cast<float>(p.quarters = 0);
        std::swap(board.pieces[0].id, board.pieces[8].id);
    }
    PuzzleAnyBoard board;
    Heard heard;
};

TEST_F(AnyBoard, OppositeCornersSwapAlongTheDiagonalInOneMove)
{
    Make(false);
    Click(board, 0, 0);
    Click(board, 2, 2);
    ASSERT_EQ(board.state, PuzzleBoardBase::kMoving);
    const float sx = board.pieces[0].x, sy = board.pieces[0].y;
    board.UpdateF(1.0f);
    // Straight toward the other corner, 8 pixels a step.
    const float mx = board.pieces[0].x - sx, my = board.pieces[0].y - sy;
    EXPECT_NEAR(mx * mx + my * my, 64.0f, 0.01f);
    EXPECT_NEAR(mx / my, static_cast<float>(board.pieceWidth) / static_cast<float>(board.pieceHeight), 0.01f);
    EXPECT_NEAR(board.pieces[8].x - board.CellX(8), -mx, 0.01f);
    ASSERT_TRUE(RunUntilSettled(board));
    EXPECT_EQ(board.state, PuzzleBoardBase::kSolved);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"selected", "moved", "completed"}));
}

TEST_F(AnyBoard, AReClickKeepsTheSelectionSilently)
{
    Make(false);
    Click(board, 1, 1);
    Click(board, 1, 1);
    EXPECT_EQ(board.selectedCol, 1);
    EXPECT_EQ(board.state, PuzzleBoardBase::kIdle);
    // The board reports it; the game leaves the report empty (its test).
    EXPECT_EQ(heard.events, (std::vector<std::string>{"selected", "wrong"}));
}

TEST_F(AnyBoard, ARightClickTurnsWithRotationOnly)
{
    Make(false);
    board.MouseDown(CellCentreX(board, 1), CellCentreY(board, 1), -1);
    EXPECT_EQ(board.pieces[4].quarters, 0);
    Make(true);
    board.MouseDown(CellCentreX(board, 1), CellCentreY(board, 1), -1);
    EXPECT_EQ(board.pieces[4].quarters, 1);
    EXPECT_EQ(board.selectedCol, -1);
    // A double click: the first press selects, the second turns.
    board.MouseDown(CellCentreX(board, 2), CellCentreY(board, 1), 1);
    board.MouseDown(CellCentreX(board, 2), CellCentreY(board, 1), 2);
    EXPECT_EQ(board.selectedCol, 2);
    EXPECT_EQ(board.pieces[5].quarters, 1);
}

TEST_F(AnyBoard, DraggingFromTheSelectionOntoAnyPieceSwaps)
{
    Make(false);
    board.MouseDown(CellCentreX(board, 0), CellCentreY(board, 0), 1);
    board.Drag(CellCentreX(board, 2), CellCentreY(board, 2));
    EXPECT_EQ(board.state, PuzzleBoardBase::kMoving);
    ASSERT_TRUE(RunUntilSettled(board));
    EXPECT_TRUE(board.IsSolved());
}

} // namespace
