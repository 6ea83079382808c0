// The mini-games the board hosts between levels, as the campaign meets them:
// where the board holds its hosted game, and how each kind is solved, by the
// auto-players the mini-games' own tests use (their helpers are included, not
// copied).
#pragma once

#include "game/board/BoardWidjet.h"
#include "game/minigames/JewelsWidget.h"
#include "game/minigames/MemoryWidget.h"
#include "game/minigames/MiniGame.h"
#include "game/minigames/PuzzleWidget.h"
#include "tests/game/minigames/JewelsAutoPlayer.h"
#include "tests/game/minigames/MemoryTestSupport.h"
#include "tests/game/minigames/puzzles/PuzzleTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace campaign {

// The game the board hosts right now, null when none.
inline MiniGame* HostedMiniGame(BoardWidjet_t& board) { return board.CurrentMiniGame(); }

// Solves the game through its own pointer operations, running the program
// a step (step()) between moves where the game animates. A kind that has no
// auto-player yet is skipped, as a player may skip it, and said so on the
// output. False when an auto-player failed.
inline bool SolveMiniGame(MiniGame& game, const std::function<void()>& step)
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
    std::printf("Campaign: a hosted mini-game of a kind without an auto-player is skipped\n");
    game.Skip();
    settle(10);
    return true;
}

} // namespace campaign
