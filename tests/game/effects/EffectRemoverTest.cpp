// The remover's lightning: one flight to each target, each arrival told
// once, the end told once after the last spark, the sparks' colours and
// drawing, a data set without its pictures, and a listener that has gone.
#include "game/effects/EffectRemover.h"
#include "game/effects/ObjectsManager.h"
#include "game/effects/Particle.h"
#include "game/effects/PathAnimObject.h"
#include "platform/system/CRand.h"
#include "tests/game/effects/FlightTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using flighttest::FlightFixture;
using flighttest::Step;

// Apart from the helpers of the other test files built beside this one.
namespace effectremovertest {

namespace {

// Every call, with the tick it came in and the sparks alive then.
struct Recorder : EffectRemoverListener {
    void OnRemoverDone(EffectRemover* effect) override
    {
        calls.push_back("done@" + std::to_string(tick));
        sparksAtDone = effect->SparkCount();
    }
    void OnRemoverReached(EffectRemover*, int target) override
    {
        calls.push_back("reached" + std::to_string(target) + "@" + std::to_string(tick));
    }
    std::vector<std::string> calls;
    int tick = 0;
    int sparksAtDone = -1;
};

// Runs the effect tick by tick until it finishes (or the limit); answers
// the ticks run.
int RunToEnd(EffectRemover& remover, Recorder& recorder, int limit = 1000)
{
    while (!remover.IsFinished() && recorder.tick < limit) {
        ++recorder.tick;
        Step(remover);
    }
    return recorder.tick;
}

const std::vector<Korvo::Point> kTwoTargets = {{400, 300}, {100, 500}};

} // namespace

using EffectRemoverRun = FlightFixture;

TEST_F(EffectRemoverRun, TwoTargetsAreReachedOnceEachAndTheEndComesOnceAfterTheLastSpark)
{
    Picture("IMAGE_LIGHTNING", 128, 32, 4);
    Recorder recorder;
    EffectRemover remover(200, 100, kTwoTargets, &recorder);
    ASSERT_EQ(remover.FlightCount(), 2);
    EXPECT_FLOAT_EQ(remover.Flight(0).x, 200.0f) << "every flight starts at the start point";
    EXPECT_FLOAT_EQ(remover.Flight(1).y, 100.0f);

    const int ticks = RunToEnd(remover, recorder);
    // 1.2 x the length: 84 frame steps to arrive whatever the distance, told
    // on the next tick; the sparks of that tick fade by 3 in 85 steps and
    // are gone in the step of tick 169, the end told on tick 170.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"reached0@85", "reached1@85", "done@170"}));
    EXPECT_EQ(recorder.sparksAtDone, 0);
    EXPECT_EQ(ticks, 170);
    EXPECT_TRUE(remover.IsReached(0) && remover.IsReached(1) && remover.AllArrived());
    EXPECT_EQ(remover.Ticks(), 85) << "the tick counter stops with the arrivals";
    // At their targets, give or take the rounding of the arcs' lengths.
    EXPECT_NEAR(remover.Flight(0).x, 400.0f, 2.0f);
    EXPECT_NEAR(remover.Flight(0).y, 300.0f, 2.0f);
    EXPECT_NEAR(remover.Flight(1).x, 100.0f, 2.0f);
    EXPECT_NEAR(remover.Flight(1).y, 500.0f, 2.0f);

    for (int k = 0; k < 50; ++k)
        Step(remover);
    EXPECT_EQ(recorder.calls.size(), 3u) << "finished, it tells nothing more";
}

TEST_F(EffectRemoverRun, EveryFlightDropsOneSparkATickUntilAllHaveArrived)
{
    Recorder recorder;
    EffectRemover remover(0, 0, {{300, 0}, {0, 300}, {50, 50}}, &recorder);
    remover.Update();
    EXPECT_EQ(remover.SparkCount(), 3);
    remover.UpdateF(1.0f);
    remover.Update();
    EXPECT_EQ(remover.SparkCount(), 6);
    const Particle& spark = remover.Spark(3);
    EXPECT_FLOAT_EQ(spark.x, remover.Flight(0).x) << "dropped where its flight is";
    EXPECT_EQ(spark.fade, 3.0f);
    EXPECT_TRUE(spark.additive);
    EXPECT_GE(spark.ay, 0.0f);
    EXPECT_LT(spark.ay, 100.0f / 5000.0f);
    EXPECT_NEAR(spark.vx * spark.vx + spark.vy * spark.vy, 0.25f * 0.25f, 1e-6f) << "a speed of 0.25 any way";
    // 84 ticks of 3 sparks each, then their fading: at most 85 alive each.
    int most = 0;
    while (!remover.IsFinished() && recorder.tick < 1000) {
        ++recorder.tick;
        Step(remover);
        most = std::max(most, remover.SparkCount());
    }
    EXPECT_LE(most, 3 * 85);
    EXPECT_EQ(remover.SparkCount(), 0);
}

TEST_F(EffectRemoverRun, SparksAreWhiteOnAnEvenDrawElseTheirFlightsColourWhichRepeatsAfterFive)
{
    std::vector<Korvo::Point> targets;
    for (int i = 0; i < 7; ++i)
        targets.push_back({100 * i, 400});
    EffectRemover remover(0, 0, targets, nullptr);
    platform::CSRand(77);
    remover.Update();
    platform::CSRand(77);
    ASSERT_EQ(remover.SparkCount(), 7);
    int coloured = 0;
    for (int i = 0; i < 7; ++i) {
        const bool white = platform::CRand() % 2 == 0;
        const Korvo::Color expected = white ? Korvo::Color(255, 255, 255, 255) : EffectRemover::FlightColor(i);
        const int* colour = remover.Spark(i).colour;
        EXPECT_EQ(Korvo::Color(colour[0], colour[1], colour[2], colour[3]).ToInt(), expected.ToInt()) << "flight " << i;
        coloured += white ? 0 : 1;
    }
    EXPECT_GT(coloured, 0) << "the seed should colour some";
    const Korvo::Color table[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(EffectRemover::FlightColor(i).ToInt(), table[i % 5].ToInt()) << i;
}

TEST_F(EffectRemoverRun, WithoutTargetsItEndsOnItsFirstTick)
{
    Recorder recorder;
    EffectRemover remover(10, 10, {}, &recorder);
    EXPECT_FALSE(remover.IsFinished());
    recorder.tick = 1;
    remover.Update();
    EXPECT_TRUE(remover.IsFinished());
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"done@1"}));
}

TEST_F(EffectRemoverRun, ATargetOnTheStartIsReachedOnTheSecondTick)
{
    Recorder recorder;
    EffectRemover remover(60, 60, {{60, 60}}, &recorder);
    RunToEnd(remover, recorder);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"reached0@2", "done@87"}));
}

TEST_F(EffectRemoverRun, OnlyTheSparksAreDrawnAndWithout3DEverySecondOne)
{
    Korvo::MemoryImage* bolt = Picture("IMAGE_LIGHTNING", 128, 32, 4);
    EffectRemover remover(0, 0, {{500, 0}, {0, 500}, {300, 300}}, nullptr);
    for (int k = 0; k < 3; ++k)
        Step(remover);
    ASSERT_EQ(remover.SparkCount(), 9);
    const std::vector<std::string> calls = flighttest::DrawCalls(remover);
    ASSERT_EQ(calls.size(), 5u) << "sparks 0, 2, 4, 6 and 8 of 9";
    for (const std::string& call : calls)
        EXPECT_NE(call.find("Blit(IMAGE_LIGHTNING"), std::string::npos) << call;
    // The first spark has moved three steps and shows its first cell.
    const Particle& first = remover.Spark(0);
    EXPECT_NE(calls[0].find("src=0,0,32,32"), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find(gfxtest::Fmt(" %d,%d ", int(first.x), int(first.y))), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find(" m1"), std::string::npos) << "additive: " << calls[0];
    (void)bolt;
}

// A data set without the remover's animation and spark picture: nothing is
// drawn, one line says so, and the run ends exactly as it would with them.
TEST_F(EffectRemoverRun, MissingPicturesDrawNothingSayItOnceAndEndOnTime)
{
    platform::DebugOutputCapture capture;
    Recorder recorder;
    EffectRemover remover(200, 100, kTwoTargets, &recorder);
    EXPECT_EQ(flighttest::LinesWith(capture, "EffectRemover:"), 1) << capture.Text();
    EXPECT_NE(capture.Text().find("IMAGE_LIGHTNING"), std::string::npos);
    EXPECT_NE(capture.Text().find("data/remover.anim"), std::string::npos);
    int drawn = 0;
    while (!remover.IsFinished() && recorder.tick < 1000) {
        ++recorder.tick;
        Step(remover);
        drawn += static_cast<int>(flighttest::DrawCalls(remover).size());
    }
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"reached0@85", "reached1@85", "done@170"}));
    EXPECT_EQ(flighttest::LinesWith(capture, "EffectRemover:"), 1) << "said once, not every tick";
}

TEST_F(EffectRemoverRun, TheAnimationFileIsLoadedIntoEveryFlight)
{
    Picture("IMAGE_LIGHTNING", 128, 32, 4);
    Write("data/remover.anim",
          {"[Main]", "Sprite=Bolt", "NeverEnding=1", "Frames=0,1", "FrameDelay=3", "[Bolt]",
           "ImageFile=images/lightning.png", "Rects=0,0,32,32", "ColCount=4", "RowCount=1"});
    platform::DebugOutputCapture capture;
    EffectRemover remover(0, 0, kTwoTargets, nullptr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(remover.Flight(i).sprite, nullptr) << i;
        EXPECT_EQ(remover.Flight(i).frameCount, 2) << i;
        EXPECT_FALSE(remover.Flight(i).IsIdle()) << "restarted";
    }
    EXPECT_EQ(flighttest::LinesWith(capture, "EffectRemover:"), 0) << capture.Text();
}

// The board clears its effects at level start and at exit while a remover
// may still fly; the remover then must not call into the board.
TEST_F(EffectRemoverRun, ADetachedRemoverTellsNobody)
{
    Recorder recorder;
    ObjectsManager manager;
    manager.mOwning = true;
    auto* remover = new EffectRemover(0, 0, kTwoTargets, &recorder);
    manager.Add(remover);
    manager.Update();
    manager.DetachListeners();
    EXPECT_EQ(remover->GetListener(), nullptr);
    for (int k = 0; k < 400 && !manager.IsEmpty(); ++k) {
        manager.Update();
        manager.UpdateF(1.0f);
    }
    EXPECT_TRUE(manager.IsEmpty()) << "it still runs to its end";
    EXPECT_TRUE(recorder.calls.empty());
}

} // namespace effectremovertest
