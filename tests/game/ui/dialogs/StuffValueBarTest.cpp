// The value bar: what part of its picture it draws for a value, how it moves
// toward a target, and when its listener hears that the target is reached.
#include "game/ui/dialogs/StuffValueBar.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Korvo::Rect;

// Checks a value bar by setting its public fields directly and reading back what it computes, with
// no picture loaded or drawn. The first test covers the geometry for a fixed value. The others
// call Update in a loop, since the bar moves and counts down in updates, and use a recording
// listener to see when the bar reports arrival. That report comes some updates after the value
// meets its target, so arrival and notice are measured separately.
TEST(StuffValueBar, DrawnPartOfThePicture)
{
    struct Case {
        const char* what;
        bool vertical;
        float value, maximum;
        Rect source;
        int length;
        Rect shown;
        float x, y; // where it is drawn; the bar sits at (10, 20), yOffset 3
    };
    // For the vertical half, 5 / 10 of 100 rows gives 50; the source starts 50 rows down and y is
    // 20 + 3 + 50 = 73. For 1 / 3 the length is 33.3 cut to 33, so 67 rows are skipped and y is 20
    // + 3 + 67 = 90. A value of 0.05 gives half a row, which becomes 0.
    const Case cases[] = {
        {"half of a vertical bar: its bottom rows, drawn lower", true, 5, 10, Rect(0, 0, 30, 100), 50,
         Rect(0, 50, 30, 50), 10, 73},
        {"a source inside the picture", true, 5, 10, Rect(4, 8, 30, 100), 50, Rect(4, 58, 30, 50), 10, 73},
        {"half of a horizontal bar: its left part", false, 5, 10, Rect(0, 0, 100, 30), 50, Rect(0, 0, 50, 30), 10,
         23},
        {"truncated toward zero", true, 1, 3, Rect(0, 0, 10, 100), 33, Rect(0, 67, 10, 33), 10, 90},
        {"over the maximum: capped", true, 15, 10, Rect(0, 0, 10, 100), 100, Rect(0, 0, 10, 100), 10, 23},
        {"empty", true, 0, 10, Rect(0, 0, 10, 100), 0, Rect(), 0, 0},
        {"below zero", false, -3, 10, Rect(0, 0, 100, 10), 0, Rect(), 0, 0},
        {"too little for a row", true, 0.05f, 10, Rect(0, 0, 10, 100), 0, Rect(), 0, 0},
        {"no maximum", true, 5, 0, Rect(0, 0, 10, 100), 0, Rect(), 0, 0},
    };
    for (const Case& c : cases) {
        StuffValueBar bar;
        bar.vertical = c.vertical;
        bar.x = 10;
        bar.y = 20;
        bar.yOffset = 3;
        bar.value = c.value;
        bar.maximum = c.maximum;
        bar.source = c.source;
        const StuffValueBar::Shown shown = bar.ComputeShown();
        EXPECT_EQ(shown.length, c.length) << c.what;
        // With a length of 0 only the length is part of the expectation; the empty Rect and zero
        // position in those rows are never compared.
        if (c.length == 0)
            continue;
        EXPECT_EQ(shown.source, c.shown) << c.what;
        EXPECT_EQ(shown.x, c.x) << c.what;
        EXPECT_EQ(shown.y, c.y) << c.what;
    }
}

struct Heard : StuffValueListener {
    // Keeps every call rather than a flag, so a repeated notice or a wrong bar shows up.
    void OnStuffValueReached(StuffValueBar* bar) override { bars.push_back(bar); }
    std::vector<StuffValueBar*> bars;
};

// Updates until the listener hears of the bar; how many it took (-1: not
// within the limit).
int UpdatesUntilHeard(StuffValueBar& bar, Heard& heard, int limit = 500)
{
    // The list must be empty on entry, or the first update would be counted as the notice.
    for (int n = 1; n <= limit; ++n) {
        bar.Update();
        if (!heard.bars.empty())
            return n;
    }
    return -1;
}

TEST(StuffValueBar, MovesByItsStepAndTellsFiftyUpdatesAfterArriving)
{
    struct Case {
        const char* what;
        float from, to, step;
        int arrival; // updates until the value equals the target
    };
    // The overshooting row goes 2, 4, then 5 instead of 6, so it arrives on update 3.
    const Case cases[] = {
        {"up", 0, 10, 2, 5},
        {"down, with a step given positive", 10, 4, 2, 3},
        {"a step that overshoots stops on the target", 0, 5, 2, 3},
    };
    for (const Case& c : cases) {
        StuffValueBar bar;
        Heard heard;
        bar.listener = &heard;
        // Value and target start equal, so the bar is at rest until SetValue gives it somewhere to
        // go.
        bar.value = bar.target = c.from;
        bar.step = c.step;
        bar.SetValue(c.to, false);
        int arrived = 0;
        // Stops at the first arrival, so the countdown below is read before another update can
        // lower it.
        for (int n = 1; n <= 100 && arrived == 0; ++n) {
            bar.Update();
            if (bar.value == c.to)
                arrived = n;
        }
        EXPECT_EQ(arrived, c.arrival) << c.what;
        // The arriving update already counts as one of the delay, which leaves kDefaultDelay - 1
        // until the listener hears.
        EXPECT_EQ(bar.countdown, StuffValueBar::kDefaultDelay - 1) << c.what;
        EXPECT_EQ(UpdatesUntilHeard(bar, heard), StuffValueBar::kDefaultDelay - 1) << c.what;
        EXPECT_EQ(heard.bars, std::vector<StuffValueBar*>{&bar}) << c.what;
        // Told once.
        for (int n = 0; n < 200; ++n)
            bar.Update();
        EXPECT_EQ(heard.bars.size(), 1u) << c.what;
    }
}

TEST(StuffValueBar, AnEqualTargetOrAnImmediateValueTellsNobody)
{
    struct Case {
        const char* what;
        float to;
        bool immediate;
        float value;
    };
    const Case cases[] = {
        {"the value it has", 4, false, 4},
        {"immediate, higher", 9, true, 9},
        {"immediate, lower", 1, true, 1},
    };
    for (const Case& c : cases) {
        StuffValueBar bar;
        Heard heard;
        bar.listener = &heard;
        bar.value = bar.target = 4;
        bar.step = 1;
        bar.SetValue(c.to, c.immediate);
        EXPECT_EQ(UpdatesUntilHeard(bar, heard), -1) << c.what;
        EXPECT_EQ(bar.value, c.value) << c.what;
        if (!c.immediate) {
            EXPECT_EQ(bar.step, 0.0f) << c.what;
        }
    }
    // A new target while a notice is due cancels it.
    StuffValueBar bar;
    Heard heard;
    bar.listener = &heard;
    bar.step = 5;
    bar.SetValue(5, false);
    bar.Update();
    // Without a notice pending here, the silence expected below would prove nothing about
    // cancelling.
    ASSERT_GT(bar.countdown, 0);
    bar.SetValue(5, true);
    EXPECT_EQ(UpdatesUntilHeard(bar, heard), -1);
}

TEST(StuffValueBar, AStepOfZeroNeverArrives)
{
    StuffValueBar bar;
    Heard heard;
    bar.listener = &heard;
    // Bypasses SetValue and leaves the step at its default, so value and target differ but nothing
    // moves the bar.
    bar.target = 3; // set by hand, as the owner may
    EXPECT_EQ(UpdatesUntilHeard(bar, heard), -1);
    EXPECT_EQ(bar.value, 0.0f);
}

} // namespace
