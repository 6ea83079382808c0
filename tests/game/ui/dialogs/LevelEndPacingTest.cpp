// When the tally opens after a cleared level, and what the board does when
// no pair is left.
#include "game/ui/dialogs/LevelEndPacing.h"

#include <gtest/gtest.h>

namespace {

// The tick (counted from 1) on which the tally opens; 0 when it did not
// within the limit. Every later tick must stay shut.
int OpeningTick(int shownClock)
{
    TallyGate gate(shownClock);
    int opened = 0;
    for (int tick = 1; tick <= 1000; ++tick) {
        if (gate.Tick()) {
            EXPECT_EQ(opened, 0) << "opened twice";
            EXPECT_EQ(gate.ShownClock(), 0);
            opened = tick;
        }
    }
    return opened;
}

TEST(TallyGate, WaitsAtLeast100TicksAndForTheCountDown)
{
    struct Case {
        const char* what;
        int shownClock;
        int opens;
    };
    const Case cases[] = {
        {"no time left", 0, 101},
        {"a short count-down within the 100 ticks", 30000, 101},
        {"a count-down of 150 ticks", 150000, 151},
        {"a part of a step still counts a whole tick", 150001, 152},
        {"a negative clock counts as none", -500, 101},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpeningTick(c.shownClock), c.opens) << c.what;
}

TEST(TallyGate, TheLabelCountsDownByAThousandAndStopsAtZero)
{
    TallyGate gate(2500);
    gate.Tick();
    EXPECT_EQ(gate.ShownClock(), 1500);
    gate.Tick();
    EXPECT_EQ(gate.ShownClock(), 500);
    gate.Tick();
    EXPECT_EQ(gate.ShownClock(), 0);
    gate.Tick();
    EXPECT_EQ(gate.ShownClock(), 0);
}

TEST(NoMoves, DontShowHidesTheOfferButKeepsTheSound)
{
    struct Case {
        bool offerOpen, dontShow;
        bool sound, offer;
    };
    const Case cases[] = {
        {false, false, true, true},
        {false, true, true, false},
        {true, false, true, false},
        {true, true, true, false},
    };
    for (const Case& c : cases) {
        const NoMovesReaction r = ReactToNoMoves(c.offerOpen, c.dontShow);
        EXPECT_EQ(r.playSound, c.sound) << c.offerOpen << c.dontShow;
        EXPECT_EQ(r.showOffer, c.offer) << c.offerOpen << c.dontShow;
    }
}

} // namespace
