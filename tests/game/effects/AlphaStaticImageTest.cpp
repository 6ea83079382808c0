// Fading pictures: the start delay and its listener, the fade towards the
// target in either direction, the colour they draw with, and the fade-in
// counter.
#include "game/effects/AlphaStaticImage.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Calls = std::vector<std::string>;
using gfxtest::RecordingImage;

namespace {

// Counts the calls instead of only noting one, so a listener told again on later updates would
// show.
class CountingListener : public AlphaStaticImageListener {
public:
    void OnDelayElapsed() override { ++calls; }
    int calls = 0;
};

} // namespace

TEST(AlphaStaticImage, DelayThenFadeUpToTheTarget)
{
    CountingListener listener;
    AlphaStaticImage a;
    a.delay = 3;
    a.alpha = 0.0f;
    a.target = 255.0f;
    a.step = 51.0f;
    a.listener = &listener;

    // update: listener calls after it, result, alpha after it
    struct Step {
        int calls;
        bool done;
        float alpha;
    };
    // The update that ends the delay calls the listener but does not fade yet, so alpha first
    // moves on the fourth. Five steps of 51 then make 255, which gives 3 + 5 = 8 updates.
    const Step steps[] = {
        {0, false, 0.0f},   {0, false, 0.0f},   {1, false, 0.0f},  // the delay runs out on the third
        {1, false, 51.0f},  {1, false, 102.0f}, {1, false, 153.0f},
        {1, false, 204.0f}, {1, true, 255.0f},  {1, true, 255.0f}, // done from the eighth on
    };
    int update = 0;
    for (const Step& s : steps) {
        ++update;
        EXPECT_EQ(a.Update(), s.done) << "update " << update;
        EXPECT_EQ(listener.calls, s.calls) << "update " << update;
        EXPECT_FLOAT_EQ(a.alpha, s.alpha) << "update " << update;
    }
}

TEST(AlphaStaticImage, StepsClampAtTheTargetInBothDirections)
{
    struct Case {
        float alpha, target, step;
        int updatesToDone;
    };
    // The sign of the step gives the direction, and the last step is cut short at the target: 200
    // + 100 stops at 255, 55 - 100 at 0.
    const Case cases[] = {
        {0.0f, 255.0f, 100.0f, 3},  // 100, 200, 255
        {255.0f, 0.0f, -100.0f, 3}, // 155, 55, 0
        {40.0f, 40.0f, 5.0f, 0},    // at the target already: true at once
    };
    for (const Case& c : cases) {
        AlphaStaticImage a;
        a.alpha = c.alpha;
        a.target = c.target;
        a.step = c.step;
        a.delay = 7; // never looked at once the target is reached
        int updates = 0;
        if (c.updatesToDone > 0) {
            a.delay = 0;
            // The counter rises for each unfinished update and once more after the loop for the
            // one that returned true: 2 + 1 = 3. The limit of 100 ends the test if the target is
            // never reached.
            while (!a.Update())
                ASSERT_LT(++updates, 100);
            ++updates;
        } else {
            EXPECT_TRUE(a.Update());
        }
        EXPECT_EQ(updates, c.updatesToDone) << c.alpha << "->" << c.target;
        EXPECT_FLOAT_EQ(a.alpha, c.target);
    }
}

TEST(AlphaStaticImage, DrawsWithWhiteAtAlphaTimesFactor)
{
    // The test keeps ownership: each picture below only refers to the image through SetImage, so
    // it is deleted once, after the last case.
    auto* image = new Korvo::MemoryImage(nullptr);
    image->Create(6, 4);
    image->mFileName = "fade";
    struct Case {
        float alpha, factor;
        const char* expected; // null: nothing drawn
    };
    // The drawn alpha is alpha * factor / 255: 102 * 127.5 / 255 is 51, or 33 in hex. An alpha of
    // 0 or below draws nothing at all.
    const Case cases[] = {
        {0.0f, 255.0f, nullptr},
        {-3.0f, 255.0f, nullptr},
        {255.0f, 255.0f, "Blit(fade 10,20 src=0,0,6,4 #ffffffff m0)"}, // no colourising
        {255.0f, 128.0f, "Blit(fade 10,20 src=0,0,6,4 #80ffffff m0)"},
        {102.0f, 255.0f, "Blit(fade 10,20 src=0,0,6,4 #66ffffff m0)"},
        {102.0f, 127.5f, "Blit(fade 10,20 src=0,0,6,4 #33ffffff m0)"},
    };
    for (const Case& c : cases) {
        RecordingImage dest(100, 100);
        Korvo::Graphics g(&dest);
        AlphaStaticImage a;
        a.SetImage(image);
        a.x = 13.0f;
        a.y = 22.0f;
        // With centring, x and y name the middle of the 6 by 4 image, so 13,22 puts its corner at
        // 10,20.
        a.centred = true;
        a.alpha = c.alpha;
        a.Draw(g, c.factor);
        EXPECT_EQ(dest.Take(), c.expected ? Calls{c.expected} : Calls{}) << c.alpha << " " << c.factor;
        // Drawing must leave colourising switched off, or later draws with the same Graphics would
        // be tinted.
        EXPECT_FALSE(g.GetColorizeImages());
    }
    delete image;
}

TEST(AlphaStaticImage, CopyOfAnOwnerTakesNoImage)
{
    AlphaStaticImage owner;
    owner.image.Own(new Korvo::MemoryImage(nullptr), "own");
    owner.alpha = 17.0f;
    // A copy takes the plain values but neither the image nor its name, since two owners would
    // delete the same image.
    AlphaStaticImage copy(owner);
    EXPECT_EQ(copy.image.Get(), nullptr);
    EXPECT_TRUE(copy.image.Name().empty());
    EXPECT_FLOAT_EQ(copy.alpha, 17.0f);
    // A move does hand the image over and leaves the source without one, so there is still a
    // single owner.
    AlphaStaticImage moved(std::move(owner));
    EXPECT_NE(moved.image.Get(), nullptr);
    EXPECT_EQ(owner.image.Get(), nullptr);
}

TEST(AlphaFadeIn, DoneOnThe85thUpdate)
{
    AlphaFadeIn f;
    // Alpha grows by 3 an update, so 84 updates give 252 and the next reaches 255 and sets done.
    for (int i = 1; i <= 84; ++i) {
        f.Update();
        ASSERT_FALSE(f.done) << i;
    }
    EXPECT_EQ(f.alpha, 252);
    f.Update();
    EXPECT_TRUE(f.done);
    EXPECT_EQ(f.alpha, 255);
    EXPECT_EQ(f.ticks, 85);
    f.Update(); // done: nothing changes
    EXPECT_EQ(f.ticks, 85);
}
