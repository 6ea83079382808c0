// The swap puzzle: orthogonal neighbours swap; an entry with Rotate turns
// its pieces in place instead.
#pragma once

#include "game/minigames/puzzles/PuzzleGameWidget.h"

class PuzzleWidjet_t : public PuzzleGameWidget {
public:
    static constexpr int kTipRules = 5;
    static constexpr int kTipRotateRules = 6;
    static constexpr int kTipWrongSwap = 7;

    PuzzleWidjet_t();
    void OnWrongMove() override;

protected:
    int RulesTip() const override { return mInfo.rotate ? kTipRotateRules : kTipRules; }
};
