/*
 * Pure decisions on counters and flags: the board ticks the gate and acts on what comes back.
 */
#include "game/ui/dialogs/LevelEndPacing.h"

bool TallyGate::Tick()
{
    // The wait counts from the banner's end; the label counts first.
    const bool counting = mShownClock > 0;
    if (counting) {
        mShownClock -= kCountStep;
        if (mShownClock < 0)
            mShownClock = 0;
    }
    // Takes the state before this tick: 2500 opens on tick 101, 250000 on 251.
    const bool open = !counting && !mOpened && mTicks >= kMinimumTicks;
    ++mTicks;
    if (open)
        mOpened = true;
    return open;
}

NoMovesReaction ReactToNoMoves(bool offerOpen, bool dontShow)
{
    NoMovesReaction reaction;
    reaction.playSound = true;
    reaction.showOffer = !offerOpen && !dontShow;
    return reaction;
}
