// The level's clock on the board: the ticks left (adventure, counting down)
// or spent (simple mode, counting up), the speed it runs at, whether it
// stands, and the value its label shows while it counts up as the tiles come
// in or down behind the tally. It writes the board's time label: "m : ss",
// red blinking in the last thirty seconds of an adventure level.
#pragma once

#include "graphics/Color.h"

namespace Korvo {
class HyperlinkWidget;
}

class BoardClock {
public:
    // The label the clock writes (null: none is written); the colour it has
    // now is the calm one the blink leaves.
    void Attach(Korvo::HyperlinkWidget* label);
    Korvo::HyperlinkWidget* Label() const { return mLabel; }

    // A level starts: the speed of its mode (-1 adventure, +1 simple), and
    // the saved clock of a resumed board when there is one (above 0), else
    // the level's minutes.
    void Start(bool adventure, int minutes, int savedTicks);

    // Ticks of 10 ms on the clock.
    int Ticks() const { return mTicks; }
    void Set(int ticks) { mTicks = ticks; }
    // Added to the clock each play tick; the developer's keys change it.
    int Step() const { return mStep; }
    void ChangeStep(int by) { mStep += by; }
    // A standing clock (cleared layout, pause) does not move.
    bool Stopped() const { return mStopped; }
    void SetStopped(bool stopped) { mStopped = stopped; }
    // What the label shows while it counts up (tiles coming in) or down
    // (before the tally).
    int Shown() const { return mShown; }
    void SetShown(int ticks) { mShown = ticks; }

    // As the tiles come in, an adventure clock's label counts up to the
    // clock, 2000 ticks an update: the value to show, or -1 when it has
    // reached it.
    int CountUpShown(bool adventure);
    // A play tick: the clock moves by its step unless it stands or has run
    // out.
    void Tick();

    // Writes the value on the label (only when what it shows changes, so it
    // is drawn once a second). True when the warning sound is due on this
    // tick (never without a label).
    bool Show(int value, bool adventure, bool completed, int stateTicks);

private:
    Korvo::HyperlinkWidget* mLabel = nullptr;
    Korvo::Color mCalm{255, 255, 255, 255};
    int mTicks = 180000;
    int mStep = -1;
    bool mStopped = false;
    int mShown = 0;
};
