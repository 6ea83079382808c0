// The blink on a tile: its start delay, the rise and fall of its alpha, the
// number of blinks, half blinks of any length, and its drawing with the
// owner's fade.
#include "game/effects/EffectBlinkCell.h"
#include "game/effects/ObjectsManager.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Calls = std::vector<std::string>;

namespace {

// The alpha after each update, until the effect finishes or the limit.
std::vector<int> AlphaTrack(EffectBlinkCell& blink, int limit)
{
    std::vector<int> track;
    for (int k = 0; k < limit && !blink.IsFinished(); ++k) {
        blink.Update();
        track.push_back(static_cast<int>(blink.mPicture.alpha));
    }
    return track;
}

} // namespace

TEST(EffectBlinkCell, FiftyTicksAHalfBlinkRisesAndFallsByFiveUntilItsBlinksAreDone)
{
    EffectBlinkCell blink(100, 80, nullptr, 0, 50, true, 2);
    EXPECT_EQ(blink.GetStep(), 5);
    EXPECT_FALSE(blink.IsFinished());
    const std::vector<int> track = AlphaTrack(blink, 1000);
    // Up in 51 ticks (5 x 51 = 255), down in 51, twice.
    ASSERT_EQ(track.size(), 204u);
    for (int k = 0; k < 204; ++k) {
        const int inBlink = k % 102 + 1;
        const int expected = inBlink <= 51 ? 5 * inBlink : 255 - 5 * (inBlink - 51);
        EXPECT_EQ(track[static_cast<size_t>(k)], expected) << "tick " << k + 1;
    }
    EXPECT_TRUE(blink.IsFinished());
    EXPECT_EQ(blink.GetBlinksDone(), 2);
    // Finished, it stays as it is.
    blink.Update();
    EXPECT_EQ(blink.mPicture.alpha, 0.0f);
}

TEST(EffectBlinkCell, TheStartDelayHoldsItAtZeroFirst)
{
    EffectBlinkCell blink(0, 0, nullptr, 3, 50, false, 1);
    const std::vector<int> track = AlphaTrack(blink, 5);
    EXPECT_EQ(track, (std::vector<int>{0, 0, 0, 5, 10}));
}

TEST(EffectBlinkCell, BlinkCountZeroBlinksOnForEver)
{
    EffectBlinkCell blink(0, 0, nullptr, 0, 50, true, 0);
    const std::vector<int> track = AlphaTrack(blink, 5000);
    EXPECT_EQ(track.size(), 5000u);
    EXPECT_FALSE(blink.IsFinished());
    EXPECT_EQ(blink.GetBlinksDone(), 5000 / 102);
}

TEST(EffectBlinkCell, HalfBlinksOfAnyLengthMoveAndEnd)
{
    struct Case {
        int halfTicks;
        int step;
        size_t ticksPerBlink;
    };
    const Case cases[] = {
        {1, 255, 2},
        {100, 2, 2 * 128},
        {255, 1, 2 * 255},
        // Longer than 255 ticks: the step would be 0 and the blink would
        // never move; it moves by 1.
        {300, 1, 2 * 255},
        // No length: one tick each way.
        {0, 255, 2},
        {-7, 255, 2},
    };
    for (const Case& c : cases) {
        EffectBlinkCell blink(0, 0, nullptr, 0, c.halfTicks, true, 1);
        EXPECT_EQ(blink.GetStep(), c.step) << c.halfTicks;
        EXPECT_EQ(AlphaTrack(blink, 10000).size(), c.ticksPerBlink) << c.halfTicks;
        EXPECT_TRUE(blink.IsFinished()) << c.halfTicks;
    }
}

TEST(EffectBlinkCell, DrawsCentredAtItsAlphaScaledByTheOwnersFade)
{
    Korvo::MemoryImage image(nullptr);
    image.Create(20, 10);
    image.mFileName = "blink";
    EffectBlinkCell blink(100, 80, &image, 0, 50, true, 1);
    gfxtest::RecordingImage dest(400, 300);
    Korvo::Graphics g(&dest);

    blink.Draw(&g); // alpha 0: nothing
    EXPECT_TRUE(dest.Take().empty());

    for (int k = 0; k < 51; ++k)
        blink.Update();
    blink.Draw(&g); // fully shown, full fade: as it is
    blink.mFade = 102.0f;
    blink.Draw(&g);
    for (int k = 0; k < 25; ++k)
        blink.Update(); // 255 - 125 = 130
    blink.Draw(&g);
    EXPECT_EQ(dest.Take(), (Calls{"Blit(blink 90,75 src=0,0,20,10 #ffffffff m0)",
                                  "Blit(blink 90,75 src=0,0,20,10 #66ffffff m0)",
                                  "Blit(blink 90,75 src=0,0,20,10 #34ffffff m0)"}));
    EXPECT_FALSE(g.GetColorizeImages());
    blink.Draw(nullptr);
}

TEST(EffectBlinkCell, AnOwningManagerDeletesItWhenDone)
{
    ObjectsManager manager;
    manager.mOwning = true;
    manager.Add(new EffectBlinkCell(0, 0, nullptr, 0, 1, true, 3));
    for (int k = 0; k < 5; ++k)
        manager.Update();
    EXPECT_EQ(manager.GetCount(), 1);
    manager.Update();
    EXPECT_TRUE(manager.IsEmpty());
}
