// The mini-games the board hosts between levels, as the campaign meets them:
// where the board holds its hosted game, and how each kind is solved: the
// puzzles, memory and jewel games by the auto-players the mini-games' own
// tests use (their helpers are included, not copied), the great tree and
// the hidden-object rooms by the campaign's own, through the window's input.
#pragma once

#include "game/board/BoardWidjet.h"
#include "game/minigames/ISpy/ISpyWidget.h"
#include "game/minigames/MiniGame.h"
#include "game/minigames/greattree/GreatWidget.h"
#include "game/minigames/jewels/JewelsWidget.h"
#include "game/minigames/memory/MemoryWidget2.h"
#include "game/minigames/puzzles/P15Board.h"
#include "game/minigames/puzzles/PuzzleAnyBoard.h"
#include "game/minigames/puzzles/PuzzleGameWidget.h"
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/RoomAutoPlayer.h"
#include "tests/e2e/TreeAutoPlayer.h"
#include "tests/game/minigames/jewels/JewelsAutoPlayer.h"
#include "tests/game/minigames/memory/MemoryTestSupport.h"
#include "tests/game/minigames/puzzles/PuzzleTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace campaign {

// The game the board hosts right now, null when none.
inline MiniGame* HostedMiniGame(BoardWidjet_t& board) { return board.HostedGame().Game(); }

// Solves the game, running the program a step (step(), which also closes
// the tips that open meanwhile) between moves where the game animates.
// False, with the reason as a test failure, when the game was not solved:
// an auto-player failed, or the game is of a kind that has none (it is then
// skipped, as a player may skip it; the campaign counts that as a fault, so
// that no kind of game drops out of the run unseen).
inline bool SolveMiniGame(MiniGame& game, Campaign& c, const std::function<void()>& step)
{
    auto settle = [&](int steps) {
        for (int i = 0; i < steps; ++i)
            step();
    };
    if (auto* puzzle = dynamic_cast<PuzzleGameWidget*>(&game)) {
        PuzzleBoardBase& board = puzzle->Board();
        if (auto* slides = dynamic_cast<P15Board*>(&board))
            puzzletest::SolveBySlides(*slides);
        else if (dynamic_cast<PuzzleAnyBoard*>(&board) != nullptr) {
            puzzletest::SolveByFreeSwaps(board);
            if (board.rotate && board.state != PuzzleBoardBase::kSolved)
                puzzletest::TurnUpright(board, -1);
        } else if (board.rotate)
            puzzletest::TurnUpright(board, 1);
        else
            puzzletest::SolveBySwaps(board);
        settle(10);
        return !::testing::Test::HasFatalFailure() && board.state == PuzzleBoardBase::kSolved;
    }
    if (auto* jewels = dynamic_cast<JewelsWidget*>(&game)) {
        std::string why;
        const bool placed = jewelstest::PlaceEveryStone(*jewels, why);
        if (!placed)
            ADD_FAILURE() << why;
        settle(10);
        return placed;
    }
    if (auto* memory = dynamic_cast<MemoryWidget2*>(&game)) {
        memorytest::MemoryPlayer player(game, memory->Layout());
        const bool cleared = player.PlayToClear();
        settle(10);
        return cleared;
    }
    if (auto* tree = dynamic_cast<GreatWidget*>(&game)) {
        TreeAutoPlayer player(*tree, c);
        std::string why;
        const bool solved = player.Play(step, why);
        if (!solved)
            ADD_FAILURE() << "the great tree: " << why;
        else
            std::printf("Campaign: the great tree filled its jars in %d ticks, %d insect hits\n",
                        tree->spawnClock, player.mHits);
        return solved;
    }
    if (auto* spy = dynamic_cast<ISpyWidget*>(&game)) {
        RoomAutoPlayer player(*spy, c);
        std::string why;
        const bool solved = player.Play(step, why);
        if (!solved)
            ADD_FAILURE() << "the hidden-object room " << (spy->room != nullptr ? spy->room->name : "?") << ": "
                          << why;
        else
            std::printf("Campaign: the hidden-object room %s cleared, %d items found\n",
                        spy->room != nullptr ? spy->room->name.c_str() : "?", player.mFound);
        return solved;
    }
    ADD_FAILURE() << "a hosted mini-game of a kind without an auto-player";
    settle(10);
    return false;
}

} // namespace campaign
