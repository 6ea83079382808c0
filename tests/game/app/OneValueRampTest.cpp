// The effects' value ramp and the stage map's scroll glide side by side in
// one file, as GameApp sees them: while both were named ValueRamp such a file
// did not compile, and the program held two different definitions of one
// class. Each keeps its own rule for reaching its target.
#include "game/effects/ValueRamp.h"
#include "game/screens/MapScroller.h"

#include <gtest/gtest.h>

namespace {

TEST(OneValueRamp, TheEffectsRampAndTheMapsGlideEachKeepTheirRule)
{
    struct Case {
        float from, to, step;
        int ticks;
    };
    const Case cases[] = {{255, 0, -2.55f, 100}, {1.0f, 1.1f, 0.1f / 75, 75}, {0, 255, 6.375f, 40}};
    for (const Case& c : cases) {
        ValueRamp ramp(c.from, c.to, c.step);
        int ticks = 0;
        while (!ramp.done && ticks < 1000) {
            ramp.Step();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << c.from << " to " << c.to;
    }
    // The map's glide keeps its own: 0.03 in steps of 0.002 is 15 updates.
    MapScrollGlide glide{0.5f, 0.53f, 0.002f, false};
    int updates = 0;
    while (!glide.done && updates < 1000) {
        glide.Step();
        ++updates;
    }
    EXPECT_EQ(updates, 15);
}

} // namespace
