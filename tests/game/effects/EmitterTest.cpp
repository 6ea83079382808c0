// Emitters: how many particles live, where they start, that a scene plays
// the same every time from its own random numbers, and what is drawn.
#include "core/CRandom.h"
#include "core/IniFile.h"
#include "game/effects/Emitter.h"
#include "game/effects/ParticleRandom.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// An emitter read from the keys of one "Item" section (one key a line).
std::unique_ptr<Emitter> Make(std::initializer_list<const char*> keys)
{
    // The section header comes first so that the keys land in "Item", the section looked up below.
    // A key left out of the list stays out of the text, which is how the tests get an emitter
    // without NUMBER, WIDTH or COLOR.
    std::string text = "[Item]\r\n";
    for (const char* k : keys) {
        text += k;
        text += "\r\n";
    }
    // The parsed file dies when Make returns while the emitter lives on, so nothing the emitter
    // keeps may point into the section.
    IniFile_t ini;
    ini.Parse(text.data(), text.size(), true);
    auto emitter = std::make_unique<Emitter>();
    emitter->Load(ini.GetSection("Item"));
    // Placing the emitter at the origin makes a particle's position equal to its offset from the
    // emitter. Tests that need another place call RestartAt again.
    emitter->RestartAt(0, 0);
    return emitter;
}

// Keeps the order of the particle list, so comparing two results checks the count, the order and
// the exact floats at once.
std::vector<std::pair<float, float>> Positions(const Emitter& e)
{
    std::vector<std::pair<float, float>> out;
    for (const EmitterParticle& p : e.particles)
        out.emplace_back(p.x, p.y);
    return out;
}

} // namespace

TEST(Emitter, KeepsItsNumberAndReplacesTheDead)
{
    auto e = Make({"NUMBER=0,10", "EMISSION_RANGE=0,1", "LIFE=0,5"});
    e->Update();
    EXPECT_EQ(e->ParticleCount(), 10);
    // Killed by hand, since a life of 5 outlasts these updates. The second update still counts ten
    // when it spawns, adds none and then removes this one, leaving 9; the third finds the gap and
    // fills it.
    e->particles[3].life = 0.0f;
    e->Update();
    EXPECT_EQ(e->ParticleCount(), 9) << "the dead one goes after this update's spawning";
    e->Update();
    EXPECT_EQ(e->ParticleCount(), 10) << "and is replaced on the next";
}

TEST(Emitter, EmissionRangeAndNumberVarShapeTheTarget)
{
    // The target is the number times the emission range: 10 * 0.5 = 5.
    auto half = Make({"NUMBER=0,10", "EMISSION_RANGE=0,0.5", "LIFE=0,5"});
    half->Update();
    EXPECT_EQ(half->ParticleCount(), 5);
    auto none = Make({"LIFE=0,5"});
    for (int i = 0; i < 150; ++i)
        none->Update();
    EXPECT_EQ(none->ParticleCount(), 0) << "no NUMBER: nothing is spawned";
    EXPECT_TRUE(none->finished) << "and it finishes after its duration";
}

TEST(Emitter, AFallingNumberDeletesTheOldest)
{
    // The number falls in a line from 10 at age 0 to 0 at age 1. The life of 50 keeps particles
    // from dying of age, so the drop in the count comes from the falling number alone.
    auto e = Make({"NUMBER=0,10;1,0", "EMISSION_RANGE=0,1", "LIFE=0,50"});
    e->Update();
    ASSERT_EQ(e->ParticleCount(), 10);
    // The rotation serves as a label here: 0 to 9 in list order, oldest first. The labels 5 to 9
    // found afterwards show that the front of the list went and the rest kept its order.
    for (int i = 0; i < 10; ++i)
        e->particles[static_cast<size_t>(i)].rotation = static_cast<float>(i);
    for (int i = 0; i < 50; ++i)
        e->Update();
    // At age 0.5 of 1 the curve is 5: the five newest are left.
    ASSERT_EQ(e->ParticleCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(e->particles[static_cast<size_t>(i)].rotation, static_cast<float>(5 + i));
}

TEST(Emitter, ListenerHearsProgressThenOneEnd)
{
    struct Listener : ParticleSystemListener {
        void OnParticleProgress(int index, float f) override { calls.emplace_back(index, f); }
        std::vector<std::pair<int, float>> calls;
    } listener;
    auto e = Make({"NUMBER=0,1", "EMISSION_RANGE=0,1", "LIFE=0,0.5"});
    // Much shorter than the particles' life of 0.5, so the emission time runs out while they still
    // live and the reported progress goes past 1.
    e->duration = 0.1f;
    e->listener = &listener;
    e->index = 3;
    // The cap of 200 makes an emitter that never finishes fail at the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 200 && !e->finished; ++i)
        e->Update();
    ASSERT_TRUE(e->finished);
    // Must stop the test when it fails: the check of the last call but one indexes size() - 2,
    // which would wrap round with fewer than two calls.
    ASSERT_GE(listener.calls.size(), 2u);
    EXPECT_EQ(listener.calls.front(), (std::pair{3, 0.0f}));
    EXPECT_GT(listener.calls[listener.calls.size() - 2].second, 1.0f) << "past 1 while the last particles play out";
    EXPECT_EQ(listener.calls.back(), (std::pair{3, 1.0f}));
    // An update after the end must not report progress again, so the end call stays the last one.
    e->Update();
    EXPECT_EQ(listener.calls.back(), (std::pair{3, 1.0f}));
}

TEST(Emitter, OutlineRectangleTakesItsSidesInTurn)
{
    auto e = Make({"NUMBER=0,4", "EMISSION_RANGE=0,1", "LIFE=0,5", "Shape=2", "WIDTH=0,100", "HEIGHT=0,50"});
    // Centred on (200, 100), a size of 100 x 50 spans x 150 to 250 and y 75 to 125. The coordinate
    // fixed by a side is compared exactly; the x along the top and bottom is only held to its
    // range.
    e->RestartAt(200, 100);
    e->Update();
    ASSERT_EQ(e->ParticleCount(), 4);
    EXPECT_EQ(e->particles[0].y, 75.0f) << "top";
    EXPECT_EQ(e->particles[1].x, 250.0f) << "right";
    EXPECT_EQ(e->particles[2].y, 125.0f) << "bottom";
    EXPECT_EQ(e->particles[3].x, 150.0f) << "left";
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(e->particles[static_cast<size_t>(i)].x, 150.0f);
        EXPECT_LE(e->particles[static_cast<size_t>(i)].x, 250.0f);
    }
}

TEST(Emitter, OutlineEllipseHalvesAndAZeroSize)
{
    auto e = Make({"NUMBER=0,20", "EMISSION_RANGE=0,1", "LIFE=0,5", "Shape=3", "WIDTH=0,100", "HEIGHT=0,60"});
    e->Update();
    for (size_t i = 0; i < e->particles.size(); ++i) {
        const EmitterParticle& p = e->particles[i];
        // The ellipse equation with half axes 50 and 30, which gives 1 on the outline: (30, 24)
        // gives 0.36 + 0.64. The emitter stands at the origin, so no centre is subtracted.
        const float r = (p.x / 50) * (p.x / 50) + (p.y / 30) * (p.y / 30);
        EXPECT_NEAR(r, 1.0f, 0.08f) << i;
        if (i % 2 == 1)
            EXPECT_LE(p.y, 0.0f) << "odd spawns take the upper half";
        else
            EXPECT_GE(p.y, 0.0f) << "even spawns the lower";
    }
    // Without WIDTH the ellipse has no width, and all five must land exactly on the emitter. A NaN
    // from dividing by that width would fail the comparison too, as it equals nothing.
    auto flat = Make({"NUMBER=0,5", "EMISSION_RANGE=0,1", "LIFE=0,5", "Shape=3", "HEIGHT=0,60"});
    flat->RestartAt(7, 9);
    flat->Update();
    EXPECT_EQ(Positions(*flat), (std::vector<std::pair<float, float>>(5, {7.0f, 9.0f})));
}

TEST(Emitter, ShapePictureWithoutAnyPixelToTakeSpawnsAtTheEmitter)
{
    // Every pixel transparent with blue in it: none may be taken.
    Korvo::MemoryImage blank = gfxtest::Solid(16, 16, 0x000000FF);
    Korvo::MemoryImage empty(nullptr);
    for (Korvo::MemoryImage* picture : {&blank, &empty}) {
        for (const char* shape : {"Shape=0", "Shape=1"}) {
            auto e = Make({"NUMBER=0,3", "EMISSION_RANGE=0,1", "LIFE=0,5", shape, "WIDTH=0,100", "HEIGHT=0,100"});
            e->shapeImage = picture;
            e->RestartAt(40, 50);
            e->Update();
            // Exact equality shows that the particles are not spread over the 100 x 100 area
            // either: without a usable pixel the shape falls back to a single point.
            EXPECT_EQ(Positions(*e), (std::vector<std::pair<float, float>>(3, {40.0f, 50.0f}))) << shape;
        }
    }
}

TEST(Emitter, ShapePictureSpawnsOnItsPixelsStretchedOverTheSize)
{
    // One opaque pixel at (3, 1) of an 8 x 4 picture stretched to 80 x 40.
    Korvo::MemoryImage picture = gfxtest::Solid(8, 4, 0x000000FF);
    // Row times width plus column: index 11 is the pixel at (3, 1).
    picture.GetBits()[1 * 8 + 3] = 0xFFFFFFFF;
    auto e = Make({"NUMBER=0,2", "EMISSION_RANGE=0,1", "LIFE=0,5", "Shape=1", "WIDTH=0,80", "HEIGHT=0,40"});
    e->shapeImage = &picture;
    e->RestartAt(100, 100);
    e->Update();
    // Each pixel covers 10 x 10, so (3, 1) lies at (30, 10) from the picture's corner. The picture
    // is centred on the emitter, which puts that corner at (60, 80) and the spawn at (90, 90).
    EXPECT_EQ(Positions(*e), (std::vector<std::pair<float, float>>(2, {90.0f, 90.0f})));
}

TEST(Emitter, LeavesTheGamesGeneratorAlone)
{
    platform::CSRand(77);
    const int expected[] = {platform::CRand(), platform::CRand(), platform::CRand()};
    // Seeding again rewinds the generator to where the three expected values began. A single draw
    // by the emitter would shift the sequence and fail the checks below.
    platform::CSRand(77);
    {
        // The variation keys give the emitter many reasons to draw random numbers while it spawns
        // and moves.
        auto e = Make({"NUMBER=0,30", "EMISSION_RANGE=0,1", "NUMBER_VAR=0,4", "LIFE=0,1", "LIFE_VAR=0,0.5",
                       "MOTION_RAND=0,1", "WEIGHT_VAR=0,2", "SIZE_VAR=0,0.5", "AngleType=1"});
        for (int i = 0; i < 20; ++i) {
            e->Update();
            e->UpdateF(1.0f);
        }
    }
    EXPECT_EQ(platform::CRand(), expected[0]);
    EXPECT_EQ(platform::CRand(), expected[1]);
    EXPECT_EQ(platform::CRand(), expected[2]);
}

TEST(Emitter, PlaysTheSameEveryTimeFromItsOwnSeeds)
{
    auto run = [] {
        auto e = Make({"NUMBER=0,25", "EMISSION_RANGE=0,1", "LIFE=0,0.3", "LIFE_VAR=0,0.2", "WIDTH=0,80",
                       "HEIGHT=0,80", "VELOCITY=0,2", "START_SPREAD=0,6.28", "MOTION_RAND=0,0.5"});
        for (int i = 0; i < 40; ++i) {
            // Draws in between, as other emitters would make them.
            effects::ParticleRand().Next();
            e->Update();
            e->UpdateF(1.0f);
        }
        return Positions(*e);
    };
    const auto first = run();
    // Two empty lists would compare equal and prove nothing.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(run(), first);
}

TEST(Emitter, NoColourGivesOpaqueBlackTakingTheAlphaCurve)
{
    auto e = Make({"NUMBER=0,1", "EMISSION_RANGE=0,1", "LIFE=0,5", "ALPHA=0,100"});
    e->Update();
    ASSERT_EQ(e->ParticleCount(), 1);
    EXPECT_EQ(e->particles[0].colour, Korvo::Color(0, 0, 0, 100));
    // An alpha of 900 is clamped to 255 instead of wrapping in a byte, and 0xFF8040 splits into
    // red 255, green 128 and blue 64.
    auto clamped = Make({"NUMBER=0,1", "EMISSION_RANGE=0,1", "LIFE=0,5", "ALPHA=0,900", "COLOR=0,0xFF8040"});
    clamped->Update();
    EXPECT_EQ(clamped->particles[0].colour, Korvo::Color(255, 128, 64, 255));
}

TEST(Emitter, MovesWithVelocityWeightAndTheLineWhenAsked)
{
    auto e = Make({"NUMBER=0,1", "EMISSION_RANGE=0,1", "LIFE=0,5", "VELOCITY=0,3", "START_DIRECTION=0,1.5707964",
                   "WEIGHT=0,1"});
    e->Update();
    // Update spawns the particle and UpdateF moves it: velocity 3 over a step of 2 gives 6 to the
    // right, weight 1 gives 2 down.
    e->UpdateF(2.0f);
    EXPECT_NEAR(e->particles[0].x, 6.0f, 1e-4f) << "direction 0 is up, a quarter turn is right";
    EXPECT_NEAR(e->particles[0].y, 2.0f, 1e-4f) << "weight pulls down";
    e->MoveTo(10, 10, false);
    EXPECT_NEAR(e->particles[0].x, 6.0f, 1e-4f);
    // With true the live particles shift by the emitter's own move, 10 to 20, so x goes from 6 to
    // 16. The earlier move with false left them where they were.
    e->MoveTo(20, 10, true);
    EXPECT_NEAR(e->particles[0].x, 16.0f, 1e-4f);
}

TEST(Emitter, DrawsEachParticleWithItsGlowCopy)
{
    Korvo::MemoryImage picture = gfxtest::Solid(16, 16, 0xFFFFFFFF);
    picture.mFileName = "spark";
    auto e = Make({"NUMBER=0,2", "EMISSION_RANGE=0,1", "LIFE=0,5", "ALPHA=0,200", "COLOR=0,0xFF0000", "SIZE=0,1",
                   "DrawAdditive=1"});
    e->image = &picture;
    e->textRect = Korvo::Rect(0, 0, 16, 16);
    e->RestartAt(50, 60);
    e->Update();
    gfxtest::RecordingImage dest(200, 200);
    Korvo::Graphics g(&dest);
    e->Draw(g);
    const std::vector<std::string> calls = dest.Take();
    ASSERT_EQ(calls.size(), 4u) << "two particles, each with its glow";
    // Alpha 200 is c8 in the record. The coloured copy comes first, then its glow in white with
    // the same alpha.
    EXPECT_NE(calls[0].find("#c8ff0000 m1"), std::string::npos) << calls[0];
    EXPECT_NE(calls[1].find("#c8ffffff m1"), std::string::npos) << calls[1];
    EXPECT_FALSE(g.GetColorizeImages()) << "the graphics state is put back";

    // With the glow off a particle costs one draw, so the last check counts one call for the two
    // particles, the first of them transparent.
    e->intense = false;
    e->textRect = Korvo::Rect(8, 8, 16, 16); // reaches outside the picture
    e->Draw(g);
    EXPECT_TRUE(dest.Take().empty());
    e->particles[0].colour.mAlpha = 0;
    e->textRect = Korvo::Rect(0, 0, 16, 16);
    e->Draw(g);
    EXPECT_EQ(dest.Take().size(), 1u) << "a transparent particle is skipped";
}

TEST(Emitter, TurnedScaledParticleDrawsThroughTheTransformsMatrix)
{
    Korvo::MemoryImage picture = gfxtest::Solid(16, 16, 0xFFFFFFFF);
    picture.mFileName = "spark";
    auto e = Make({"NUMBER=0,1", "EMISSION_RANGE=0,1", "LIFE=0,5", "ALPHA=0,255", "SIZE=0,2", "Angle=0.5",
                   "PivotX=3", "PivotY=4", "Intense=0"});
    e->image = &picture;
    e->textRect = Korvo::Rect(0, 0, 16, 16);
    e->RestartAt(50, 60);
    e->Update();
    ASSERT_EQ(e->ParticleCount(), 1);
    const EmitterParticle& p = e->particles[0];
    gfxtest::RecordingImage dest(200, 200);
    Korvo::Graphics g(&dest);
    e->Draw(g);

    // The same particle drawn the long way: scale, turn, place, pivot.
    Korvo::Transform2D t;
    // Scaling and turning come before the placing; the other way round they would also scale and
    // turn the particle's position.
    t.Scale(p.size, p.size);
    t.RotateRad(p.rotation);
    t.Translate(p.x, p.y);
    const float c = std::cos(p.rotation), s = std::sin(p.rotation);
    // The pivot (3, 4) turned by the particle's angle and scaled by its size. At rotation 0.5 and
    // size 2 it adds about (9.10, 4.14).
    t.Translate((c * 3 + s * 4) * p.size, (c * 4 - s * 3) * p.size);
    gfxtest::RecordingImage expected(200, 200);
    Korvo::Graphics h(&expected);
    h.SetColorizeImages(true);
    h.SetLinearBlend(true);
    h.SetColor(p.colour);
    h.DrawImageTransform(&picture, t, e->textRect, 0, 0);
    const std::vector<std::string> want = expected.Take();
    ASSERT_EQ(want.size(), 1u);
    // rfind from position 0 can match only at the start, so this asks whether the record begins
    // with BlitMatrix. It makes sure the reference itself took the matrix path before the two are
    // compared.
    EXPECT_EQ(want[0].rfind("BlitMatrix", 0), 0u) << want[0];
    EXPECT_EQ(dest.Take(), want);
    EXPECT_NE(want[0].find(" blend"), std::string::npos) << "drawn over the scene: sampled smoothly";

    // Added light is sampled plainly.
    e->drawAdditive = true;
    e->Draw(g);
    const std::vector<std::string> added = dest.Take();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_NE(added[0].find(" m1 "), std::string::npos) << added[0];
    EXPECT_EQ(added[0].find(" blend"), std::string::npos) << added[0];
}
