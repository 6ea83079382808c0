// The sliding puzzle's board: every shuffled start can be solved (the
// arrangement's parity matches the hole's distance from its corner), its
// pieces start upright whatever the entry says, only a piece next to the
// hole slides, and the hole is never drawn.
#include "game/minigames/puzzles/P15Board.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/CRand.h"
#include "tests/game/minigames/puzzles/PuzzleTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace puzzletest;

namespace {

// Whether sliding can bring the arrangement back: the permutation of the
// cells (the hole among them) has the parity of the hole's distance from
// its own cell.
bool Solvable(const PuzzleBoardBase& b)
{
    std::vector<int> ids = Ids(b);
    int swaps = 0;
    for (size_t i = 0; i < ids.size(); ++i)
        while (ids[i] != static_cast<int>(i)) {
            std::swap(ids[i], ids[static_cast<size_t>(ids[i])]);
            ++swaps;
        }
    const int hole = IndexOfId(b, b.Count() - 1);
    const int distance = std::abs(hole % b.cols - (b.cols - 1)) + std::abs(hole / b.cols - (b.rows - 1));
    return swaps % 2 == distance % 2;
}

TEST(P15Board, EveryShuffledStartCanBeSolved)
{
    for (auto [rows, cols] : {std::pair{3, 3}, std::pair{4, 4}, std::pair{2, 3}, std::pair{1, 2}}) {
        for (uint32_t seed = 1; seed <= 1000; ++seed) {
            platform::CSRand(seed);
            P15Board board;
            board.Build(nullptr, rows, cols, false, true);
            ASSERT_TRUE(Solvable(board)) << rows << "x" << cols << " seed " << seed;
            ASSERT_FALSE(board.IsSolved()) << rows << "x" << cols << " seed " << seed;
            ASSERT_TRUE(board.pieces[static_cast<size_t>(board.HoleIndex())].hole);
            ASSERT_EQ(board.pieces[static_cast<size_t>(board.HoleIndex())].id, board.Count() - 1);
        }
    }
}

TEST(P15Board, TheParityCheckTellsASwappedPairApart)
{
    P15Board board;
    board.Build(nullptr, 3, 3, false, false);
    EXPECT_TRUE(Solvable(board));
    std::swap(board.pieces[0], board.pieces[1]);
    EXPECT_FALSE(Solvable(board));
}

TEST(P15Board, PiecesStartUprightEvenForARotatingEntry)
{
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        platform::CSRand(seed);
        P15Board board;
        board.Build(nullptr, 3, 3, true, true);
        EXPECT_FALSE(board.rotate);
        for (const PuzzlePiece& p : board.pieces) {
            EXPECT_EQ(p.quarters, 0);
            EXPECT_EQ(p.angle, 0.0f);
        }
    }
}

struct Slides : ::testing::Test {
    Slides()
    {
        board.listener = &heard;
        board.Build(nullptr, 3, 3, false, false);
        // The hole one slide up from its corner: (2, 1).
        board.Slide(5);
    }
    P15Board board;
    Heard heard;
};

TEST_F(Slides, APieceNextToTheHoleSlidesIn)
{
    ASSERT_EQ(board.HoleIndex(), 5);
    Click(board, 2, 2);
    EXPECT_EQ(board.state, PuzzleBoardBase::kMoving);
    ASSERT_TRUE(RunUntilSettled(board));
    EXPECT_EQ(board.HoleIndex(), 8);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"moved", "completed"}));
}

TEST_F(Slides, AClickAwayFromTheHoleOrOnItIsAWrongMove)
{
    for (auto [col, row] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{2, 1}, std::pair{1, 2}}) {
        heard.events.clear();
        Click(board, col, row);
        EXPECT_EQ(board.state, PuzzleBoardBase::kIdle) << col << "," << row;
        EXPECT_EQ(heard.events, std::vector<std::string>{"wrong"}) << col << "," << row;
        EXPECT_EQ(board.HoleIndex(), 5);
    }
    // (1, 2) is diagonal to the hole; (1, 1) beside it is not.
    Click(board, 1, 1);
    EXPECT_EQ(board.state, PuzzleBoardBase::kMoving);
}

TEST_F(Slides, DraggingFromAPressedPieceClicksItsNeighbour)
{
    // A press on a piece away from the hole selects it (a wrong move) ...
    board.MouseDown(CellCentreX(board, 1), CellCentreY(board, 0), 1);
    EXPECT_EQ(board.state, PuzzleBoardBase::kIdle);
    EXPECT_EQ(board.selectedCol, 1);
    EXPECT_EQ(board.selectedRow, 0);
    // ... and dragging onto its neighbour (1, 1), beside the hole, slides
    // that one.
    board.Drag(CellCentreX(board, 1), CellCentreY(board, 1));
    EXPECT_EQ(board.state, PuzzleBoardBase::kMoving);
    EXPECT_EQ(board.pressCount, 0);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"wrong", "moved"}));
}

TEST_F(Slides, TheHoleIsNeverDrawn)
{
    Korvo::MemoryImage canvas;
    canvas.Create(board.pieceWidth * 3 + 20, board.pieceHeight * 3 + 20);
    board.originX = board.originY = 0;
    board.Layout(false);
    Korvo::Graphics g(&canvas);
    board.Draw(&g);
    const uint32_t* bits = canvas.GetBits();
    for (int i = 0; i < 9; ++i) {
        const int x = (i % 3) * board.pieceWidth + board.pieceWidth / 2;
        const int y = (i / 3) * board.pieceHeight + board.pieceHeight / 2;
        const uint32_t pixel = bits[y * canvas.GetWidth() + x];
        // The blank pieces are filled with green 200; the hole at most shows
        // the neighbours' grey shadow.
        EXPECT_EQ(((pixel >> 8) & 0xFF) == 200, i != 5) << i << " " << std::hex << pixel;
    }
}

TEST_F(Slides, SkipShowsTheWholePictureWithTheCorner)
{
    board.Skip();
    EXPECT_TRUE(board.IsSolved());
    EXPECT_EQ(board.HoleIndex(), 8);
    EXPECT_EQ(heard.Count("completed"), 1);
}

} // namespace
