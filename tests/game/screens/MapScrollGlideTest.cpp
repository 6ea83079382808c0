// The map's ramp and the effects' ramp live in one program: each keeps its
// own name and its own rule of arrival. (Under one name, the linker kept one
// Step for both, and a fade of the effects' ramp could miss its target by a
// tick or more, depending on what the compiler inlined.)
#include "game/effects/ValueRamp.h"
#include "game/screens/MapScroller.h"

#include <gtest/gtest.h>

namespace {

template <class Ramp>
int StepsToArrive(Ramp& ramp, int limit = 1000)
{
    int steps = 0;
    while (!ramp.done && steps < limit) {
        ramp.Step();
        ++steps;
    }
    return steps;
}

TEST(MapScrollGlide, TheEffectsRampArrivesInItsCountOfStepsBesideTheMapsOwn)
{
    // 255 in steps of 255 / n falls short of 255 by a rounding error for
    // these n: the effects' ramp counts that as there.
    for (int n : {14, 21, 25, 31}) {
        ValueRamp fade(0.0f, 255.0f, 255.0f / static_cast<float>(n));
        EXPECT_EQ(StepsToArrive(fade), n) << n;
        EXPECT_EQ(fade.value, 255.0f);
    }
    // A step of 0 never arrives.
    ValueRamp still(10.0f, 5.0f, 0.0f);
    EXPECT_EQ(StepsToArrive(still, 50), 50);
    EXPECT_FALSE(still.done);
}

TEST(MapScrollGlide, TheMapsRampStopsWithinAHundredThousandthOfItsTarget)
{
    MapScrollGlide view;
    view.value = 0.0f;
    view.target = 0.5f;
    view.step = 0.1f;
    view.done = false;
    EXPECT_EQ(StepsToArrive(view), 5);
    EXPECT_EQ(view.value, 0.5f);
    // Past the target with no step, it is there at once.
    MapScrollGlide past;
    past.value = 1.0f;
    past.target = 0.5f;
    past.step = 0.0f;
    past.done = false;
    EXPECT_EQ(StepsToArrive(past), 1);
    EXPECT_EQ(past.value, 0.5f);
}

} // namespace
