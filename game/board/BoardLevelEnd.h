// The end of a level on the board: the check after every move (a cleared
// layout completes the level; no pair left brings the offer to shuffle, or,
// when no shuffle can give a move, the dead end and the lost level), the
// clock running out, the level-complete banner, the count-down of state 8
// and the tally with its time bonus and best results, and where the closed
// tally leads: the next level, the map, the game-over pages or the list.
#pragma once

#include "game/board/BoardLevelEndHost.h"
#include "game/effects/EffectGo.h"
#include "game/ui/dialogs/LevelEndPacing.h"
#include "game/ui/dialogs/TallyReveal.h"

#include <optional>

class BoardLevelEnd : public EffectGoListener {
public:
    // The board (or a stand-in for it) whose level ends.
    explicit BoardLevelEnd(BoardLevelEndHost& board) : mBoard(board) {}

    // A level starts: nothing has ended.
    void Reset();
    // Cleared layout: the level is complete; no pair left: the
    // "nomoremoves" sound and the shuffle offer, or, when no shuffle can
    // give a move and no bonus tile is left to pick, the dead end.
    void CheckEndOfPlay();
    // A dead end no shuffle can mend: the message "NoMoreMoves", whose end
    // brings the lost level.
    void ShowDeadEnd();
    // The clock has run out in play: the banner, then the lost level.
    void TimeUp();
    // The layout is cleared (once a level): the score counts, the level is
    // completed in the player's record, and the banner comes.
    void Complete();
    // State 8: the clock counts down toward the tally, which opens once.
    void Tick();
    // The tally has been closed: where the level's end leads.
    void OnTallyClosed();

    // The figures of the tally as they stand.
    LevelTally Tally() const;
    bool Completed() const { return mLevelCompleted; }
    bool TimeIsUp() const { return mTimeIsUp; }
    bool DeadEnd() const { return mDeadEnd; }
    // Nothing more is played in this level: its clock ran out or no shuffle
    // can give a move.
    bool Lost() const { return mTimeIsUp || mDeadEnd; }
    // What completing the level led to: 0 the stage is finished, 1 the next
    // level of the stage, 2 the whole game is finished.
    int CompleteResult() const { return mCompleteResult; }
    void SetCompleteResult(int result) { mCompleteResult = result; }
    int TimeBonus() const { return mTimeBonus; }

    // --- EffectGoListener: the level-complete and time-up banners -----------------------
    void OnEffectGoDone(EffectGo* effect) override;
    void OnEffectGoCount(EffectGo*) override {}

private:
    void OpenTally();

    BoardLevelEndHost& mBoard;
    bool mLevelCompleted = false;
    int mCompleteResult = 1;
    // The wait of state 8 before the tally, and what the tally was given.
    std::optional<TallyGate> mTallyGate;
    bool mCompletionShown = false;
    int mScoreAtCompletion = 0;
    int mTimeBonus = 0;
    // The clock ran out in this level: the banner, then the lost level.
    bool mTimeIsUp = false;
    // No shuffle could give a move in this level: the lost level follows.
    bool mDeadEnd = false;
};
