// Every picture the game ships can be put back together: for each entry of
// the shipped "data/puzzles.txt", each kind of board that may show it is
// scrambled from several seeds and solved by an auto-player through the
// board's own clicks (neighbour swaps, quarter turns, slides, free swaps).
#include "game/minigames/PuzzleInfoList.h"
#include "platform/system/CRand.h"
#include "tests/game/minigames/puzzles/PuzzleTestSupport.h"

#include <gtest/gtest.h>

using namespace puzzletest;

namespace {

PuzzleInfoList Shipped()
{
    PuzzleInfoList list;
    list.LoadFromFile(std::string(KORVO_DATA_DIR) + "/data/puzzles.txt");
    return list;
}

TEST(PuzzleAutoPlay, TheShippedListHoldsEightUsableEntries)
{
    const PuzzleInfoList list = Shipped();
    EXPECT_EQ(list.Count(), 8);
    EXPECT_TRUE(list.Problems().empty());
}

TEST(PuzzleAutoPlay, EverySwapPuzzleIsSolvedByItsOwnClicks)
{
    const PuzzleInfoList list = Shipped();
    for (int e = 0; e < list.Count(); ++e) {
        const PuzzleInfo& info = *list.GetAt(e);
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(info.name + " seed " + std::to_string(seed));
            platform::CSRand(seed);
            Heard heard;
            PuzzleBoard board;
            board.listener = &heard;
            board.Build(nullptr, info.rows, info.cols, info.rotate, true);
            if (info.rotate)
                TurnUpright(board, 1);
            else
                SolveBySwaps(board);
            EXPECT_EQ(board.state, PuzzleBoardBase::kSolved);
            EXPECT_EQ(heard.Count("completed"), 1);
        }
    }
}

TEST(PuzzleAutoPlay, EveryFreeSwapPuzzleIsSolvedByItsOwnClicks)
{
    const PuzzleInfoList list = Shipped();
    for (int e = 0; e < list.Count(); ++e) {
        const PuzzleInfo& info = *list.GetAt(e);
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(info.name + " seed " + std::to_string(seed));
            platform::CSRand(seed);
            Heard heard;
            PuzzleAnyBoard board;
            board.listener = &heard;
            board.Build(nullptr, info.rows, info.cols, info.rotate, true);
            SolveByFreeSwaps(board);
            if (info.rotate && board.state != PuzzleBoardBase::kSolved)
                TurnUpright(board, -1);
            EXPECT_EQ(board.state, PuzzleBoardBase::kSolved);
            EXPECT_EQ(heard.Count("completed"), 1);
        }
    }
}

TEST(PuzzleAutoPlay, EverySlidingPuzzleIsSolvedByItsOwnClicks)
{
    // The sliding puzzle shows entries 1 and 2.
    const PuzzleInfoList list = Shipped();
    for (int e : {1, 2}) {
        const PuzzleInfo& info = *list.GetAt(e);
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(info.name + " seed " + std::to_string(seed));
            platform::CSRand(seed);
            Heard heard;
            P15Board board;
            board.listener = &heard;
            board.Build(nullptr, info.rows, info.cols, info.rotate, true);
            SolveBySlides(board);
            EXPECT_EQ(board.state, PuzzleBoardBase::kSolved);
            EXPECT_EQ(heard.Count("completed"), 1);
        }
    }
}

} // namespace
