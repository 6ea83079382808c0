// Dealing faces in pairs per deal group, and the two shuffles: the full
// re-deal and the re-pair of the faces left without a partner.
#include "tests/game/layout/LayoutTestSupport.h"

#include "game/layout/LayoutSwapColl.h"
#include "game/effects/AnimObject2.h"
#include "game/effects/DrawObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace layouttest {
namespace {

// The first 143 draws leave the face table in its order (draw k exchanges
// entry k with itself); a fixed generator follows.
std::shared_ptr<ScriptedRand> KeepFaceOrder(std::vector<int> after = {})
{
    // Entries 1 to 143 take one draw each, so the script holds 143 values before anything in
    // `after`. What a caller passes there is therefore drawn first by the group shuffles that
    // follow the face table's shuffle.
    std::vector<int> script;
    for (int k = 1; k < 144; ++k)
        script.push_back(k);
    script.insert(script.end(), after.begin(), after.end());
    return std::make_shared<ScriptedRand>(script);
}

// Every entry of the face table its own face, for the life of the object, so
// each dealt couple can be told apart.
class DistinctFaces {
public:
    // The table is global, so it is rebuilt first, which makes the saved copy the real one, and
    // then overwritten with 1 to 144. The object must stay in scope through the deals it is meant
    // for. Its destructor puts the real faces back for the tests that follow.
    DistinctFaces()
    {
        BuildFaceTable();
        std::copy(gFaceTable, gFaceTable + 144, mSaved);
        for (int i = 0; i < 144; ++i)
            gFaceTable[i] = i + 1;
    }
    ~DistinctFaces() { std::copy(mSaved, mSaved + 144, gFaceTable); }

private:
    int mSaved[144];
};

// Reads the first cell only. A tile has several cells that should share one face, which the
// pairing test below checks separately.
int FaceOf(const Layout_t& layout, int i) { return layout.Item(i)->q[0].face; }

// The comparison is between ordered vectors, so the position of each face counts as well as its
// number of copies. Later tests rely on this order when they name a table entry.
TEST(LayoutDeal, TheFaceTableHolds144FacesInItsOrder)
{
    auto layout = std::make_unique<Layout_t>();
    std::vector<int> faces;
    layout->BuildFaceList(faces);
    std::vector<int> expected;
    auto add = [&expected](int first, int last, int copies) {
        for (int f = first; f <= last; ++f)
            expected.insert(expected.end(), static_cast<size_t>(copies), f);
    };
    // The runs add up to 27 x 4 + 4 + 4 x 4 + 4 + 3 x 4 = 108 + 4 + 16 + 4 + 12 = 144. Faces 28 to
    // 31 and 36 to 39 have a single copy.
    add(1, 27, 4);
    add(28, 31, 1);
    add(32, 35, 4);
    add(36, 39, 1);
    add(40, 42, 4);
    ASSERT_EQ(expected.size(), 144u);
    EXPECT_EQ(faces, expected);
}

// The face counter runs on from one group to the next. Group 0 has no couple and uses up nothing,
// group 1 takes face 1, group 2 face 2 and group 3 face 3.
TEST(LayoutDeal, GroupsArePairedWithinThemselvesAndShareTheFaceCounter)
{
    // The numbers of a tile are layer, row, column, type and group. Type 1 is a plain tile, 2 a
    // bonus tile and 7 a goal tile. A tile is two columns wide, so columns 0 and 2 are neighbours,
    // while column 1 one layer up covers both.
    LayoutFolder folder;
    // Group 0: one tile. Group 1: three tiles and a bonus tile. Group 2: two
    // tiles stacked. Group 3: two tiles.
    auto layout = folder.Load(4, 12, 38,
                              {{0, 0, 0, 1, 0},
                               {0, 0, 4, 1, 1}, {0, 0, 8, 1, 1}, {0, 0, 12, 1, 1}, {0, 0, 16, 2, 1},
                               {0, 4, 0, 1, 2}, {1, 4, 0, 1, 2},
                               {0, 8, 0, 1, 3}, {0, 8, 4, 1, 3}});
    DistinctFaces distinct;
    UseSource(*layout, KeepFaceOrder());
    layout->Deal(false);
    EXPECT_EQ(FaceOf(*layout, 0), 0);
    // The group's shuffle decides which of the three tiles stays without a partner, so the faces
    // are compared as a multiset: one tile keeps 0 and the other two share face 1.
    std::multiset<int> group1 = {FaceOf(*layout, 1), FaceOf(*layout, 2), FaceOf(*layout, 3)};
    EXPECT_EQ(group1, (std::multiset<int>{0, 1, 1}));
    // The bonus tile gets its own fixed face and takes no part in the pairing. Counted as a fourth
    // tile, it would have left no 0 in group 1.
    EXPECT_EQ(FaceOf(*layout, 4), 45);
    EXPECT_EQ(FaceOf(*layout, 5), 2);
    EXPECT_EQ(FaceOf(*layout, 6), 2);
    EXPECT_EQ(FaceOf(*layout, 7), 3);
    EXPECT_EQ(FaceOf(*layout, 8), 3);
    // The face has to reach every cell of the tile, not only the first one that FaceOf reads.
    for (const LayoutCell& cell : layout->Item(5)->q)
        EXPECT_EQ(cell.face, 2);
}

// With distinct faces, two tiles show the same face only if they were dealt as a couple. Different
// faces within a stack therefore prove that the couple was made across the stacks.
TEST(LayoutDeal, CouplesAvoidStandingOnEachOtherWhileAnotherPartnerIsLeft)
{
    LayoutFolder folder;
    // Two stacks of two in one group: whatever the order, each couple takes
    // one tile of each stack.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // The upper tile of the second stack is shifted by one column, so a partial overlap has to
        // count as standing on each other too.
        auto layout = folder.Load(2, 12, 38, {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {0, 0, 6, 1, 0}, {1, 0, 7, 1, 0}});
        DistinctFaces distinct;
        UseSource(*layout, std::make_shared<ScriptedRand>(std::vector<int>{}, seed));
        layout->Deal(false);
        EXPECT_NE(FaceOf(*layout, 0), FaceOf(*layout, 1)) << seed;
        EXPECT_NE(FaceOf(*layout, 2), FaceOf(*layout, 3)) << seed;
        EXPECT_NE(FaceOf(*layout, 0), 0);
        EXPECT_NE(FaceOf(*layout, 2), 0);
    }
    // Two stacked tiles alone in their group still make a couple.
    auto layout = folder.Load(2, 12, 38, {{0, 0, 0, 1, 0}, {1, 0, 1, 1, 0}});
    // A single couple comes out the same whatever is drawn, so neither a scripted source nor
    // distinct faces are needed here. Avoiding overlaps is a preference and must not leave tiles
    // undealt.
    layout->Deal(false);
    EXPECT_NE(FaceOf(*layout, 0), 0);
    EXPECT_EQ(FaceOf(*layout, 0), FaceOf(*layout, 1));
}

// Deal(true) repeats the pairing until there is a pair to remove, but gives up after eleven
// attempts and keeps the last deal. Without that limit, a layout like this one would never finish
// dealing.
TEST(LayoutDeal, RequiringAMoveStopsAfterElevenAttemptsWithTheSameFaceOrder)
{
    LayoutFolder folder;
    // The only couple stands stacked: never a pair.
    auto layout = folder.Load(2, 12, 38, {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}});
    DistinctFaces distinct;
    auto source = KeepFaceOrder();
    UseSource(*layout, source);
    // These values differ from what a deal should leave behind, so the checks below can see that
    // it clears the combo and takes the current tick as the last removal.
    layout->mTick = 40;
    layout->mComboCount = 2;
    layout->mComboModeOn = true;
    layout->Deal(true);
    EXPECT_TRUE(layout->mPairs.empty());
    // The face table is shuffled once; each attempt shuffles the group once.
    EXPECT_EQ(source->mDraws, 143 + 11);
    // Face 1 after eleven attempts shows that the face counter starts again with each attempt. Had
    // it run on, the eleventh couple would show face 11.
    EXPECT_EQ(FaceOf(*layout, 0), 1);
    EXPECT_EQ(FaceOf(*layout, 1), 1);
    EXPECT_EQ(layout->mComboCount, 0);
    EXPECT_FALSE(layout->mComboModeOn);
    EXPECT_EQ(layout->mLastRemovalTick, 40);

    // Without the demand for a move a single attempt is made, even though the result has no pair:
    // 143 draws for the table and one for the group of two.
    auto once = KeepFaceOrder();
    UseSource(*layout, once);
    layout->Deal(false);
    EXPECT_EQ(once->mDraws, 143 + 1);

    // A layout that gives a pair stops at the first attempt.
    auto free = folder.Load(1, 12, 38, {{0, 0, 0, 1, 0}, {0, 0, 6, 1, 0}});
    auto first = KeepFaceOrder();
    UseSource(*free, first);
    free->Deal(true);
    EXPECT_EQ(free->mPairs.size(), 1u);
    EXPECT_EQ(first->mDraws, 143 + 1);
}

// --- Shuffles ------------------------------------------------------------------------------------

const char* kFourFrames = "[Main]\r\nFrames=0,1,2,3\r\nFrameDelay=1\r\nNeverEnding=0\r\n";

// Counts the deals that the shuffle itself asks for and still carries them out through the base
// class. Tests set mDeals back to 0 after their own first deal, so that only the shuffle's calls
// remain.
class CountingLayout : public Layout_t {
public:
    bool Deal(bool requireMove) override
    {
        ++mDeals;
        return Layout_t::Deal(requireMove);
    }
    int mDeals = 0;
};

// A failed load is reported with EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that
// returns a value. The layout is returned even then.
std::unique_ptr<CountingLayout> LoadCounting(LayoutFolder& folder, int layers, const std::vector<Tile>& tiles)
{
    auto layout = std::make_unique<CountingLayout>();
    layout->InitGraphics();
    folder.Write("s.lay", LayoutText(layers, 12, 38, tiles));
    EXPECT_TRUE(layout->LoadLayout("s.lay"));
    return layout;
}

// Counts the updates until the shuffle state is back to 0. The limit keeps a shuffle that never
// ends from hanging the run. The count then equals the limit and fails the callers that compare
// it.
int UpdateUntilDone(Layout_t& layout, int limit = 100)
{
    int ticks = 0;
    while (layout.mShuffleState != 0 && ticks < limit) {
        layout.Update();
        ++ticks;
    }
    return ticks;
}

// The faces change while the animation runs, not at its start or end. The listener hears of the
// midpoint and of the finish once each, in that order.
TEST(LayoutShuffle, AFullShuffleReDealsOnceAtItsMidpoint)
{
    LayoutFolder folder;
    folder.WriteData("data/Shuffle.anim", kFourFrames);
    // Plain tiles 0..3, goal tiles 4 and 5, a special tile 6, a plain tile 7
    // hidden under tile 8.
    auto layout = LoadCounting(folder, 2,
                               {{0, 0, 0, 1, 0}, {0, 0, 3, 1, 0}, {0, 0, 6, 1, 0}, {0, 0, 9, 1, 0},
                                {0, 0, 12, 7, 0}, {0, 0, 15, 7, 0}, {0, 0, 18, 2, 0},
                                {0, 4, 0, 1, 0}, {1, 4, 0, 1, 0}});
    RecordingListener listener;
    layout->mListener = &listener;
    layout->Deal(true);
    layout->mDeals = 0;

    layout->StartShuffle();
    EXPECT_EQ(layout->mShuffleState, 1);
    // Nine tiles less the two goals make seven animations, but only five are attached to a tile.
    // The special tile 6 and the covered tile 7 are counted here and yet have no effect.
    EXPECT_EQ(layout->mShuffleAnims.size(), 7u); // every active tile but the goals
    for (int i : {0, 1, 2, 3, 8})
        EXPECT_NE(layout->Item(i)->q[0].effect, nullptr) << i;
    for (int i : {4, 5, 6, 7})
        EXPECT_EQ(layout->Item(i)->q[0].effect, nullptr) << i;
    EXPECT_EQ(layout->Item(0)->q[0].effect->mDrawMode, DrawObject::kDrawTransformed);

    for (int tick = 1; tick <= 2; ++tick) {
        layout->Update();
        EXPECT_EQ(layout->mDeals, 0) << tick;
    }
    layout->Update(); // the third frame of four is the midpoint
    EXPECT_EQ(layout->mDeals, 1);
    EXPECT_EQ(listener.mLog, (std::vector<std::string>{"ShuffleMidpoint"}));
    // Three updates led to the midpoint and one more ends the shuffle, so four frames with a delay
    // of 1 take four updates.
    EXPECT_EQ(UpdateUntilDone(*layout), 1);
    EXPECT_EQ(layout->mDeals, 1);
    EXPECT_EQ(listener.mLog, (std::vector<std::string>{"ShuffleMidpoint", "ShuffleFinished"}));
    // The tiles hold plain pointers to animations that the layout owns. They must be cleared
    // before the animations go, which has happened by the end of the next update.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(layout->Item(i)->q[0].effect, nullptr) << i;
    // Goal and special tiles show 48 and 45 after the re-deal. Both lie outside the 1 to 42 that
    // the face table gives to plain tiles.
    EXPECT_EQ(FaceOf(*layout, 4), 48);
    EXPECT_EQ(FaceOf(*layout, 5), 48);
    EXPECT_EQ(FaceOf(*layout, 6), 45);
    layout->Update();
    EXPECT_TRUE(layout->mShuffleAnims.empty());
}

// The second start replaces the running animations. A tile still pointing to one of the first set
// would be drawn through a dangling pointer.
TEST(LayoutShuffle, AShuffleStartedAgainLeavesNoTileOnAnOldAnimation)
{
    LayoutFolder folder;
    folder.WriteData("data/Shuffle.anim", kFourFrames);
    auto layout = LoadCounting(folder, 1, {{0, 0, 0, 1, 0}, {0, 0, 3, 1, 0}, {0, 0, 6, 1, 0}, {0, 0, 9, 1, 0}});
    layout->Deal(true);
    layout->StartShuffle();
    layout->Update();
    layout->StartShuffle();
    // Four and not eight: the first set has been dropped, not added to.
    ASSERT_EQ(layout->mShuffleAnims.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const DrawObject* effect = layout->Item(i)->q[0].effect;
        bool current = false;
        // The animation is converted to its DrawObject base before comparing, so that both sides
        // are addresses of the same base object.
        for (const auto& anim : layout->mShuffleAnims)
            current = current || effect == static_cast<const DrawObject*>(anim.get());
        EXPECT_TRUE(current) << i;
    }
    // The second shuffle runs its full four frames, and the update made before it does not count
    // towards them.
    EXPECT_EQ(UpdateUntilDone(*layout), 4);
}

// No animation file is written here. The shuffle must still pass through its midpoint, deal once
// and return to state 0, since the player would otherwise be stuck waiting for it.
TEST(LayoutShuffle, AShuffleWithoutItsAnimationStillEnds)
{
    LayoutFolder folder;
    auto layout = LoadCounting(folder, 1, {{0, 0, 0, 1, 0}, {0, 0, 3, 1, 0}});
    RecordingListener listener;
    layout->mListener = &listener;
    layout->Deal(true);
    layout->mDeals = 0;
    layout->StartShuffle();
    EXPECT_LE(UpdateUntilDone(*layout), 2);
    EXPECT_EQ(layout->mShuffleState, 0);
    EXPECT_EQ(layout->mDeals, 1);
    EXPECT_EQ(listener.mLog, (std::vector<std::string>{"ShuffleMidpoint", "ShuffleFinished"}));
}

// Ten free plain tiles: faces 1 x3, 2 x5, 3 x2, and a lone goal tile.
std::unique_ptr<CountingLayout> RepairLayout(LayoutFolder& folder)
{
    // The plain tiles stand three columns apart, so none touches or covers another. The goal tile
    // lies four rows down as tile 10.
    std::vector<Tile> tiles;
    for (int i = 0; i < 10; ++i)
        tiles.push_back({0, 0, 3 * i, 1, 0});
    tiles.push_back({0, 4, 0, 7, 0});
    auto layout = LoadCounting(folder, 1, tiles);
    // Face 1 is on tiles 0, 2 and 5, face 2 on tiles 1, 3, 4, 7 and 9, and face 3 on tiles 6 and
    // 8. Faces 1 and 2 are thus the odd families.
    const int faces[] = {1, 2, 1, 2, 2, 1, 3, 2, 3, 2};
    for (int i = 0; i < 10; ++i)
        layout->SetItemFace(i, faces[i]);
    return layout;
}

// Two odd families can be cured together: one tile is taken from each, and both get the same new
// face. Here faces 1, 2, 3 and 11 end up on 2, 4, 2 and 2 tiles, and no other tile changes.
TEST(LayoutShuffle, ARePairGivesOneTileOfEachOddFamilyOneNewFace)
{
    LayoutFolder folder;
    folder.WriteData("data/Shuffle.anim", kFourFrames);
    auto layout = RepairLayout(folder);
    RecordingListener listener;
    layout->mListener = &listener;
    layout->mUndoSteps.push_back({LayoutUndoEntry{20, 4, 0}});
    // 10000 x 144 / 32767 = 43: entry 43 of the table is face 11.
    UseSource(*layout, std::make_shared<ScriptedRand>(std::vector<int>{10000}));

    ASSERT_TRUE(layout->StartReshuffle());
    // The tile taken from an odd family is its first by index, which is tile 0 for face 1 and tile
    // 1 for face 2.
    EXPECT_EQ(layout->mRepairList, (std::vector<int>{0, 1}));
    EXPECT_EQ(layout->mShuffleState, 2);
    EXPECT_EQ(layout->mShuffleAnims.size(), 2u);
    EXPECT_NE(layout->Item(0)->q[0].effect, nullptr);
    EXPECT_NE(layout->Item(1)->q[0].effect, nullptr);
    EXPECT_EQ(layout->Item(10)->q[0].effect, nullptr);

    UpdateUntilDone(*layout);
    // A re-pair never goes through Deal, which would have replaced the faces of the other tiles as
    // well.
    EXPECT_EQ(layout->mDeals, 0);
    EXPECT_EQ(FaceOf(*layout, 0), 11);
    EXPECT_EQ(FaceOf(*layout, 1), 11);
    EXPECT_EQ(FaceOf(*layout, 2), 1);
    EXPECT_EQ(FaceOf(*layout, 3), 2);
    EXPECT_EQ(FaceOf(*layout, 10), 48);
    // The new faces are reported before the midpoint is announced, so a listener already knows
    // which tiles changed when ShuffleMidpoint arrives.
    EXPECT_EQ(listener.mLog,
              (std::vector<std::string>{"FacesReassigned 0 1", "ShuffleMidpoint", "ShuffleFinished"}));
    EXPECT_TRUE(layout->mRepairList.empty());
    // The change joins the player's last step.
    ASSERT_EQ(layout->mUndoSteps.size(), 1u);
    const LayoutUndoStep& step = layout->mUndoSteps.back();
    ASSERT_EQ(step.size(), 3u);
    // The entries hold the faces from before the change, 1 and 2 and not 11, since these are what
    // an undo has to bring back. Entry 0 is still the step the player made.
    EXPECT_EQ(step[1].index, 0);
    EXPECT_EQ(step[1].face, 1);
    EXPECT_EQ(step[2].index, 1);
    EXPECT_EQ(step[2].face, 2);
    EXPECT_EQ(layout->mPendingStep.size(), 2u);
    // Now every family is even and pairs are there again.
    EXPECT_FALSE(layout->mPairs.empty());
}

// With no step to join, the change is recorded nowhere: neither the undo list nor the pending step
// gets an entry. The faces change all the same.
TEST(LayoutShuffle, ARePairWithoutHistoryStillChangesTheFaces)
{
    LayoutFolder folder;
    folder.WriteData("data/Shuffle.anim", kFourFrames);
    auto layout = RepairLayout(folder);
    UseSource(*layout, std::make_shared<ScriptedRand>(std::vector<int>{10000}));
    ASSERT_TRUE(layout->StartReshuffle());
    UpdateUntilDone(*layout);
    EXPECT_EQ(FaceOf(*layout, 0), 11);
    EXPECT_EQ(FaceOf(*layout, 1), 11);
    EXPECT_TRUE(layout->mUndoSteps.empty());
    EXPECT_TRUE(layout->mPendingStep.empty());
}

// One shared new face mends two odd families. With three of them, here faces 1, 3 and 5, one tile
// would still be left without a partner, so the re-pair refuses and leaves the state and the tiles
// untouched.
TEST(LayoutShuffle, ARePairOfThreeOddFamiliesStartsNothing)
{
    LayoutFolder folder;
    auto layout = RepairLayout(folder);
    // Nine tiles: faces 1 x3, 2 x2, 3 x1, 4 x2, 5 x1.
    layout->Item(9)->SetActive(false);
    // Switching off tile 9 by hand changes which places are taken, so the grid is rebuilt before
    // the remaining nine tiles get their faces.
    layout->RebuildGrid();
    const int faces[] = {1, 1, 1, 2, 2, 3, 4, 4, 5};
    for (int i = 0; i < 9; ++i)
        layout->SetItemFace(i, faces[i]);
    EXPECT_FALSE(layout->StartReshuffle());
    EXPECT_EQ(layout->mShuffleState, 0);
    EXPECT_TRUE(layout->mShuffleAnims.empty());
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(layout->Item(i)->q[0].effect, nullptr) << i;

    // Every family even: nothing to re-pair.
    auto even = RepairLayout(folder);
    // Integer division gives the faces 1, 1, 2, 2 and so on up to 5, 5: five families of two.
    for (int i = 0; i < 10; ++i)
        even->SetItemFace(i, 1 + i / 2);
    EXPECT_FALSE(even->StartReshuffle());
    EXPECT_EQ(even->mShuffleState, 0);
}

// Whether any shuffle could still give a move depends on where the tiles
// lie, never on their faces: a pair needs two free plain tiles, and an
// exchange of the collection game three uncovered ones, two of them
// neighbours. A free bonus tile is still the player's to pick.
TEST(LayoutShuffle, NoShuffleCanHelpWhenTheTilesAMoveNeedsAreNeverFree)
{
    struct Case {
        const char* what;
        bool swapGame;
        std::vector<Tile> tiles;
        bool shuffleHelps;
        bool bonusToPick;
    };
    // Two stacks in different groups still count as helped, because only positions matter here. In
    // the collection game, two neighbours and the top of a stack make three uncovered tiles, while
    // a stack beside a lone tile shows only two. A swap tile under a goal tile is not there to
    // pick.
    const Case cases[] = {
        {"the last two stacked one on the other", false, {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}}, false, false},
        {"a tower of three", false, {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {2, 0, 0, 1, 0}}, false, false},
        {"two side by side under a third", false, {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}, {1, 0, 1, 1, 0}}, false, false},
        {"two apart", false, {{0, 0, 0, 1, 0}, {0, 0, 4, 1, 0}}, true, false},
        {"two stacks side by side", false, {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {0, 0, 4, 1, 1}, {1, 0, 4, 1, 1}}, true, false},
        {"a stack beside a free swap tile", false, {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {0, 0, 4, 2, 0}}, false, true},
        {"a stack beside a swap tile under a goal tile", false, {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {0, 0, 4, 2, 0}, {1, 0, 4, 7, 0}}, false, false},
        {"three neighbours in a row to exchange", true, {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}, {0, 0, 4, 1, 0}}, true, false},
        {"three far apart, no neighbours", true, {{0, 0, 0, 1, 0}, {0, 0, 6, 1, 0}, {0, 0, 12, 1, 0}}, false, false},
        {"two neighbours and a stack", true, {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}, {0, 0, 8, 1, 0}, {1, 0, 8, 1, 0}}, true, false},
        {"a stack beside a lone tile", true, {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {0, 0, 8, 1, 0}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutFolder folder;
        std::unique_ptr<Layout_t> layout;
        // The same places can give different answers in the two games. Three tiles far apart would
        // do for a pair, but not for an exchange, which needs neighbours.
        if (c.swapGame)
            layout = folder.Load<LayoutSwapColl_t>(3, 4, 16, c.tiles);
        else
            layout = folder.Load(3, 4, 16, c.tiles);
        EXPECT_EQ(layout->ShuffleCanGiveMove(), c.shuffleHelps);
        EXPECT_EQ(layout->HasPickableBonusTile(), c.bonusToPick);
    }
}

// With no visible tile to animate there is nothing to wait for, so one update reassigns the faces
// and sends both shuffle events.
TEST(LayoutShuffle, ARePairOfHiddenTilesHappensOnTheNextTick)
{
    LayoutFolder folder;
    folder.WriteData("data/Shuffle.anim", kFourFrames);
    // Tiles 0 and 1 (faces 1 and 2, each alone) lie fully covered.
    auto layout = LoadCounting(folder, 2,
                               {{0, 0, 0, 1, 0}, {0, 0, 4, 1, 0}, {1, 0, 0, 1, 0}, {1, 0, 4, 1, 0}});
    RecordingListener listener;
    layout->mListener = &listener;
    layout->SetItemFace(0, 1);
    layout->SetItemFace(1, 2);
    layout->SetItemFace(2, 3);
    layout->SetItemFace(3, 3);
    // A draw of 0 gives 0 x 144 / 32767 = 0, the first entry of the table, which is face 1. Tile 0
    // thus keeps its face and tile 1 changes from 2 to 1.
    UseSource(*layout, std::make_shared<ScriptedRand>(std::vector<int>{0}));
    // The result is false although a re-pair is pending. Here it only says that no animation
    // started, so a caller that wants to know whether something will happen must look at
    // mShuffleState, which is 2 here and 0 after a refusal.
    EXPECT_FALSE(layout->StartReshuffle());
    EXPECT_EQ(layout->mShuffleState, 2);
    layout->Update();
    EXPECT_EQ(layout->mShuffleState, 0);
    EXPECT_EQ(FaceOf(*layout, 0), 1); // entry 0 of the table
    EXPECT_EQ(FaceOf(*layout, 1), 1);
    EXPECT_EQ(listener.mLog,
              (std::vector<std::string>{"FacesReassigned 0 1", "ShuffleMidpoint", "ShuffleFinished"}));
}

// --- The shipped layouts, over many deals --------------------------------------------------------

TEST(LayoutDealProperties, EveryShippedLayoutDealsSoundly)
{
    const std::filesystem::path dir = std::filesystem::path(KORVO_DATA_DIR) / "Layouts";
    std::vector<std::string> names;
    // Iterating over a missing directory would throw, so its existence is checked first. The test
    // is then skipped for want of names.
    if (std::filesystem::is_directory(dir))
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
    if (names.empty())
        GTEST_SKIP() << "no layout files under " << dir;
    // The order of a directory listing is not specified. Sorting makes each run visit the layouts
    // in the same order.
    std::sort(names.begin(), names.end());

    FakeTileset tileset;
    testsupport::ScopedChdir chdir(KORVO_DATA_DIR);
    auto layout = std::make_unique<Layout_t>();
    layout->InitGraphics();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        if (!layout->LoadLayout(name)) {
            // A layout that does not load is recorded as a failure, and the loop goes on so that
            // the others are still tested.
            ADD_FAILURE() << "does not load";
            continue;
        }
        std::map<int, std::vector<int>> groups; // group -> plain tiles
        for (int i = 0; i < layout->GetItemCount(); ++i)
            if (layout->Item(i)->q[0].kind == 0)
                groups[layout->Item(i)->q[0].group].push_back(i);
        // Shuffling a group of n tiles takes n - 1 draws, and a group of one takes none. Two
        // groups of 72, for example, need 142 draws per attempt.
        int groupDraws = 0;
        for (const auto& [g, tiles] : groups)
            groupDraws += std::max(0, static_cast<int>(tiles.size()) - 1);

        for (uint32_t seed = 1; seed <= 200; ++seed) {
            // Faces from the real table: dealt faces only, in couples per group.
            auto source = std::make_shared<ScriptedRand>(std::vector<int>{}, seed);
            UseSource(*layout, source);
            // The same layout is dealt again for each seed. Clearing the faces first keeps a tile
            // that this deal missed from passing with the face of the previous one.
            for (int i = 0; i < layout->GetItemCount(); ++i)
                if (layout->Item(i)->q[0].kind == 0)
                    for (LayoutCell& cell : layout->Item(i)->q)
                        cell.face = 0;
            layout->Deal(true);
            for (const auto& [g, tiles] : groups) {
                std::map<int, int> count;
                int undealt = 0;
                for (int t : tiles) {
                    const int face = FaceOf(*layout, t);
                    if (face == 0) {
                        ++undealt;
                        continue;
                    }
                    ASSERT_GE(face, 1) << seed;
                    ASSERT_LE(face, 42) << seed;
                    ++count[face];
                }
                // A group of odd size leaves exactly one tile at face 0, and a group of even size
                // leaves none.
                ASSERT_EQ(undealt, static_cast<int>(tiles.size() % 2)) << "group " << g << " seed " << seed;
                // The real table holds copies, so two couples of a group may get the same face.
                // Four tiles with one face are fine, and only an odd count shows a broken couple.
                for (const auto& [face, n] : count)
                    ASSERT_EQ(n % 2, 0) << "face " << face << " group " << g << " seed " << seed;
            }
            // A move was found, or all eleven attempts were made (the pair
            // list shuffles nothing when it is empty).
            if (layout->mPairs.empty() && groupDraws > 0) {
                // With 142 draws per attempt, this comes to 143 + 11 x 142 = 1705. If no group has
                // two tiles, the attempts draw nothing and the count would tell nothing.
                ASSERT_EQ(source->mDraws, 143 + 11 * groupDraws) << seed;
            }
        }

        // Couples told apart by distinct faces, dealt in table order: a
        // couple whose tiles overlap had no other partner left.
        DistinctFaces distinct;
        int plain = 0;
        for (const auto& [g, tiles] : groups)
            plain += static_cast<int>(tiles.size());
        // 144 distinct faces are enough for 144 couples, which is 288 tiles.
        if (plain > 2 * 144)
            continue; // faces would repeat: couples could not be told apart
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            // The tail feeds the group shuffles with values from 0 to 32767 that depend on the
            // seed. One value per plain tile is enough, as a group needs one draw fewer than it
            // has tiles and Deal(false) makes a single attempt.
            std::vector<int> tail;
            uint32_t s = seed;
            for (int k = 0; k < plain; ++k) {
                s = s * 1103515245u + 12345u;
                tail.push_back(static_cast<int>((s >> 16) & 0x7FFF));
            }
            // Keeping the table in order makes the face equal to the pair number plus one. The
            // faces then tell the order in which couples were made, and the check below depends on
            // that.
            UseSource(*layout, KeepFaceOrder(tail));
            layout->Deal(false);
            for (const auto& [g, tiles] : groups) {
                std::map<int, std::vector<int>> couples; // face (pair number + 1) -> tiles
                for (int t : tiles)
                    couples[FaceOf(*layout, t)].push_back(t);
                for (const auto& [face, couple] : couples) {
                    if (face == 0)
                        continue;
                    ASSERT_EQ(couple.size(), 2u) << "face " << face << " seed " << seed;
                    const int a = couple[0], b = couple[1];
                    if (!layout->FootprintsOverlap(a, b))
                        continue;
                    // Tiles still unpaired then: later couples and the odd one.
                    std::vector<int> rest;
                    // Rebuilds what was still to be had when this couple was made. For face 7,
                    // these are the tiles with face 8 and above and the odd tile with face 0,
                    // while faces 1 to 6 were already gone.
                    for (int t : tiles) {
                        const int f = FaceOf(*layout, t);
                        if (t != a && t != b && (f == 0 || f > face))
                            rest.push_back(t);
                    }
                    // True also when nothing is left, so the last couple of a group may always
                    // overlap.
                    auto allOverlap = [&](int first) {
                        for (int t : rest)
                            if (!layout->FootprintsOverlap(first, t))
                                return false;
                        return true;
                    };
                    // The faces do not show which of the two tiles was picked first and went
                    // looking for a partner. It is enough that one of them overlapped every tile
                    // left, as that one had no better choice.
                    ASSERT_TRUE(allOverlap(a) || allOverlap(b))
                        << "couple " << a << "," << b << " group " << g << " seed " << seed;
                }
            }
        }
    }
}

} // namespace
} // namespace layouttest
