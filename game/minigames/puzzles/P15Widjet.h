// The sliding puzzle: the bottom-right piece left out, the others slid
// into the hole.
#pragma once

#include "game/minigames/puzzles/PuzzleGameWidget.h"

class P15Widjet_t : public PuzzleGameWidget {
public:
    static constexpr int kTipRules = 3;

    P15Widjet_t();
    void OnWrongMove() override;

protected:
    int RulesTip() const override { return kTipRules; }
    bool WinsAtCompletion() const override { return true; }
};
