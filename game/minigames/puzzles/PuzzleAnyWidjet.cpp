/*
 * Gives the puzzle widget a free-swap board to play on.
 */
#include "game/minigames/puzzles/PuzzleAnyWidjet.h"

#include "game/minigames/puzzles/PuzzleAnyBoard.h"

#include <memory>

PuzzleAnyWidjet_t::PuzzleAnyWidjet_t() : PuzzleGameWidget(std::make_unique<PuzzleAnyBoard>()) {}
