// The swap flight: equal points make none, the arrival is told once, the
// trail of sparks while it flies, what is drawn, a data set without the
// spark picture, and a listener that has gone.
#include "game/effects/EffectSinus.h"
#include "game/effects/ObjectsManager.h"
#include "game/effects/Particle.h"
#include "game/effects/PathAnimObject.h"
#include "game/effects/SpriteDescr.h"
#include "game/effects/SwapListener.h"
#include "tests/game/effects/FlightTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using flighttest::FlightFixture;
using flighttest::Step;

namespace {

struct Swap : SwapListener {
    void OnSwapDone() override { ticks.push_back(tick); }
    std::vector<int> ticks; // when it was told
    int tick = 0;
};

} // namespace

using EffectSinusRun = FlightFixture;

TEST_F(EffectSinusRun, EqualPointsMakeNoFlightAndTellNobody)
{
    Picture("IMAGE_SPARKLE", 32, 32);
    Swap swap;
    EffectSinus sinus(300, 200, 300, 200, &swap);
    EXPECT_TRUE(sinus.IsFinished()) << "finished at construction";
    EXPECT_EQ(sinus.GetFlight(), nullptr);
    for (int k = 0; k < 100; ++k)
        Step(sinus);
    EXPECT_TRUE(flighttest::DrawCalls(sinus).empty());
    EXPECT_EQ(sinus.SparkCount(), 0);
    EXPECT_TRUE(swap.ticks.empty());
}

TEST_F(EffectSinusRun, ArrivesOnceAboutFiftyStepsOnAndEndsWhenItsSparksHaveFaded)
{
    Picture("IMAGE_SPARKLE", 32, 32);
    Swap swap;
    EffectSinus sinus(100, 100, 500, 400, &swap);
    ASSERT_NE(sinus.GetFlight(), nullptr);
    EXPECT_FLOAT_EQ(sinus.GetFlight()->x, 100.0f) << "it starts at the first point";
    EXPECT_FLOAT_EQ(sinus.GetFlight()->y, 100.0f);
    int arrivedTick = 0;
    while (!sinus.IsFinished() && swap.tick < 1000) {
        ++swap.tick;
        const int before = sinus.SparkCount();
        sinus.Update();
        if (sinus.IsArrived() && arrivedTick == 0)
            arrivedTick = swap.tick;
        const int dropped = sinus.SparkCount() - before;
        // Four sparks every second tick while it flies, none after.
        EXPECT_EQ(dropped, !sinus.IsArrived() && swap.tick % 2 == 0 ? 4 : 0) << "tick " << swap.tick;
        sinus.UpdateF(1.0f);
    }
    ASSERT_EQ(swap.ticks.size(), 1u);
    EXPECT_EQ(swap.ticks[0], arrivedTick);
    // 2 x the length: the travelled half is passed on the 50th or 51st step.
    EXPECT_GE(arrivedTick, 51);
    EXPECT_LE(arrivedTick, 52);
    EXPECT_FLOAT_EQ(sinus.GetFlight()->x, 500.0f);
    EXPECT_FLOAT_EQ(sinus.GetFlight()->y, 400.0f);
    // The last sparks (dropped by tick 50 at the latest) fade in 85 steps.
    EXPECT_LE(swap.tick, 50 + 85 + 1);
    EXPECT_GT(swap.tick, arrivedTick);
    EXPECT_EQ(sinus.SparkCount(), 0);
}

TEST_F(EffectSinusRun, SparksScatterOverTheFlyingPicture)
{
    Picture("IMAGE_SPARKLE", 32, 32);
    EffectSinus sinus(0, 0, 600, 0, nullptr);
    Step(sinus);
    sinus.Update();
    ASSERT_EQ(sinus.SparkCount(), 4);
    const float fx = sinus.GetFlight()->x, fy = sinus.GetFlight()->y;
    for (int i = 0; i < 4; ++i) {
        const Particle& spark = sinus.Spark(i);
        // Within 40 - 32 to the right and 50 - 32 below the flight.
        EXPECT_GE(spark.x, fx);
        EXPECT_LT(spark.x, fx + 8.0f);
        EXPECT_GE(spark.y, fy);
        EXPECT_LT(spark.y, fy + 18.0f);
        EXPECT_EQ(std::vector<int>(spark.colour, spark.colour + 4), (std::vector<int>{255, 255, 255, 255}));
        EXPECT_EQ(spark.fade, 3.0f);
        EXPECT_TRUE(spark.additive);
    }
}

// A spark picture as wide as the room it is scattered in must not divide
// by zero.
TEST_F(EffectSinusRun, ASparkPictureThatFillsTheRoomStaysOnTheFlight)
{
    Picture("IMAGE_SPARKLE", 40, 50);
    EffectSinus sinus(0, 0, 600, 0, nullptr);
    Step(sinus);
    sinus.Update();
    ASSERT_EQ(sinus.SparkCount(), 4);
    EXPECT_EQ(sinus.Spark(0).x, sinus.GetFlight()->x);
    EXPECT_EQ(sinus.Spark(0).y, sinus.GetFlight()->y);
}

TEST_F(EffectSinusRun, DrawsTheFlightWhileItFliesThenOnlyTheSparks)
{
    Korvo::MemoryImage* tile = Picture("IMAGE_SPARKLE", 32, 32);
    EffectSinus sinus(0, 0, 400, 0, nullptr);
    // What the board gives the flight: an animation showing the tile.
    SpriteDescr sprite;
    sprite.image = tile;
    sprite.SetRects(1, Korvo::Rect(0, 0, 32, 32));
    sprite.activeRect = sprite.cells[0];
    sinus.GetFlight()->SetSprite(&sprite);
    sinus.GetFlight()->Restart();
    Step(sinus);
    Step(sinus);
    const std::vector<std::string> flying = flighttest::DrawCalls(sinus);
    EXPECT_EQ(flying.size(), 1u + 4u) << "the flight and the first four sparks";
    while (!sinus.IsArrived())
        Step(sinus);
    const int sparks = sinus.SparkCount();
    EXPECT_EQ(static_cast<int>(flighttest::DrawCalls(sinus).size()), sparks) << "arrived: the sparks only";
}

TEST_F(EffectSinusRun, AMissingSparkPictureDrawsNothingSaysItOnceAndEndsOnTime)
{
    platform::DebugOutputCapture capture;
    Swap swap;
    EffectSinus sinus(100, 100, 500, 400, &swap);
    int drawn = 0;
    while (!sinus.IsFinished() && swap.tick < 1000) {
        ++swap.tick;
        Step(sinus);
        drawn += static_cast<int>(flighttest::DrawCalls(sinus).size());
    }
    EXPECT_EQ(drawn, 0) << "no spark picture and no flight picture";
    EXPECT_EQ(swap.ticks.size(), 1u);
    EXPECT_EQ(flighttest::LinesWith(capture, "EffectSinus:"), 2) << capture.Text();
    EXPECT_EQ(flighttest::LinesWith(capture, "IMAGE_SPARKLE"), 1);
    EXPECT_EQ(flighttest::LinesWith(capture, "the flight has no picture"), 1);

    // With the picture, the same run takes the same ticks.
    Picture("IMAGE_SPARKLE", 32, 32);
    Swap seen;
    EffectSinus shown(100, 100, 500, 400, &seen);
    while (!shown.IsFinished() && seen.tick < 1000) {
        ++seen.tick;
        Step(shown);
    }
    EXPECT_EQ(seen.ticks, swap.ticks);
}

TEST_F(EffectSinusRun, ADetachedFlightTellsNobody)
{
    Swap swap;
    ObjectsManager manager;
    manager.mOwning = true;
    auto* sinus = new EffectSinus(0, 0, 300, 300, &swap);
    manager.Add(sinus);
    manager.DetachListeners();
    EXPECT_EQ(sinus->GetListener(), nullptr);
    for (int k = 0; k < 400 && !manager.IsEmpty(); ++k) {
        manager.Update();
        manager.UpdateF(1.0f);
    }
    EXPECT_TRUE(manager.IsEmpty());
    EXPECT_TRUE(swap.ticks.empty());
}
