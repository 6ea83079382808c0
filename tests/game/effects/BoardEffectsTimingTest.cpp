// The board's effects in time: one table of how long each effect takes and
// where it stands on the way (banner fade-in and hold, a tile's fade, the
// floating numbers, a particle's life at any frame step, the ring's single
// call, the screen's shadow), then the small helpers they stand on.
#include "game/effects/EffectChange3One.h"
#include "game/effects/EffectGo.h"
#include "game/effects/FloatingNumbers.h"
#include "game/effects/HintEffect.h"
#include "game/effects/Particle.h"
#include "game/effects/Shadow.h"
#include "game/effects/SimpleEffect2.h"
#include "game/effects/ValueRamp.h"
#include "game/effects/Vector2.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/CRand.h"
#include "platform/system/DebugOutput.h"
#include "tests/support/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// One effect driven tick by tick, and a number that shows where it stands.
struct Runner {
    std::function<void()> tick;
    std::function<bool()> done;
    std::function<float()> observe;
    std::shared_ptr<void> keep; // what the functions refer to
};

// A DrawObject as its manager drives it: a tick, then a frame step.
template <class T>
Runner Drive(std::shared_ptr<T> effect, std::function<float(T&)> observe, float step = 1.0f)
{
    Runner r;
    r.tick = [effect, step] {
        effect->Update();
        effect->UpdateF(step);
    };
    r.done = [effect] { return effect->IsFinished(); };
    r.observe = [effect, observe] { return observe(*effect); };
    r.keep = effect;
    return r;
}

struct GoCounter : EffectGoListener {
    int done = 0;
    int counts = 0;
    void OnEffectGoDone(EffectGo*) override { ++done; }
    void OnEffectGoCount(EffectGo*) override { ++counts; }
};

struct RingCounter : EffectChange3Listener {
    int calls = 0;
    void OnChange3Done() override { ++calls; }
};

Runner Go(int hold, int fadeOut, bool scale = false)
{
    auto effect = std::make_shared<EffectGo>(nullptr, 512.0f, 300.0f, hold, nullptr, fadeOut);
    if (scale)
        return Drive<EffectGo>(effect, [](EffectGo& e) { return e.GetScale(); });
    return Drive<EffectGo>(effect, [](EffectGo& e) { return static_cast<float>(e.GetAlpha()); });
}

Runner ParticleAt(float step)
{
    auto p = std::make_shared<Particle>(1.0f, -2.0f, 0.05f, nullptr);
    p->fade = 3.0f;
    return Drive<Particle>(p, [](Particle& e) { return e.alpha; }, step);
}

Runner Ring()
{
    platform::CSRand(77);
    auto counter = std::make_shared<RingCounter>();
    auto ring = std::make_shared<EffectChange3One>(0.0f, 0.0f, counter.get(), true);
    Runner r = Drive<EffectChange3One>(ring, [counter](EffectChange3One&) { return static_cast<float>(counter->calls); });
    r.keep = std::make_shared<std::pair<std::shared_ptr<RingCounter>, std::shared_ptr<EffectChange3One>>>(counter, ring);
    return r;
}

// The shadow is told to fade out at tick 30.
Runner ShadowRun(int target)
{
    auto shadow = std::make_shared<Shadow>();
    shadow->target = target;
    auto ticks = std::make_shared<int>(0);
    Runner r;
    r.tick = [shadow, ticks] {
        if (++*ticks == 30)
            shadow->FadeOut();
        shadow->Update();
    };
    r.done = [shadow] { return shadow->IsDone(); };
    r.observe = [shadow] { return static_cast<float>(shadow->alpha); };
    r.keep = shadow;
    return r;
}

struct TimingCase {
    const char* name;
    std::function<Runner()> make;
    int finishTick; // the tick after which it is first finished; -1: any
    std::vector<std::pair<int, float>> checkpoints; // (after tick, value)
    float atEnd;    // the value when it finishes, and for 20 ticks after
};

} // namespace

TEST(BoardEffectsTiming, EachEffectTakesItsTicksAndPassesItsMarks)
{
    platform::DebugOutputCapture quiet; // the fonts and the hint's animation are missing here
    const TimingCase cases[] = {
        // A banner fades in over 40 ticks even when its hold is shorter,
        // then fades out over its fade-out ticks.
        {"go hold 10", [] { return Go(10, 100); }, 140, {{1, 6}, {39, 248}, {40, 255}, {41, 252}, {90, 127}}, 0},
        // The board's banners: hold 100, fade-out 100, 200 ticks in all.
        {"go hold 100", [] { return Go(100, 100); }, 200, {{40, 255}, {100, 255}, {101, 252}, {150, 127}}, 0},
        // While leaving it grows by a tenth over 75 ticks.
        {"go scale", [] { return Go(100, 100, true); }, 200, {{100, 1.0f}, {101, 1.0f + 0.1f / 75}, {175, 1.1f}}, 1.1f},
        // Fully shown for its 5 ticks of delay, gone 10 ticks later.
        {"simple fade",
         [] {
             return Drive<SimpleEffect2>(std::make_shared<SimpleEffect2>(10.0f, 10.0f, nullptr, nullptr, 5, 10),
                                         [](SimpleEffect2& e) { return static_cast<float>(e.GetAlpha()); });
         },
         15, {{1, 255}, {5, 255}, {6, 229}, {10, 127}}, 0},
        // A fade of 3 lives 85 steps, whatever the step.
        {"particle step 1", [] { return ParticleAt(1.0f); }, 85, {{1, 252}, {84, 3}}, 0},
        {"particle step 0.25", [] { return ParticleAt(0.25f); }, 85, {{1, 252}}, 0},
        {"particle step 3", [] { return ParticleAt(3.0f); }, 85, {{1, 252}}, 0},
        // Opaque for 40 ticks, then 4 a tick: gone 64 ticks later.
        {"score alpha",
         [] {
             return Drive<ScoreEffect2>(std::make_shared<ScoreEffect2>(ScoreEffectInfo{120, 300.0f, 200.0f}),
                                        [](ScoreEffect2& e) { return static_cast<float>(e.GetAlpha()); });
         },
         104, {{40, 255}, {41, 251}, {103, 3}}, 0},
        // ... rising half a pixel a frame step.
        {"score rise",
         [] {
             return Drive<ScoreEffect2>(std::make_shared<ScoreEffect2>(ScoreEffectInfo{120, 300.0f, 200.0f}),
                                        [](ScoreEffect2& e) { return e.GetY(); });
         },
         104, {{1, 199.5f}, {10, 195.0f}, {103, 148.5f}}, 148.5f},
        // The bonus: 50 opaque ticks, a pixel a step.
        {"bonus text",
         [] {
             return Drive<BonusText>(std::make_shared<BonusText>(50, 300.0f, 200.0f),
                                     [](BonusText& e) { return static_cast<float>(e.GetAlpha()); });
         },
         114, {{50, 255}, {51, 251}}, 0},
        // The ring calls its listener once, when it has grown.
        {"ring listener", Ring, -1, {{1, 0}}, 1},
        // The shadow: up to 80 by 4 a tick, then down by 4 once told.
        {"shadow 80", [] { return ShadowRun(80); }, 49, {{1, 4}, {19, 76}, {20, 80}, {29, 80}, {30, 76}, {48, 4}}, 0},
        {"shadow 140", [] { return ShadowRun(140); }, 58, {{29, 116}, {30, 112}}, 0},
        // The hint ends on the update after its count has passed 500.
        {"hint",
         [] {
             return Drive<HintEffect>(std::make_shared<HintEffect>(100.0f, 100.0f),
                                      [](HintEffect& e) { return e.IsFinished() ? 1.0f : 0.0f; });
         },
         502, {{501, 0}}, 1},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Runner r = c.make();
        int tick = 0;
        size_t next = 0;
        while (!r.done() && tick < 5000) {
            r.tick();
            ++tick;
            if (next < c.checkpoints.size() && c.checkpoints[next].first == tick) {
                EXPECT_NEAR(r.observe(), c.checkpoints[next].second, 1e-4f) << "after tick " << tick;
                ++next;
            }
        }
        EXPECT_EQ(next, c.checkpoints.size()) << "every mark was passed";
        ASSERT_TRUE(r.done());
        if (c.finishTick >= 0) {
            EXPECT_EQ(tick, c.finishTick);
        }
        EXPECT_NEAR(r.observe(), c.atEnd, 1e-4f) << "at the end";
        for (int k = 0; k < 20; ++k)
            r.tick();
        EXPECT_TRUE(r.done());
        EXPECT_NEAR(r.observe(), c.atEnd, 1e-4f) << "20 ticks after the end";
    }
}

TEST(BoardEffectsTiming, TheRingCallsOnceWhenItsScaleFirstReachesTwoAndAHalf)
{
    for (uint32_t seed : {1u, 77u, 4242u}) {
        platform::CSRand(seed);
        RingCounter counter;
        EffectChange3One ring(10.0f, 10.0f, &counter, false);
        EXPECT_GE(ring.GetScale(), 0.35f);
        EXPECT_LE(ring.GetScale(), 0.4f);
        EXPECT_GE(ring.GetGrowth(), 0.02f);
        EXPECT_LE(ring.GetGrowth(), 0.03f);
        int ticks = 0;
        while (!ring.IsFinished() && ticks < 1000) {
            EXPECT_EQ(counter.calls, 0);
            ring.Update();
            ++ticks;
        }
        EXPECT_EQ(counter.calls, 1);
        EXPECT_GE(ring.GetScale(), EffectChange3One::kEndScale);
        EXPECT_LT(ring.GetScale() - ring.GetGrowth(), EffectChange3One::kEndScale);
        // Fading by 5 a tick, it never goes below 0 on the way.
        EXPECT_EQ(ring.GetAlpha(), std::max(255 - 5 * ticks, 0));
    }
}

TEST(BoardEffectsTiming, TheBannerWaitsForItsNotifyTickAndCountsAgain)
{
    GoCounter listener;
    EffectGo go(nullptr, 0.0f, 0.0f, 100, &listener, 100);
    go.SetNotifyTick(30);
    for (int k = 0; k < 29; ++k)
        go.Update();
    EXPECT_EQ(listener.counts, 0);
    EXPECT_EQ(go.GetAlpha(), 0) << "it only waits";
    go.Update();
    EXPECT_EQ(listener.counts, 1);
    // The count starts over: the fade-in and hold run from here.
    int ticks = 0;
    while (!go.IsFinished() && ticks < 1000) {
        go.Update();
        ++ticks;
    }
    EXPECT_EQ(ticks, 200);
    EXPECT_EQ(listener.done, 1);
    EXPECT_EQ(listener.counts, 1);
}

TEST(BoardEffectsTiming, TheBannerGrowsWhileLeavingAsItIsTold)
{
    struct Case {
        float scale;
        int growTicks;
        int fadeOut;
        float halfway; // the scale when half the fade-out has run
    };
    const Case cases[] = {
        {1.0f, 100, 100, 1.0f},   // does not grow
        {1.8f, 400, 400, 1.4f},   // grows to 1.8 over its whole fade-out
        {1.1f, 75, 100, 1.0667f}, // the usual banner
    };
    for (const Case& c : cases) {
        EffectGo go(nullptr, 0.0f, 0.0f, 50, nullptr, c.fadeOut);
        if (c.scale != 1.1f)
            go.SetLeave(c.scale, c.growTicks);
        while (go.GetPhase() == 0)
            go.Update();
        for (int k = 0; k < c.fadeOut / 2; ++k)
            go.Update();
        EXPECT_NEAR(go.GetScale(), c.halfway, 1e-3f) << c.scale;
        while (!go.IsFinished())
            go.Update();
        EXPECT_NEAR(go.GetScale(), c.scale, 1e-3f) << c.scale;
    }
}

TEST(BoardEffectsHelpers, ValueRampLandsOnItsTargetInEitherDirection)
{
    struct Case {
        float from, to, step;
        int ticks;
    };
    const Case cases[] = {
        {0, 255, 6.375f, 40}, {255, 0, -2.55f, 100}, {1.0f, 1.1f, 0.1f / 75, 75}, {0, 10, 3, 4}, {5, 5, 1, 0},
    };
    for (const Case& c : cases) {
        ValueRamp ramp(c.from, c.to, c.step);
        int ticks = 0;
        while (!ramp.done && ticks < 1000) {
            ramp.Step();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << c.from << " to " << c.to;
        EXPECT_EQ(ramp.value, c.to);
        ramp.Step();
        EXPECT_EQ(ramp.value, c.to) << "done, it stays";
    }
}

TEST(BoardEffectsHelpers, NormalizeGivesTheUnitVectorAndLeavesZeroAlone)
{
    const Vector2 v = Vector2{3.0f, -4.0f}.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, -0.8f);
    const Vector2 zero = Vector2{}.Normalize();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
}

TEST(BoardEffectsHelpers, ParticleCyclesItsCellsAndANegativeFadeEndsIt)
{
    Korvo::MemoryImage image(nullptr);
    image.Create(40, 10);
    image.mCols = 4;
    Particle p(0.0f, 0.0f, 0.0f, &image);
    for (int k = 0; k < 6; ++k)
        p.UpdateF(1.0f);
    EXPECT_EQ(p.cell, 1);
    for (int k = 0; k < 18; ++k)
        p.UpdateF(1.0f);
    EXPECT_EQ(p.cell, 0) << "4 cells, one every 6 steps";

    // A fade below 0 would brighten past 255: the particle ends instead.
    Particle bright(0.0f, 0.0f, 0.0f, &image);
    bright.fade = -1.0f;
    bright.UpdateF(1.0f);
    EXPECT_EQ(bright.alpha, 0.0f);
    EXPECT_TRUE(bright.IsFinished());

    // Particle2 keeps its cell and has no such guard; its own Draw draws
    // nothing, its owner draws it faded.
    Particle2 flat(0.0f, 0.0f, 0.0f, &image, Korvo::Rect(10, 0, 10, 10));
    for (int k = 0; k < 12; ++k)
        flat.UpdateF(1.0f);
    EXPECT_EQ(flat.cell, 0);
    gfxtest::RecordingImage dest(100, 100);
    Korvo::Graphics g(&dest);
    flat.Draw(&g);
    EXPECT_TRUE(dest.Take().empty());
    flat.DrawFaded(&g, 127.5f);
    const std::vector<std::string> calls = dest.Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("src=10,0,10,10"), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find("#6dffffff"), std::string::npos) << calls[0] << ": (255 - 36) x 0.5";
}

TEST(BoardEffectsHelpers, ParticleMovesByTheStepWhileItsFadeIsPerStep)
{
    Particle p(2.0f, -1.0f, 0.5f, nullptr);
    p.x = 10.0f;
    p.y = 20.0f;
    p.UpdateF(0.5f);
    EXPECT_FLOAT_EQ(p.vy, -0.75f);
    EXPECT_FLOAT_EQ(p.x, 11.0f);
    EXPECT_FLOAT_EQ(p.y, 19.625f);
    EXPECT_FLOAT_EQ(p.alpha, 252.0f);
    EXPECT_EQ(p.steps, 1);
}
