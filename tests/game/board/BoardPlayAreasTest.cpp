// Where the board in play tells its picture changed: the boxes gathered
// into a few areas that hold them all, and the things that move over the
// board marked where they were and where they are (and those that stand
// not at all), with a whole redraw asked for whenever the last measure
// cannot be compared with this one. Tiles that stand still are not marked,
// whether or not they were ever drawn before.
#include "game/board/BoardPlayAreas.h"

#include "game/layout/Layout.h"
#include "graphics/Graphics.h"
#include "tests/game/layout/LayoutPlaySupport.h"
#include "tests/game/layout/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Korvo::Rect;

const Rect kScreen(0, 0, 1024, 768);

bool Empty(const Rect& r) { return r.mWidth <= 0 || r.mHeight <= 0; }

bool Holds(const Rect& outer, const Rect& inner) { return Empty(inner) || outer.Intersection(inner) == inner; }

TEST(GatherAreas, FewAreasHoldEveryBoxOnTheScreenWithoutOverlapping)
{
    struct Case {
        const char* name;
        std::vector<Rect> boxes;
        int most;
        size_t areas; // how many come out
    };
    const std::vector<Case> cases = {
        {"none", {}, 8, 0},
        {"empty boxes", {Rect(5, 5, 0, 10), Rect(5, 5, 10, -1)}, 8, 0},
        {"off the screen", {Rect(-50, -50, 20, 20), Rect(2000, 10, 5, 5)}, 8, 0},
        {"one", {Rect(10, 10, 20, 20)}, 8, 1},
        {"apart", {Rect(10, 10, 20, 20), Rect(500, 500, 20, 20), Rect(900, 10, 5, 5)}, 8, 3},
        {"overlapping", {Rect(10, 10, 20, 20), Rect(25, 25, 20, 20)}, 8, 1},
        {"joined through a third", {Rect(0, 0, 10, 10), Rect(30, 0, 10, 10), Rect(5, 0, 30, 5)}, 8, 1},
        {"more than the most", {Rect(0, 0, 4, 4), Rect(100, 0, 4, 4), Rect(200, 0, 4, 4), Rect(300, 0, 4, 4),
                                Rect(0, 300, 4, 4), Rect(100, 300, 4, 4)},
         3, 3},
        {"grown into the others", {Rect(0, 0, 10, 10), Rect(0, 100, 10, 10), Rect(500, 50, 10, 10)}, 2, 2},
        {"cut by the screen", {Rect(1000, 700, 100, 100), Rect(-20, 760, 40, 40)}, 8, 2},
        {"the most is at least one", {Rect(0, 0, 4, 4), Rect(100, 100, 4, 4)}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Rect> areas = GatherAreas(c.boxes, kScreen, c.most);
        EXPECT_EQ(areas.size(), c.areas);
        for (size_t i = 0; i < areas.size(); ++i) {
            EXPECT_FALSE(Empty(areas[i]));
            EXPECT_TRUE(Holds(kScreen, areas[i]));
            for (size_t j = i + 1; j < areas.size(); ++j)
                EXPECT_TRUE(Empty(areas[i].Intersection(areas[j]))) << "areas " << i << " and " << j << " overlap";
        }
        for (const Rect& box : c.boxes) {
            const Rect shown = box.Intersection(kScreen);
            bool held = Empty(shown);
            for (const Rect& area : areas)
                held = held || Holds(area, shown);
            EXPECT_TRUE(held) << "a box is left out";
        }
    }
}

// One thing over the board: where it is drawn and whether it moves.
struct Thing {
    Rect box;
    bool moving = false;
};

class PlayAreas : public ::testing::Test {
protected:
    // One update's measure of the empty layout and the things; Tell's
    // answer, with its areas in areas.
    bool Measure(const std::vector<const Thing*>& things, uint64_t boardLook = 1)
    {
        areas.clear();
        mAreas.MeasureTiles(mLayout, kScreen, false);
        for (const Thing* thing : things)
            mAreas.MeasureMover(thing, thing->moving, [thing](Korvo::Graphics& g) {
                g.SetColor(Korvo::Color::White);
                g.FillRect(thing->box);
            });
        return mAreas.Tell(boardLook, areas, stirred);
    }
    bool Marked(const Rect& box) const
    {
        for (const Rect& area : areas)
            if (Holds(area, box))
                return true;
        return false;
    }

    Layout_t mLayout;
    BoardPlayAreas mAreas;
    std::vector<Rect> areas;
    bool stirred = false;
};

TEST_F(PlayAreas, WhatMovesIsMarkedWhereItWasAndWhereItIsAndWhatStandsIsNot)
{
    Thing flying{Rect(10, 10, 20, 20), true};
    Thing standing{Rect(300, 300, 30, 30), false};
    EXPECT_FALSE(Measure({&flying, &standing})) << "the first measure has nothing to compare with";
    const Rect was = flying.box;
    flying.box = Rect(14, 12, 20, 20);
    ASSERT_TRUE(Measure({&flying, &standing}));
    EXPECT_TRUE(Marked(was));
    EXPECT_TRUE(Marked(flying.box));
    EXPECT_FALSE(Marked(standing.box)) << "a thing that stands is drawn again";
    EXPECT_TRUE(stirred);

    // The standing thing moved without saying so: its box changed.
    const Rect stood = standing.box;
    standing.box = Rect(320, 310, 30, 30);
    ASSERT_TRUE(Measure({&flying, &standing}));
    EXPECT_TRUE(Marked(stood));
    EXPECT_TRUE(Marked(standing.box));

    // A thing that goes is drawn away where it was; with nothing moving,
    // nothing is marked.
    flying.moving = false;
    ASSERT_TRUE(Measure({&flying, &standing}));
    ASSERT_TRUE(Measure({&standing}));
    EXPECT_TRUE(Marked(flying.box));
    EXPECT_FALSE(Marked(standing.box));
    ASSERT_TRUE(Measure({&standing}));
    EXPECT_TRUE(areas.empty());
    EXPECT_FALSE(stirred);

    // One that comes is drawn where it is.
    Thing coming{Rect(600, 20, 8, 8), true};
    ASSERT_TRUE(Measure({&standing, &coming}));
    EXPECT_TRUE(Marked(coming.box));
}

TEST_F(PlayAreas, AWholeRedrawIsAskedForWhenTheMeasuresCannotBeCompared)
{
    Thing flying{Rect(10, 10, 20, 20), true};
    EXPECT_FALSE(Measure({&flying}));
    EXPECT_TRUE(Measure({&flying}));
    // Something else on the board changed.
    EXPECT_FALSE(Measure({&flying}, 2));
    EXPECT_TRUE(Measure({&flying}, 2));
    // The board was drawn whole for something this does not see.
    mAreas.Forget();
    EXPECT_FALSE(Measure({&flying}, 2));
    // Areas over most of the screen: one whole redraw is cheaper.
    Thing big{Rect(0, 0, 1000, 700), true};
    EXPECT_FALSE(Measure({&big}, 2));
    EXPECT_FALSE(Measure({&big}, 2));
}

// A layout's tiles never drawn before are measured (and so drawn) for the
// first time: standing still, they tell nothing at the next measure, at any
// fade the layout stands at; lit under the pointer, they do.
TEST(PlayAreasOfTiles, TilesStandingStillAreNotMarkedWhetherOrNotTheyWereDrawnBefore)
{
    struct Case {
        const char* name;
        float fade;
    };
    const Case cases[] = {{"shown whole", 255.0f}, {"standing half faded", 128.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layouttest::LayoutFolder folder;
        auto layout = folder.Load(2, 16, 24, layouttest::Board144());
        ASSERT_TRUE(layout->Deal(true));
        layout->mFadeAlpha = c.fade;
        BoardPlayAreas playAreas;
        std::vector<Rect> areas;
        bool stirred = false;
        auto measure = [&] {
            playAreas.MeasureTiles(*layout, kScreen, false);
            return playAreas.Tell(1, areas, stirred);
        };
        EXPECT_FALSE(measure()) << "the first measure has nothing to compare with";
        ASSERT_TRUE(measure());
        EXPECT_TRUE(areas.empty());
        EXPECT_FALSE(stirred) << "a tile standing still seems to change once drawn";

        ASSERT_NO_FATAL_FAILURE(layouttest::MoveTo(*layout, layout->mPairs.front().first));
        ASSERT_TRUE(measure());
        EXPECT_TRUE(stirred) << "the tile lit under the pointer is not told";
    }
}

} // namespace
