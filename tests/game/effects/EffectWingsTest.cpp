// The heroine's wings: on the clothes screen they fold and open with rests
// between and burst only when fully open; on the main menu she sways, her
// two pictures take turns and her wings burst every hundred ticks. Missing
// pictures and burst files leave a line and nothing drawn.
#include "game/effects/EffectScene.h"
#include "game/effects/EffectWings.h"
#include "game/effects/EffectWingsMainMenu.h"
#include "game/effects/PathAnimObject.h"
#include "raster/TriRasterizer.h"
#include "tests/game/effects/FlightTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using flighttest::FlightFixture;
using flighttest::Step;

using EffectWingsCycle = FlightFixture;

TEST_F(EffectWingsCycle, RestsThenFoldsAndOpensInAboutThirtyTicksBurstingOnlyWhenFullyOpen)
{
    WriteBurst("particles/girlwings.ini");
    EffectWings wings(400, 300, nullptr);
    // The first rest: 100 ticks unchanged.
    for (int k = 0; k < 100; ++k) {
        // These steps use up the first rest, so it does not appear in the list of rests gathered
        // below, which begins with the rest after the first fold.
        Step(wings);
        ASSERT_EQ(wings.scaleX, 1.0f) << k;
    }
    struct Move {
        int phase;
        int ticks;
    };
    std::vector<Move> moves;
    std::vector<int> rests;
    int bursts = 0;
    int ticksInMove = 0, ticksInRest = 0;
    for (int tick = 0; tick < 3000; ++tick) {
        // Phase and rest are read before the step, so each tick is counted under the state it
        // began in. After the step, GetPhase may already name the next move.
        const int phase = wings.GetPhase();
        const bool resting = wings.GetHold() > 0;
        Step(wings);
        if (resting) {
            ++ticksInRest;
            continue;
        }
        // A rest is noted on the first moving tick after it. One still running when the loop ends
        // is left out, so no shortened rest gets into the list.
        if (ticksInRest > 0)
            rests.push_back(ticksInRest);
        ticksInRest = 0;
        ++ticksInMove;
        // The phase changes on the tick that completes a move, and that tick is counted in the
        // move's length.
        if (wings.GetPhase() != phase) {
            moves.push_back({phase, ticksInMove});
            ticksInMove = 0;
            // The move has just ended: fully folded or fully open.
            EXPECT_EQ(wings.scaleX, phase == EffectWings::kClosing ? EffectWings::kClosedScale : 1.0f);
            // Folded, the wings stand about a tenth taller; open, as drawn.
            EXPECT_NEAR(wings.scaleY, phase == EffectWings::kClosing ? 1.1f : 1.0f, 0.004f);
        }
        if (wings.BurstCount() != bursts) {
            bursts = wings.BurstCount();
            EXPECT_EQ(phase, EffectWings::kOpening) << "a burst ends an opening";
            EXPECT_EQ(wings.scaleX, 1.0f) << "a burst only when fully open";
        }
        // Checked on each moving tick: the height never drops below the drawn one, apart from
        // rounding, and stays within the same 0.004 of 1.1 that the folded wings are allowed.
        EXPECT_GE(wings.scaleY, 1.0f - 1e-4f);
        EXPECT_LE(wings.scaleY, 1.104f);
    }
    // Six rests add up to 540 ticks and six moves to between 180 and 186, so a round takes about
    // 720 ticks. Twelve moves are two rounds, less than half of the 3000 ticks.
    ASSERT_GE(moves.size(), 12u);
    for (size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].phase, static_cast<int>(i % 2)) << "closing and opening in turn";
        EXPECT_GE(moves[i].ticks, 30) << i;
        EXPECT_LE(moves[i].ticks, 31) << i;
    }
    // Closing comes first, so whole division drops a last closing that has no opening yet: 13
    // moves would mean 6 bursts.
    EXPECT_EQ(bursts, static_cast<int>((moves.size()) / 2)) << "one burst for each opening";
    // The rests after the first: 150, 30, 160, 50, 50, then 100 again.
    ASSERT_GE(rests.size(), 6u);
    // The first move is a closing, so the 1st, 3rd and 5th of these rests are spent folded and the
    // others open.
    EXPECT_EQ(std::vector<int>(rests.begin(), rests.begin() + 6), (std::vector<int>{150, 30, 160, 50, 50, 100}));
}

TEST_F(EffectWingsCycle, ABurstIsTheSceneStartedAtTheWingsCentre)
{
    WriteBurst("particles/girlwings.ini");
    EffectWings wings(400, 300, nullptr);
    // The first burst comes after about 310 steps: 100 of rest, 30 to fold, 150 of rest and 30 to
    // open.
    while (wings.BurstCount() == 0)
        Step(wings);
    ASSERT_EQ(wings.burstEffects.GetCount(), 1);
    // The list holds its objects by a base type, and the cast gives null if the burst is anything
    // but a scene.
    auto* scene = dynamic_cast<EffectScene*>(wings.burstEffects.mEntries[0]->object);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->EmitterCount(), 1);
    EXPECT_EQ(scene->GetEmitter(0)->x, 400.0f);
    EXPECT_EQ(scene->GetEmitter(0)->y, 300.0f);
    // The next burst is about 250 steps away (30 of rest, 30 to fold, 160 of rest, 30 to open), so
    // within 100 steps the list can only empty, not fill again.
    for (int k = 0; k < 100; ++k)
        Step(wings);
    EXPECT_TRUE(wings.burstEffects.IsEmpty()) << "the burst ends and is deleted";
}

TEST_F(EffectWingsCycle, BurstsOffFlapsWithoutThem)
{
    // The burst file is there, so a count of 0 can come only from the flag. With bursts on, these
    // 1000 steps would bring them at about 310, 560 and 720.
    WriteBurst("particles/girlwings.ini");
    EffectWings wings(0, 0, nullptr);
    wings.bursts = false;
    for (int k = 0; k < 1000; ++k)
        Step(wings);
    EXPECT_EQ(wings.BurstCount(), 0);
    EXPECT_TRUE(wings.burstEffects.IsEmpty());
}

TEST_F(EffectWingsCycle, TheWingsAreDrawnScaledOnTheirCentre)
{
    Korvo::MemoryImage* image = Picture("IMAGE_WINGS", 256, 160);
    EffectWings wings(400, 300, image);
    std::vector<std::string> calls = flighttest::DrawCalls(wings);
    ASSERT_EQ(calls.size(), 1u);
    // The place is the centre less half the picture: 400 - 256 / 2 = 272 and 300 - 160 / 2 = 220.
    EXPECT_NE(calls[0].find("IMAGE_WINGS dest=272,220,256,160"), std::string::npos) << "unscaled, centred: " << calls[0];
    // 100 steps use up the first rest and the other 15 are half of a fold of about 30.
    for (int k = 0; k < 115; ++k)
        Step(wings);
    calls = flighttest::DrawCalls(wings);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("IMAGE_WINGS"), std::string::npos) << calls[0];
    // Half folded: about half as wide and a little taller, on the same centre.
    EXPECT_EQ(calls[0].find("dest=272,220,256,160"), std::string::npos) << calls[0];
    // Half of 256 is 128, and 400 - 128 / 2 = 336. Only the first two digits are compared, so a
    // left edge from 330 to 339 passes, which is a width of about 122 to 140.
    EXPECT_NE(calls[0].find("IMAGE_WINGS dest=33"), std::string::npos) << "about 128 wide from x 336: " << calls[0];
}

namespace {

// An opaque grey, as a backdrop under the effects.
constexpr uint32_t kBackdrop = 0xFF404040u;

// The box of the pixels the draw changed on the backdrop; empty when it
// changed none.
Korvo::Rect DrawnBox(Korvo::MemoryImage& target)
{
    const uint32_t* bits = target.GetBits();
    // The limits start inside out, so the first changed pixel sets all four, and right still at -1
    // means that nothing changed. They are inclusive, hence the + 1 in the sizes: a single pixel
    // at (5, 7) gives the box 5, 7, 1, 1. A pixel drawn in the backdrop's own colour is not
    // noticed.
    int left = target.GetWidth(), top = target.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < target.GetHeight(); ++y)
        for (int x = 0; x < target.GetWidth(); ++x)
            if (bits[static_cast<size_t>(y) * static_cast<size_t>(target.GetWidth()) + static_cast<size_t>(x)] != kBackdrop) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? Korvo::Rect() : Korvo::Rect(left, top, right - left + 1, bottom - top + 1);
}

bool Holds(const Korvo::Rect& outer, const Korvo::Rect& inner)
{
    // An empty inner box is held by any outer one, even an empty one. Without this, a frame in
    // which nothing was drawn would depend on how empty boxes intersect and compare.
    return inner.mWidth <= 0 || inner.mHeight <= 0 || outer.Intersection(inner) == inner;
}

// What one draw changes on a 640 x 480 backdrop.
Korvo::Rect DrawnBoxOf(const std::function<void(Korvo::Graphics&)>& draw)
{
    Korvo::MemoryImage target;
    target.Create(640, 480);
    // The whole target gets one colour before the draw, so each pixel that differs afterwards was
    // changed by it.
    std::fill_n(target.GetBits(), 640 * 480, kBackdrop);
    target.BitsChanged();
    Korvo::Graphics g(&target);
    draw(g);
    return DrawnBox(target);
}

} // namespace

// An owner that redraws only what changed redraws these boxes: each must
// hold every pixel the next draw puts down, and the wings' box no more
// than the rounding beyond the picture.
TEST_F(EffectWingsCycle, TheWingsBoxAndTheBurstsBoxHoldEveryPixelTheyDrawThroughAFlap)
{
    // Turned and scaled sparkles are drawn through the triangle rasterizer,
    // as in the game.
    Korvo::InitTriangleFillers();
    Korvo::MemoryImage* image = Picture("IMAGE_WINGS", 255, 161);
    // Opaque and unlike the backdrop, so that the pixels the wings cover are found by DrawnBox.
    std::fill_n(image->GetBits(), 255 * 161, 0xFFC08040u);
    image->BitsChanged();
    Korvo::MemoryImage* dot = Picture("particles/dot", 9, 7);
    std::fill_n(dot->GetBits(), 9 * 7, 0xFFFFFFFFu);
    dot->BitsChanged();
    // Sparkles that grow to twice their size, spin and have a pivot at 3 of 9 pixels, off the
    // middle, so a box worked out from their positions alone would be too small.
    Write("particles/girlwings.ini", {"[Main]", "Time=0.1", "[Item1]", "Image=particles/dot", "WIDTH=0,60",
                                      "HEIGHT=0,20", "NUMBER=0,12", "EMISSION_RANGE=0,1", "LIFE=0,0.6",
                                      "START_SPREAD=0,6.28", "VELOCITY=0,1.5", "SIZE=0,0.5;0.5,2;1,1",
                                      "SPIN=0,0.1", "AngleType=1", "ALPHA=0,255;1,0", "COLOR=0,0xFFFFFFFF", "PivotX=3"});
    EffectWings wings(400, 300, image);
    // 0.8 of 255 x 161 is 204 x 128.8, and the centre lies at 400.5, so the edges fall between
    // pixels and the box has to round outwards to hold them.
    wings.scale = 0.8f;
    wings.x = 400.5f;
    // The same picture at the same scales, without the bursts.
    EffectWings picture(400, 300, image);
    picture.x = wings.x;
    picture.scale = wings.scale;
    int movingFrames = 0, sparkleFrames = 0;
    for (int tick = 0; tick < 700; ++tick) {
        Step(wings);
        // What the rests show was looked at as the moves before them ended.
        if (wings.GetHold() > 0 && wings.burstEffects.IsEmpty() && tick > 0)
            continue;
        // The second object is never stepped, so it has no bursts of its own. Given the scales of
        // this tick, it draws the wings alone, and their box can be measured apart from the
        // sparkles.
        picture.scaleX = wings.scaleX;
        picture.scaleY = wings.scaleY;
        const Korvo::Rect drawn = DrawnBoxOf([&](Korvo::Graphics& g) { picture.Draw(&g); });
        const Korvo::Rect placed = wings.PlacedRect();
        ASSERT_TRUE(Holds(placed, drawn)) << tick;
        // Holding the drawn pixels is not enough, as a box of the whole screen would do that. At
        // most 4 extra pixels in each direction are allowed, both sides together.
        EXPECT_LE(placed.mWidth, drawn.mWidth + 4) << tick;
        EXPECT_LE(placed.mHeight, drawn.mHeight + 4) << tick;
        movingFrames += wings.GetHold() == 0;

        const Korvo::Rect sparkles = DrawnBoxOf([&](Korvo::Graphics& g) { wings.burstEffects.Draw(&g); });
        // Between bursts nothing is drawn, and the empty box passes. The bursts' box has no upper
        // limit here, unlike the wings' box.
        ASSERT_TRUE(Holds(wings.BurstBounds(), sparkles)) << tick;
        sparkleFrames += sparkles.mWidth > 0;
    }
    // The openings end at about ticks 310 and 560, inside the 700. The minimum counts here and
    // below make sure that the checks in the loop saw real frames and did not pass on empty ones.
    EXPECT_GE(wings.BurstCount(), 2);
    EXPECT_GE(movingFrames, 100) << "the wings folded and opened";
    EXPECT_GE(sparkleFrames, 40) << "the bursts were seen";

    // No picture, nothing shown: empty boxes.
    EffectWings none(400, 300, nullptr);
    EXPECT_EQ(none.PlacedRect(), Korvo::Rect());
    EXPECT_EQ(none.BurstBounds(), Korvo::Rect());
}

TEST_F(EffectWingsCycle, WithoutPictureOrBurstFileItDrawsNothingAndSaysEachOnce)
{
    // Made before the wings, so that a line written while they are constructed is caught too.
    platform::DebugOutputCapture capture;
    EffectWings wings(400, 300, nullptr);
    int drawn = 0;
    for (int k = 0; k < 2000; ++k) {
        Step(wings);
        drawn += static_cast<int>(flighttest::DrawCalls(wings).size());
    }
    // A burst is counted even when its file is missing, while nothing is added to the list. The
    // cycle keeps its pace without the files.
    EXPECT_GE(wings.BurstCount(), 3);
    EXPECT_TRUE(wings.burstEffects.IsEmpty());
    EXPECT_EQ(drawn, 0);
    // Two lines over 2000 steps and draws: one names the burst file, checked next, although at
    // least three bursts wanted it; the other is left for the picture.
    EXPECT_EQ(flighttest::LinesWith(capture, "EffectWings:"), 2) << capture.Text();
    EXPECT_EQ(flighttest::LinesWith(capture, "particles/girlwings.ini"), 1) << capture.Text();
}

using EffectWingsMainMenuRun = FlightFixture;

TEST_F(EffectWingsMainMenuRun, HerPicturesTakeTurnsEveryTwentyTicksAndSheBurstsEveryHundred)
{
    Picture("IMAGE_MAIN_GIRL1", 240, 420);
    Picture("IMAGE_MAIN_GIRL2", 240, 420);
    WriteBurst("particles/girlgreatwings2.ini");
    EffectWingsMainMenu girl;
    girl.x = 500;
    girl.y = 200;
    EXPECT_EQ(girl.GetImageIndex(), 0);
    std::vector<int> flips, bursts;
    int index = 0, burstCount = 0;
    // Ticks count from 1, so a noted number is the number of steps done: the first flip is at 20
    // and the twentieth at 400.
    for (int tick = 1; tick <= 400; ++tick) {
        Step(girl);
        if (girl.GetImageIndex() != index) {
            index = girl.GetImageIndex();
            flips.push_back(tick);
        }
        if (girl.BurstCount() != burstCount) {
            burstCount = girl.BurstCount();
            bursts.push_back(tick);
            auto* scene = dynamic_cast<EffectScene*>(girl.burstEffects.mEntries.back()->object);
            ASSERT_NE(scene, nullptr);
            // The newest burst is the last entry. It starts at her x and y plus a fixed 219 and
            // 183, without the sway, so the place is the same (719, 383) for all four bursts.
            EXPECT_EQ(scene->GetEmitter(0)->x, 500.0f + 219.0f);
            EXPECT_EQ(scene->GetEmitter(0)->y, 200.0f + 183.0f);
        }
    }
    ASSERT_EQ(flips.size(), 20u);
    for (size_t i = 0; i < flips.size(); ++i)
        EXPECT_EQ(flips[i], 20 * static_cast<int>(i + 1));
    EXPECT_EQ(bursts, (std::vector<int>{100, 200, 300, 400}));
    EXPECT_FALSE(girl.IsFinished());
}

TEST_F(EffectWingsMainMenuRun, SheSwaysOnASmallLoopOfAboutFiveHundredStepsAndIsDrawnThere)
{
    Picture("IMAGE_MAIN_GIRL1", 240, 420);
    Picture("IMAGE_MAIN_GIRL2", 240, 420);
    EffectWingsMainMenu girl;
    girl.x = 500;
    girl.y = 200;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    int restarts = 0;
    float lastTravelled = 0.0f;
    for (int tick = 1; tick <= 1600; ++tick) {
        Step(girl);
        const PathAnimObject& flight = girl.Flight();
        minX = std::min(minX, flight.x);
        maxX = std::max(maxX, flight.x);
        minY = std::min(minY, flight.y);
        maxY = std::max(maxY, flight.y);
        // The distance travelled only grows within a pass, so a drop marks a new start. With
        // passes of about 500 steps these come near 500, 1000 and 1500, and 1600 steps end before
        // a fourth.
        if (flight.travelled < lastTravelled)
            ++restarts;
        lastTravelled = flight.travelled;
    }
    EXPECT_EQ(restarts, 3) << "a pass of about 500 steps, then again from the start";
    // The flight's position is an offset around (0, 0), not a place on the screen; drawing adds it
    // to her x and y. She sways about 10 to each side, and between 5 and 16 up and down.
    EXPECT_NEAR(minX, -10.0f, 1.0f);
    EXPECT_NEAR(maxX, 10.0f, 1.0f);
    EXPECT_LT(minY, -5.0f);
    EXPECT_GT(maxY, 5.0f);
    EXPECT_LE(std::max(std::fabs(minY), std::fabs(maxY)), 16.0f);

    const std::vector<std::string> calls = flighttest::DrawCalls(girl);
    ASSERT_EQ(calls.size(), 1u);
    const std::string picture = girl.GetImageIndex() == 0 ? "IMAGE_MAIN_GIRL1" : "IMAGE_MAIN_GIRL2";
    // The sum is cut to a whole number, not the offset alone: with an offset of -9.5, 500 - 9.5 =
    // 490.5 gives 490, whereas cutting the offset first would give 491. The spaces around the pair
    // keep it from matching part of a longer number.
    const std::string at = gfxtest::Fmt(" %d,%d ", static_cast<int>(500 + girl.Flight().x),
                                        static_cast<int>(200 + girl.Flight().y));
    EXPECT_NE(calls[0].find(picture + at), std::string::npos) << calls[0];
}

TEST_F(EffectWingsMainMenuRun, WithoutHerPicturesOrBurstFileNothingIsDrawnAndEachIsSaidOnce)
{
    platform::DebugOutputCapture capture;
    EffectWingsMainMenu girl;
    int drawn = 0;
    for (int k = 0; k < 500; ++k) {
        Step(girl);
        drawn += static_cast<int>(flighttest::DrawCalls(girl).size());
    }
    // 500 steps at one burst per hundred make 5, counted although the burst file is missing.
    EXPECT_EQ(girl.BurstCount(), 5);
    EXPECT_TRUE(girl.burstEffects.IsEmpty());
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(flighttest::LinesWith(capture, "EffectWingsMainMenu:"), 2) << capture.Text();
    // Both pictures share one line, so the two lines in all are this one and one for the burst
    // file.
    EXPECT_EQ(flighttest::LinesWith(capture, "IMAGE_MAIN_GIRL1 and IMAGE_MAIN_GIRL2"), 1) << capture.Text();
}
