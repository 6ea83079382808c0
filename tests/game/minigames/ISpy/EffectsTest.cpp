// The hidden-object effects: the found item's flight (the pop, 70 frame
// steps whatever the distance, the fade, the listener after the last
// sparkle) and the hint's life.
#include "game/effects/SpriteDescr.h"
#include "game/minigames/ISpy/EffectHint.h"
#include "game/minigames/ISpy/EffectRemoveItem.h"
#include "game/minigames/ISpy/Item.h"
#include "platform/system/CRand.h"
#include "tests/game/minigames/ISpy/ISpyTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ispytest;

class CountingListener : public EffectRemoveItemListener {
public:
    void OnRemoveItemDone() override
    {
        ++done;
        if (effect != nullptr)
            sparklesAtDone = effect->SparkleCount();
    }
    int done = 0;
    int sparklesAtDone = -1;
    EffectRemoveItem* effect = nullptr;
};

// An item of w x h at (x, y).
struct PlacedItem {
    PlacedItem(int x, int y, int w, int h)
    {
        item.SetPosition(x, y);
        item.SetImage(OpaquePicture(w, h));
    }
    Item_t item;
};

// The pop animation of the data: four frames of 3 ticks, ending.
struct FlightFolder : RoomFolder {
    FlightFolder()
    {
        Write("data/finditem.anim", "[Main]\nSprite=Pop\nNeverEnding=0\nFrames=0,1,2,3\nFrameDelay=3\n"
                                    "[Pop]\nImageFile=nothing.png\nRects=0,0,10,10\nColCount=4\nRowCount=1\n");
    }
};

// One tick as the game runs it: the frame step, then the update.
void Tick(EffectRemoveItem& effect)
{
    effect.UpdateF(1.0f);
    effect.Update();
}

// Runs the pop out; the number of updates it took.
int RunPop(EffectRemoveItem& effect)
{
    int ticks = 0;
    while (effect.phase == EffectRemoveItem::kPop && ticks < 1000) {
        effect.Update();
        ++ticks;
    }
    return ticks;
}

// The frame steps the flight takes until the fade starts.
int FlightSteps(EffectRemoveItem& effect)
{
    int steps = 0;
    while (effect.phase == EffectRemoveItem::kFlight && steps < 1000) {
        effect.UpdateF(1.0f);
        ++steps;
    }
    return steps;
}

TEST(EffectRemoveItem, StartsOnTheItemsCentreWithThePopThenFlies)
{
    FlightFolder folder;
    PlacedItem placed(100, 200, 41, 30);
    EffectRemoveItem effect(placed.item, 900, 700, nullptr);
    EXPECT_EQ(effect.startX, 120.0f); // the integer half of 41
    EXPECT_EQ(effect.startY, 215.0f);
    EXPECT_EQ(effect.image, placed.item.GetImage());
    EXPECT_EQ(effect.phase, EffectRemoveItem::kPop);
    EXPECT_EQ(effect.alpha, 255.0f);
    // The pop shows the item's picture in every frame.
    ASSERT_NE(effect.anim.sprite, nullptr);
    EXPECT_EQ(effect.anim.sprite->image, placed.item.GetImage());
    for (const Korvo::Rect& cell : effect.anim.sprite->cells)
        EXPECT_EQ(cell, Korvo::Rect(0, 0, 41, 30));
    EXPECT_EQ(RunPop(effect), 12);
    EXPECT_EQ(effect.phase, EffectRemoveItem::kFlight);
}

TEST(EffectRemoveItem, EveryFlightTakesSeventyStepsWhateverItsLength)
{
    FlightFolder folder;
    struct Case {
        int x, y, toX, toY;
    };
    const Case cases[] = {
        {500, 380, 502, 384}, {0, 0, 1000, 700}, {900, 10, 12, 760}, {300, 300, 317, 300}, {10, 700, 1010, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " to " + std::to_string(c.toX) + "," +
                     std::to_string(c.toY));
        PlacedItem placed(c.x, c.y, 20, 20);
        EffectRemoveItem effect(placed.item, c.toX, c.toY, nullptr);
        RunPop(effect);
        EXPECT_EQ(FlightSteps(effect), 70);
        EXPECT_EQ(effect.phase, EffectRemoveItem::kFade);
        EXPECT_NEAR(effect.x, static_cast<float>(c.toX), 0.01f);
        EXPECT_NEAR(effect.y, static_cast<float>(c.toY), 0.01f);
        EXPECT_EQ(effect.alphaStep, 4.0f);
    }
}

TEST(EffectRemoveItem, AnItemAlreadyOnTheEndPointFadesAtOnce)
{
    FlightFolder folder;
    PlacedItem placed(502, 374, 20, 20); // centre (512, 384)
    EffectRemoveItem effect(placed.item, 512, 384, nullptr);
    EXPECT_EQ(effect.distance, 0.0f);
    RunPop(effect);
    effect.UpdateF(1.0f);
    EXPECT_EQ(effect.phase, EffectRemoveItem::kFade);
    EXPECT_EQ(effect.x, 512.0f);
    EXPECT_EQ(effect.y, 384.0f);
}

TEST(EffectRemoveItem, TheListenerHearsOnceAfterTheFadeAndTheLastSparkle)
{
    FlightFolder folder;
    platform::CSRand(5);
    PlacedItem placed(100, 100, 30, 30);
    CountingListener listener;
    EffectRemoveItem effect(placed.item, 700, 500, &listener);
    listener.effect = &effect;
    int ticks = 0;
    bool sawFadeEndWithSparkles = false;
    while (!effect.IsFinished() && ticks < 5000) {
        Tick(effect);
        ++ticks;
        if (effect.alpha == 0.0f && effect.SparkleCount() > 0) {
            sawFadeEndWithSparkles = true;
            EXPECT_EQ(listener.done, 0);
        }
    }
    ASSERT_TRUE(effect.IsFinished());
    // The fade lasts 64 updates and the last sparkles, dropped at its start,
    // outlive it: the end waits for them.
    EXPECT_TRUE(sawFadeEndWithSparkles);
    EXPECT_EQ(listener.done, 1);
    EXPECT_EQ(listener.sparklesAtDone, 0);
    for (int i = 0; i < 10; ++i)
        Tick(effect);
    EXPECT_EQ(listener.done, 1);
}

TEST(EffectRemoveItem, APopThatNeverEndsDoesNotHoldTheItemForEver)
{
    struct Case {
        const char* name;
        const char* anim; // null: no file
    };
    const Case cases[] = {
        {"no file", nullptr},
        {"looping", "[Main]\nSprite=P\nNeverEnding=1\nFrames=0,1\nFrameDelay=3\n[P]\nRects=0,0,4,4\nColCount=2\n"},
        {"holding", "[Main]\nSprite=P\nNeverEnding=0\nStayOnLast=1\nFrames=0,1\nFrameDelay=3\n[P]\nRects=0,0,4,4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomFolder folder;
        if (c.anim != nullptr)
            folder.Write("data/finditem.anim", c.anim);
        PlacedItem placed(0, 0, 10, 10);
        CountingListener listener;
        EffectRemoveItem effect(placed.item, 300, 300, &listener);
        EXPECT_EQ(effect.phase, EffectRemoveItem::kFlight);
        for (int i = 0; i < 5000 && !effect.IsFinished(); ++i)
            Tick(effect);
        EXPECT_EQ(listener.done, 1);
    }
}

TEST(EffectHint, LivesFifteenHundredUpdatesOnTheItemsCentre)
{
    RoomFolder folder;
    folder.Write("data/ispyhint.anim", "[Main]\nSprite=H\nNeverEnding=0\nFrames=0,1\nFrameDelay=5\n"
                                       "[H]\nRects=0,0,64,64\nColCount=2\n");
    PlacedItem placed(100, 40, 51, 20);
    EffectHint hint(placed.item);
    EXPECT_EQ(hint.posX, 125);
    EXPECT_EQ(hint.posY, 50);
    EXPECT_EQ(hint.anim.x, 125.0f);
    EXPECT_EQ(hint.anim.y, 50.0f);
    for (int i = 0; i < EffectHint::kLifeTicks - 1; ++i)
        hint.Update();
    // The animation ended long ago; the hint did not.
    EXPECT_FALSE(hint.IsFinished());
    hint.Update();
    EXPECT_TRUE(hint.IsFinished());
}

} // namespace
