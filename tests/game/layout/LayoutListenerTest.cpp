// The listener's operations: each does nothing unless the owner overrides it,
// and an owner hears every one of them, with its arguments, through the base.
#include "tests/game/layout/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace layouttest {
namespace {

// Calls the thirty listener operations once in a fixed order and compares what a recording owner
// wrote down with the expected log. CallAll takes its listener by base reference, so the same
// sequence runs first on a plain base object and then on one that overrides it. Real tiles, null
// pointers, a filled list and an empty one are mixed among the arguments, so the log also shows
// how they arrive. The calls here and the expected entries must stay in the same order, because
// the two lists are compared whole.
void CallAll(LayoutListener& l, LayoutItem* a, LayoutItem* b)
{
    LayoutListener::ItemList list = {a, b};
    LayoutListener::ItemList none;
    // The log keeps the number of moves and not their contents, so three default moves are enough
    // to give "SwapMoveStarted 3".
    std::vector<LayoutSwapMove> moves(3);
    l.OnPairRemoved(a);
    l.OnNothingDone();
    l.OnSelectionChanged(nullptr);
    l.OnHoverChanged(b);
    l.OnFacesReassigned(a, b);
    l.OnNoMoreMoves();
    l.OnBlockedTileClicked();
    l.OnChainTilesRemoved();
    l.OnBoardChanged();
    l.OnLevelComplete();
    l.OnSwapBonus(a, b, nullptr);
    l.OnRemoverBonus(&list, b);
    l.OnChangeBonus(&none, a);
    l.OnSwapTilePicked();
    l.OnChangeTilePicked();
    l.OnShuffleMidpoint();
    l.OnSwapApplied();
    l.OnChangeApplied();
    l.OnRemoverFinished();
    l.OnShuffleFinished();
    l.OnBonusActivated(4, a);
    l.OnBonusModeEnded(1, b);
    l.OnDrawLayer(3, nullptr);
    l.OnDrawItemOverlay(nullptr, a);
    l.OnCombo(2, b);
    l.OnComboMode(a);
    l.OnCollectionsRemoved(&list, nullptr);
    l.OnCollectionsChanged(&list);
    l.OnLayerCleared(&list, &none);
    l.OnSwapMoveStarted(&moves);
}

TEST(LayoutListener, EveryOperationIsEmptyByDefaultAndHeardWhenOverridden)
{
    auto layout = std::make_unique<Layout_t>();
    LayoutItem* a = layout->Item(4);
    LayoutItem* b = layout->Item(9);
    LayoutListener plain;
    // No expectation follows this pass: it succeeds when the calls return, null arguments
    // included.
    CallAll(plain, a, b);

    RecordingListener recording;
    LayoutListener& base = recording;
    CallAll(base, a, b);
    // Tiles are logged by index and a null tile as -1, so "SwapBonus 4 9 -1" stands for a, b and
    // null.
    EXPECT_EQ(recording.mLog,
              (std::vector<std::string>{"PairRemoved 4", "NothingDone", "SelectionChanged -1", "HoverChanged 9",
                                        "FacesReassigned 4 9", "NoMoreMoves", "BlockedTileClicked",
                                        "ChainTilesRemoved", "BoardChanged", "LevelComplete", "SwapBonus 4 9 -1",
                                        "RemoverBonus [4,9] 9", "ChangeBonus [] 4", "SwapTilePicked",
                                        "ChangeTilePicked", "ShuffleMidpoint", "SwapApplied", "ChangeApplied",
                                        "RemoverFinished", "ShuffleFinished", "BonusActivated 4 4",
                                        "BonusModeEnded 1 9", "DrawLayer 3", "DrawItemOverlay 4", "Combo 2 9",
                                        "ComboMode 4", "CollectionsRemoved [4,9] -1", "CollectionsChanged [4,9]",
                                        "LayerCleared [4,9] []", "SwapMoveStarted 3"}));
}

} // namespace
} // namespace layouttest
