// The free-swap puzzle: any two pieces swap; wrong moves are silent.
#pragma once

#include "game/minigames/puzzles/PuzzleGameWidget.h"

class PuzzleAnyWidjet_t : public PuzzleGameWidget {
public:
    static constexpr int kTipRules = 8;

    PuzzleAnyWidjet_t();

protected:
    int RulesTip() const override { return kTipRules; }
};
