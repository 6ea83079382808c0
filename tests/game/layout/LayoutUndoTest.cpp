// Pairs in quick succession and the combo mode, the undo history of every
// kind of step, and when a level is cleared.
#include "tests/game/layout/LayoutPlaySupport.h"

#include "game/effects/DrawObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace layouttest {
namespace {

// An effect that counts how many of its kind are alive.
struct CountedEffect : DrawObject {
    // Shared by all tests in the program and never reset, so an exact count holds only if earlier
    // layouts have destroyed their effects.
    static int alive;
    CountedEffect() { ++alive; }
    ~CountedEffect() override { --alive; }
};
int CountedEffect::alive = 0;

// Records each blink with the pair it lands on, and gives both tiles an
// effect as the drawing side does.
class BlinkLayout : public Layout_t {
public:
    std::vector<LayoutPair> blinks;
    // Takes the place of the base class's blink, so tests see when it is called and on which pair.
    // It reads mPairs[0] without a check and therefore needs at least one listed pair.
    void StartComboBlink() override
    {
        blinks.push_back(mPairs[0]);
        mItems[mPairs[0].first].q[0].ownedObject = new CountedEffect();
        mItems[mPairs[0].second].q[0].ownedObject = new CountedEffect();
    }
};

// Sixteen free tiles in two rows, dealt as eight couples of faces 1..8.
std::unique_ptr<BlinkLayout> ComboBoard(LayoutFolder& folder)
{
    // Columns go in steps of 4 while a tile is 2 wide, so a gap of two columns keeps every tile
    // open on both sides. Any couple can then be taken in any order.
    std::vector<Tile> tiles;
    for (int row : {0, 4})
        for (int col = 0; col < 32; col += 4)
            tiles.push_back({0, row, col, 1, 0});
    folder.Write("c.lay", LayoutText(1, 12, 38, tiles));
    auto layout = std::make_unique<BlinkLayout>();
    layout->InitGraphics();
    EXPECT_TRUE(layout->LoadLayout("c.lay"));
    // Integer division gives neighbours in the index the same face: tiles 0 and 1 get face 1,
    // tiles 14 and 15 face 8. The tests rely on 2k and 2k+1 being a couple.
    for (int i = 0; i < 16; ++i)
        layout->SetItemFace(i, i / 2 + 1);
    // Faces set by hand do not come from a deal, so the move list is built here; StartComboBlink
    // reads its first entry.
    layout->RebuildPairs();
    return layout;
}

// The first click selects and the second completes the pair. The logs compared after this call
// hold what the second click caused, without the SelectionChanged of the first.
void TakePair(Layout_t& layout, RecordingListener& listener, int a, int b)
{
    ClickOn(layout, listener, a);
    ClickOn(layout, listener, b);
}

TEST(LayoutCombos, QuickPairsCountUpAndTheThirdStartsComboMode)
{
    LayoutFolder folder;
    auto layout = ComboBoard(folder);
    RecordingListener listener;
    layout->mListener = &listener;
    struct Step {
        int tick;
        int count;
        Log log;
        size_t blinks;
    };
    // The gaps between removals are 200, 240 and 260 ticks. The first three pairs count up to 3
    // and switch combo mode on. The fourth comes in combo mode, where a pair counts down instead,
    // so 3 becomes 2, no Combo is reported, and the blink moves on.
    const std::vector<Step> steps = {
        {100, 1, {"PairRemoved 0", "BoardChanged"}, 0},
        {300, 2, {"PairRemoved 2", "Combo 2 3", "BoardChanged"}, 0},
        {540, 3, {"PairRemoved 4", "Combo 3 5", "ComboMode 5", "BoardChanged"}, 1},
        {800, 2, {"PairRemoved 6", "BoardChanged"}, 2},
    };
    for (size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(k);
        const Step& s = steps[k];
        layout->mTick = s.tick;
        TakePair(*layout, listener, static_cast<int>(2 * k), static_cast<int>(2 * k + 1));
        EXPECT_EQ(listener.mLog, s.log);
        EXPECT_EQ(layout->mComboCount, s.count);
        EXPECT_EQ(layout->mLastRemovalTick, s.tick);
        EXPECT_EQ(layout->blinks.size(), s.blinks);
    }
    EXPECT_TRUE(layout->mComboModeOn);
    // Still the full time: setting mTick by hand does not use it up, as only StepComboMode would,
    // and this test never calls it.
    EXPECT_EQ(layout->mComboModeTicks, 3000);
    // Each blink lands on the first listed pair, and only that pair blinks.
    EXPECT_EQ(layout->blinks.back(), layout->mPairs[0]);
    // Two blinks created four effects, so two left means that those of the first blink were
    // destroyed when the second came.
    EXPECT_EQ(CountedEffect::alive, 2);

    // A slow pair outside combo mode starts the count again.
    LayoutFolder other;
    auto slow = ComboBoard(other);
    RecordingListener quiet;
    slow->mListener = &quiet;
    slow->mTick = 100;
    TakePair(*slow, quiet, 0, 1);
    // A gap of 250 is already too slow, where 240 was still quick enough above. The slow pair sets
    // the count to 0, not 1.
    slow->mTick = 350;
    TakePair(*slow, quiet, 2, 3);
    EXPECT_EQ(slow->mComboCount, 0);
    // Only 50 ticks after the slow pair, so this one counts again, from 0 to 1.
    slow->mTick = 400;
    TakePair(*slow, quiet, 4, 5);
    EXPECT_EQ(slow->mComboCount, 1);
    EXPECT_EQ(quiet.Count("Combo 2 3"), 0);
}

TEST(LayoutCombos, ComboModeEndsAfterItsTicksOrThreeMorePairs)
{
    for (bool byPairs : {false, true}) {
        SCOPED_TRACE(byPairs ? "three more pairs" : "ticks");
        LayoutFolder folder;
        auto layout = ComboBoard(folder);
        RecordingListener listener;
        layout->mListener = &listener;
        for (int k = 0; k < 3; ++k) {
            // Removals at ticks 10, 20 and 30 are close enough to reach a count of 3, which starts
            // combo mode in both variants.
            layout->mTick = 10 * (k + 1);
            TakePair(*layout, listener, 2 * k, 2 * k + 1);
        }
        ASSERT_TRUE(layout->mComboModeOn);
        if (byPairs) {
            for (int k = 3; k < 6; ++k) {
                // Ticks 3000, 4000 and 5000 are far too slow for a combo, which shows that the
                // countdown 2, 1, 0 in combo mode does not depend on speed.
                layout->mTick = 1000 * k;
                TakePair(*layout, listener, 2 * k, 2 * k + 1);
                EXPECT_EQ(layout->mComboCount, 5 - k);
                EXPECT_EQ(listener.Count(Entry("Combo", 2, 2 * k + 1)), 0);
            }
            // Reaching 0 does not end the mode at once; the next StepComboMode notices it and
            // switches the mode off.
            EXPECT_TRUE(layout->mComboModeOn);
            layout->StepComboMode();
            EXPECT_FALSE(layout->mComboModeOn);
        } else {
            // Of the 3000 ticks, 2999 steps leave one. The mode and the count of 3 hold until
            // then, and the last step clears both.
            for (int t = 0; t < 2999; ++t)
                layout->StepComboMode();
            EXPECT_TRUE(layout->mComboModeOn);
            EXPECT_EQ(layout->mComboCount, 3);
            layout->StepComboMode();
            EXPECT_FALSE(layout->mComboModeOn);
            EXPECT_EQ(layout->mComboCount, 0);
        }
        // One blink starts the mode, and each of the three further pairs brings another, which
        // makes 4. Two couples are still on the board after the sixth pair, so even the last blink
        // has a pair to land on.
        EXPECT_EQ(layout->blinks.size(), byPairs ? 4u : 1u);
    }
}

TEST(LayoutCombos, ResetSelectionClearsComboStateAndEffects)
{
    LayoutFolder folder;
    auto layout = ComboBoard(folder);
    RecordingListener listener;
    layout->mListener = &listener;
    for (int k = 0; k < 3; ++k) {
        layout->mTick = 10 * (k + 1);
        TakePair(*layout, listener, 2 * k, 2 * k + 1);
    }
    // Set by hand to show that the reset leaves the bonus mode alone while it clears the combo
    // state, the tick and the selection.
    layout->mBonusMode = 2;
    layout->ResetSelection();
    // The third pair's blink gave two tiles an effect; the reset has to destroy both, not just
    // drop the pointers.
    EXPECT_EQ(CountedEffect::alive, 0);
    EXPECT_FALSE(layout->mComboModeOn);
    EXPECT_EQ(layout->mComboCount, 0);
    EXPECT_EQ(layout->mTick, 0);
    EXPECT_EQ(layout->mBonusMode, 2);
    EXPECT_EQ(layout->mSelected, -1);
}

// --- Undo ----------------------------------------------------------------------------------------

// 0, 1 free of face 3; 2, 3 face 4 with 3 covered by 4 (face 9); a chain 5..9
// (ends 5 and 9, face 1); bonus tiles 10 swap, 11 change, 12 remover,
// 13 show-matches; 14 face 4 free.
const std::vector<Tile> kUndoBoard = {
    {0, 0, 0, 1, 0},  {0, 0, 4, 1, 0},  {0, 0, 8, 1, 0},   {0, 4, 0, 1, 0},   {1, 4, 0, 1, 0},
    {0, 8, 0, 8, 0},  {0, 8, 2, 9, 0},  {0, 8, 4, 9, 0},   {0, 8, 6, 9, 0},   {0, 8, 8, 8, 0},
    {0, 12, 0, 2, 0}, {0, 12, 4, 3, 0}, {0, 12, 8, 5, 0},  {0, 12, 12, 6, 0}, {0, 0, 12, 1, 0},
};

// One way to change the board: act must add exactly one step to the history, and entries is how
// many tile records that step has to hold.
struct UndoCase {
    const char* name;
    std::function<void(Layout_t&, RecordingListener&)> act;
    size_t entries;
};

TEST(LayoutUndo, EveryKindOfStepComesBackWhole)
{
    // Entry counts cover everything a step touches, not just the tiles clicked. Taking the chain
    // ends 5 and 9 also removes 6, 7 and 8 between them, hence 5 entries.
    const std::vector<UndoCase> cases = {
        {"a pair", [](Layout_t& l, RecordingListener& r) { TakePair(l, r, 0, 1); }, 2},
        {"a pair with its bridge", [](Layout_t& l, RecordingListener& r) { TakePair(l, r, 5, 9); }, 5},
        {"a change",
         [](Layout_t& l, RecordingListener& r) {
             ClickOn(l, r, 11);
             ClickOn(l, r, 0);
             ClickOn(l, r, 2);
         },
         5},
        {"a remover run",
         [](Layout_t& l, RecordingListener& r) {
             // The test plays the part of the remover's effect: the clicks choose the targets, the
             // loop removes them one by one, and FinishRemover then closes the run as a single
             // step.
             ClickOn(l, r, 12);
             ClickOn(l, r, 14);
             for (int t : l.mRemoverTargets)
                 l.RemoveItemByPtr(l.Item(t), 0);
             l.FinishRemover();
         },
         5},
        {"a swap",
         [](Layout_t& l, RecordingListener& r) {
             // Tile 3 lies under tile 4, so the exchange is tried with a covered tile. ApplySwap
             // completes it, as the clicks alone do not.
             ClickOn(l, r, 10);
             ClickOn(l, r, 3);
             ClickOn(l, r, 0);
             l.ApplySwap();
         },
         4},
        {"a show-matches tile", [](Layout_t& l, RecordingListener& r) { ClickOn(l, r, 13); }, 1},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutFolder folder;
        auto layout = folder.Load(2, 20, 38, kUndoBoard);
        const int faces[] = {3, 3, 4, 4, 9};
        for (int i = 0; i < 5; ++i)
            layout->SetItemFace(i, faces[i]);
        layout->SetItemFace(14, 4);
        layout->RebuildPairs();
        RecordingListener listener;
        layout->mListener = &listener;
        // An earlier pair stays in the history.
        layout->mUndoSteps.push_back({LayoutUndoEntry{0, 3, 0}});
        // Taken after the faces and the move list are set, so it describes the board that Undo has
        // to reproduce.
        const BoardSnapshot before(*layout);

        c.act(*layout, listener);
        ASSERT_EQ(layout->mUndoSteps.size(), 2u);
        EXPECT_NE(BoardSnapshot(*layout), before);
        // A copy, because Undo takes the step out of mUndoSteps and the entries are compared with
        // mPendingStep afterwards.
        const LayoutUndoStep step = layout->mUndoSteps.back();
        EXPECT_EQ(step.size(), c.entries);
        EXPECT_EQ(layout->UndoStepItem(0), layout->Item(step[0].index));
        // Positions run from 0 to entries - 1; one past the end and -1 both have to give null.
        EXPECT_EQ(layout->UndoStepItem(static_cast<int>(c.entries)), nullptr);
        EXPECT_EQ(layout->UndoStepItem(-1), nullptr);

        layout->Undo();
        EXPECT_EQ(BoardSnapshot(*layout), before);
        EXPECT_EQ(layout->mUndoSteps.size(), 1u);
        // The step taken back is what the owner reads afterwards.
        ASSERT_EQ(layout->mPendingStep.size(), step.size());
        for (size_t k = 0; k < step.size(); ++k)
            EXPECT_EQ(layout->mPendingStep[k].index, step[k].index);
    }
}

TEST(LayoutUndo, NoHistoryDoesNothing)
{
    LayoutFolder folder;
    auto layout = folder.Load(2, 20, 38, kUndoBoard);
    RecordingListener listener;
    layout->mListener = &listener;
    // A leftover entry, put there to show that Undo without history does not clear or replace the
    // pending step.
    layout->mPendingStep.push_back({3, 1, 0});
    const BoardSnapshot before(*layout);
    layout->Undo();
    EXPECT_EQ(BoardSnapshot(*layout), before);
    EXPECT_EQ(layout->mPendingStep.size(), 1u);
    EXPECT_TRUE(listener.mLog.empty());
    // Null although mPendingStep holds an entry: the lookup goes by the history, not by the step
    // still pending.
    EXPECT_EQ(layout->UndoStepItem(0), nullptr);
}

TEST(LayoutUndo, AMovedTileGoesBackToWhereItStood)
{
    LayoutFolder folder;
    auto layout = folder.Load(2, 20, 38, kUndoBoard);
    // Tile 1 moved from (0, 0, 4) to (0, 16, 20), as a collection move would.
    LayoutSwapMove move{1, 20.0f, 16.0f, 0.0f, 4.0f, 0.0f, 0.0f};
    layout->mPendingStep.clear();
    // The move is recorded first and tile 0 second, yet tile 0 ends up at the front of the step.
    // Action 2 marks the entry that carries a place to go back to.
    layout->PushMoveEntry(move);
    layout->PushUndoEntry(0, 0, false);
    ASSERT_EQ(layout->mPendingStep.size(), 2u);
    EXPECT_EQ(layout->mPendingStep[0].index, 0);
    EXPECT_EQ(layout->mPendingStep[1].action, 2);
    LayoutItem& item = *layout->Item(1);
    // A tile is four quarters in a 2 by 2 block: the low bit of k gives the column and the high
    // bit the row, so quarter 3 stands at column 21, row 17.
    for (int k = 0; k < 4; ++k) {
        item.q[k].col = 20 + (k & 1);
        item.q[k].row = 16 + (k >> 1);
    }
    // The quarters were moved by hand, so the grid must be brought into line before Undo works
    // from it.
    layout->RebuildGrid();
    layout->mUndoSteps.push_back(layout->mPendingStep);
    layout->Undo();
    EXPECT_EQ(item.q[0].col, 4);
    EXPECT_EQ(item.q[3].row, 1);
    // This is 51 + 96 + 29 = 176: x has to follow the column back, not just the cell numbers.
    EXPECT_EQ(item.q[0].x, static_cast<float>(51 + 24 * 4 + 29));
    // The grid is indexed by layer, row and column. The place left behind must be empty, and row
    // 1, column 5 is where quarter 3 of the returned tile stands.
    EXPECT_EQ(layout->mGrid[0][16][20], 0);
    EXPECT_EQ(layout->mGrid[0][1][5], 1);
}

TEST(LayoutUndo, EntriesNamingNoTileOrNoPlaceAreSkipped)
{
    LayoutFolder folder;
    auto layout = folder.Load(2, 20, 38, kUndoBoard);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LayoutUndoEntry far{Layout_t::kMaxItems + 10, 3, 0};
    LayoutUndoEntry negative{-4, 3, 1};
    // Converting NaN or 1e30 to int is undefined in C++, so such a place has to be refused before
    // any conversion.
    LayoutUndoEntry nowhere{2, 4, 2, nan, 1e30f, -3.0f};
    // Ordinary numbers this time, but the board has only layers 0 and 1 and none of the three
    // names either, so the tile has to stay where it is.
    LayoutUndoEntry offGrid{14, 4, 2, 37.0f, 23.0f, 10.0f};
    layout->mUndoSteps.push_back({far, negative, nowhere, offGrid});
    const int col2 = layout->Item(2)->q[0].col;
    layout->Undo();
    EXPECT_TRUE(layout->mUndoSteps.empty());
    EXPECT_EQ(layout->Item(2)->q[0].col, col2);
    // This test sets no faces itself, so the 4 is the one in the entry: an entry whose place is
    // refused still gives back its face.
    EXPECT_EQ(layout->Item(2)->q[0].face, 4);
    EXPECT_EQ(layout->Item(14)->q[0].col, 12);
    // The step is used up and handed over with all four entries; the bad ones are skipped while
    // applying, not filtered out.
    EXPECT_EQ(layout->mPendingStep.size(), 4u);

    // Removing or recording a tile that is not in use does nothing.
    layout->mPendingStep.clear();
    // The two indices just outside the range in use, -1 and the item count; neither may leave an
    // undo entry.
    layout->RemoveItem(-1, 0, true);
    layout->RemoveItem(layout->GetItemCount(), 0, true);
    layout->PushUndoEntry(Layout_t::kMaxItems, 0, true);
    layout->PushMoveEntry(LayoutSwapMove{-2});
    EXPECT_TRUE(layout->mPendingStep.empty());

    // A pair without a selection removes nothing.
    layout->mSelected = -1;
    layout->mHovered = 0;
    layout->RemoveSelectedPair();
    // mHovered is still 0, so the selected and the hovered tile are now the same one, and a tile
    // cannot form a pair with itself.
    layout->mSelected = 0;
    layout->RemoveSelectedPair();
    EXPECT_TRUE(layout->Item(0)->q[0].active);
    EXPECT_TRUE(layout->mUndoSteps.empty());
}

// --- The end of a level --------------------------------------------------------------------------

TEST(LayoutCleared, GoalTilesDecideWhenThereAreAny)
{
    LayoutFolder folder;
    // Plain, bonus, special, goal.
    auto withGoal = folder.Load(1, 20, 38, {{0, 0, 0, 1, 0}, {0, 0, 4, 2, 0}, {0, 0, 8, 4, 0}, {0, 0, 12, 7, 0}});
    EXPECT_FALSE(withGoal->IsCleared());
    // Removing the only goal tile is enough.
    withGoal->RemoveItem(3, 0, false);
    EXPECT_TRUE(withGoal->IsCleared()); // plain tile still there
    // The same board with a second plain tile in place of the goal, so now the plain tiles decide.
    auto layout = folder.Load(1, 20, 38, {{0, 0, 0, 1, 0}, {0, 0, 4, 2, 0}, {0, 0, 8, 4, 0}, {0, 0, 12, 1, 0}});
    EXPECT_FALSE(layout->IsCleared());
    // One plain tile is left, which cannot be paired any more but still keeps the level open.
    layout->RemoveItem(0, 0, false);
    EXPECT_FALSE(layout->IsCleared());
    layout->RemoveItem(3, 0, false);
    EXPECT_TRUE(layout->IsCleared()); // only a bonus and a special tile remain
}

} // namespace
} // namespace layouttest
