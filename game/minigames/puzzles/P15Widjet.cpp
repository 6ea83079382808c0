/*
 * Gives the puzzle widget its sliding board and answers wrong moves with a sound.
 */
#include "game/minigames/puzzles/P15Widjet.h"

#include "game/minigames/puzzles/P15Board.h"

#include <memory>

P15Widjet_t::P15Widjet_t() : PuzzleGameWidget(std::make_unique<P15Board>()) {}

void P15Widjet_t::OnWrongMove()
{
    PlayGameSound("puzzlewrong");
}
