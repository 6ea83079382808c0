// What a tile layout tells its owner: pairs removed, selection and hover
// changes, bonus tiles used, shuffles, combos, collections, and two drawing
// hooks that let the owner draw its own things between the layers. Every
// operation does nothing by default, so an owner overrides only what it needs.
#pragma once

#include <vector>

namespace Korvo {
class Graphics;
}

struct LayoutItem;
struct LayoutSwapMove;

class LayoutListener {
public:
    using ItemList = std::vector<LayoutItem*>;

    virtual ~LayoutListener() = default;

    // A pair went; the tile is the selected one of the pair.
    virtual void OnPairRemoved(LayoutItem*) {}
    // A click that removed and selected nothing.
    virtual void OnNothingDone() {}
    // The new selection, or null.
    virtual void OnSelectionChanged(LayoutItem*) {}
    // The newly hovered tile, or null.
    virtual void OnHoverChanged(LayoutItem*) {}
    // A couple given a new face by the re-pair.
    virtual void OnFacesReassigned(LayoutItem*, LayoutItem*) {}
    // Not fired by the layouts; the owner uses it for itself.
    virtual void OnNoMoreMoves() {}
    // A click on an uncovered tile that is hemmed in on both sides.
    virtual void OnBlockedTileClicked() {}
    // After OnPairRemoved when the pair also took a chain bridge.
    virtual void OnChainTilesRemoved() {}
    // The last step of every pair removal; the pairs are rebuilt by then.
    virtual void OnBoardChanged() {}
    // Not fired by the layouts; the owner uses it for itself.
    virtual void OnLevelComplete() {}
    // Two tiles to exchange, and the swap bonus tile (or null).
    virtual void OnSwapBonus(LayoutItem*, LayoutItem*, LayoutItem*) {}
    // Every tile the remover takes, and the bonus tile.
    virtual void OnRemoverBonus(ItemList*, LayoutItem*) {}
    // Every tile whose face the change bonus changed, and the bonus tile.
    virtual void OnChangeBonus(ItemList*, LayoutItem*) {}
    virtual void OnSwapTilePicked() {}
    virtual void OnChangeTilePicked() {}
    // A shuffle changed the faces; always before OnShuffleFinished.
    virtual void OnShuffleMidpoint() {}
    virtual void OnSwapApplied() {}
    virtual void OnChangeApplied() {}
    virtual void OnRemoverFinished() {}
    // The last shuffle animation ended.
    virtual void OnShuffleFinished() {}
    // A bonus tile was clicked: 1 swap, 2 change, 3 remover, 4 show matches.
    virtual void OnBonusActivated(int, LayoutItem*) {}
    // A bonus mode ended without being used (or undo brought a show-matches
    // tile back: mode 4).
    virtual void OnBonusModeEnded(int, LayoutItem*) {}
    // After the tiles of each layer are drawn.
    virtual void OnDrawLayer(int, Korvo::Graphics*) {}
    // Before each tile is drawn.
    virtual void OnDrawItemOverlay(Korvo::Graphics*, LayoutItem*) {}
    // A quick pair with the combo count at 2 or more; the tile that completed it.
    virtual void OnCombo(int, LayoutItem*) {}
    // The combo count reached 3: combo mode starts.
    virtual void OnComboMode(LayoutItem*) {}
    // Collection layouts: tiles removed by collections; the bonus tile is null.
    virtual void OnCollectionsRemoved(ItemList*, LayoutItem*) {}
    // Collection layouts: the isolated tiles and their partners.
    virtual void OnCollectionsChanged(ItemList*) {}
    // Layer-by-layer layouts: the rest of the layer, and an empty list.
    virtual void OnLayerCleared(ItemList*, ItemList*) {}
    // Collection layouts: a move step started; the list of moves.
    virtual void OnSwapMoveStarted(std::vector<LayoutSwapMove>*) {}
};
