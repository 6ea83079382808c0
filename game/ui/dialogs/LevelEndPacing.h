// The board's pacing around the level-complete tally and the no-moves
// offer, apart from the board so that both read and test on their own.
//
// After the level-complete banner the board's time label counts down to 0 by
// 1000 a tick (the clock's hundredths, ten seconds a tick); the tally opens
// once, when the label has reached 0 and at least 100 ticks have passed.
//
// When no pair is left the board always plays "nomoremoves"; the shuffle
// offer pops up unless it is open already or the player ticked "don't show
// this again" on it.
#pragma once

class TallyGate {
public:
    static constexpr int kMinimumTicks = 100;
    static constexpr int kCountStep = 1000;

    // shownClock: what the time label shows when the tally's wait begins.
    explicit TallyGate(int shownClock) : mShownClock(shownClock < 0 ? 0 : shownClock) {}

    // One tick of the wait; true on exactly one tick: the tally opens now.
    bool Tick();

    int ShownClock() const { return mShownClock; }
    int Ticks() const { return mTicks; }
    bool Opened() const { return mOpened; }

private:
    int mShownClock;
    int mTicks = 0;
    bool mOpened = false;
};

struct NoMovesReaction {
    bool playSound = false; // "nomoremoves"
    bool showOffer = false; // the shuffle offer, dialog 102
};

// dontShow: the player's "don't show this again" of the offer.
NoMovesReaction ReactToNoMoves(bool offerOpen, bool dontShow);
