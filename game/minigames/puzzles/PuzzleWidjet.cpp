#include "game/minigames/puzzles/PuzzleWidjet.h"

#include "game/minigames/puzzles/PuzzleBoard.h"

#include <memory>

PuzzleWidjet_t::PuzzleWidjet_t() : PuzzleGameWidget(std::make_unique<PuzzleBoard>()) {}

void PuzzleWidjet_t::OnWrongMove()
{
    CloseGameTip();
    // Until the first good move the rule is shown again each time.
    const Korvo::Point at = TipUnderBoard();
    ShowGameTip(kTipWrongSwap, at.mX, at.mY, !mMoved, false);
    PlayGameSound("puzzlewrong");
}
