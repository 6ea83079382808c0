// Every picture the game ships can be put back together: for each entry of
// the shipped "data/puzzles.txt", each kind of board that may show it is
// scrambled from several seeds and solved by an auto-player through the
// board's own clicks (neighbour swaps, quarter turns, slides, free swaps).
#include "game/minigames/puzzles/P15Board.h"
#include "game/minigames/puzzles/PuzzleAnyBoard.h"
#include "game/minigames/puzzles/PuzzleBoard.h"
#include "game/minigames/puzzles/PuzzleInfoList.h"
#include "platform/system/CRand.h"
#include "tests/game/minigames/puzzles/PuzzleTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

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

// Deals the entries on a board of the kind with five seeds each, solves each
// deal through the board's own moves, and checks it solved once.
template <class Board>
void SolveEveryDeal(const std::vector<int>& entries, const std::function<void(Board&, const PuzzleInfo&)>& solve)
{
    const PuzzleInfoList list = Shipped();
    for (int e : entries) {
        const PuzzleInfo& info = *list.GetAt(e);
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(info.name + " seed " + std::to_string(seed));
            platform::CSRand(seed);
            Heard heard;
            Board board;
            board.listener = &heard;
            board.Build(nullptr, info.rows, info.cols, info.rotate, true);
            solve(board, info);
            EXPECT_EQ(board.state, PuzzleBoardBase::kSolved);
            EXPECT_EQ(heard.Count("completed"), 1);
        }
    }
}

std::vector<int> EveryEntry()
{
    std::vector<int> entries(static_cast<size_t>(Shipped().Count()));
    std::iota(entries.begin(), entries.end(), 0);
    return entries;
}

TEST(PuzzleAutoPlay, EverySwapPuzzleIsSolvedByItsOwnClicks)
{
    SolveEveryDeal<PuzzleBoard>(EveryEntry(), [](PuzzleBoard& board, const PuzzleInfo& info) {
        if (info.rotate)
            TurnUpright(board, 1);
        else
            SolveBySwaps(board);
    });
}

TEST(PuzzleAutoPlay, EveryFreeSwapPuzzleIsSolvedByItsOwnClicks)
{
    SolveEveryDeal<PuzzleAnyBoard>(EveryEntry(), [](PuzzleAnyBoard& board, const PuzzleInfo& info) {
        SolveByFreeSwaps(board);
        if (info.rotate && board.state != PuzzleBoardBase::kSolved)
            TurnUpright(board, -1);
    });
}

TEST(PuzzleAutoPlay, EverySlidingPuzzleIsSolvedByItsOwnClicks)
{
    // The sliding puzzle shows entries 1 and 2.
    SolveEveryDeal<P15Board>({1, 2}, [](P15Board& board, const PuzzleInfo&) { SolveBySlides(board); });
}

} // namespace
