// The board's answers to its tile layout: everything the layout does comes
// back here (LayoutListener), where the board scores it from the "Bonuses"
// values, saves the player's progress, sounds it and shows it with the
// effects of the tiles: pairs and collections removed, the selection and
// its matches, shuffles, the bonus tiles and their modes, combos, cleared
// layers, the flights of swapped and moving tiles, and the end of play.
#pragma once

#include "game/board/BoardPlayHost.h"
#include "game/layout/LayoutListener.h"

#include <vector>

class BoardPlay : public LayoutListener {
public:
    explicit BoardPlay(BoardPlayHost& board) : mBoard(board) {}

    // The value of the last scored pair.
    int LastPairValue() const { return mLastPairValue; }
    // A bonus change has been made on the board.
    void OnChangeDone();

    // --- LayoutListener --------------------------------------------------------------
    void OnPairRemoved(LayoutItem* tile) override;
    void OnSelectionChanged(LayoutItem* tile) override;
    // The layouts never send it: the board tells itself at a dead end no
    // shuffle can mend. The message's end brings the lost level.
    void OnNoMoreMoves() override;
    void OnBlockedTileClicked() override;
    void OnBoardChanged() override;
    void OnLevelComplete() override;
    void OnSwapBonus(LayoutItem* a, LayoutItem* b, LayoutItem* bonus) override;
    void OnRemoverBonus(ItemList* tiles, LayoutItem* bonus) override;
    void OnChangeBonus(ItemList* tiles, LayoutItem* bonus) override;
    void OnSwapApplied() override;
    void OnChangeApplied() override;
    void OnRemoverFinished() override;
    void OnShuffleFinished() override;
    void OnBonusActivated(int action, LayoutItem* bonus) override;
    void OnBonusModeEnded(int mode, LayoutItem* tile) override;
    void OnDrawLayer(int layer, Korvo::Graphics* g) override;
    void OnComboMode(LayoutItem* tile) override;
    void OnCollectionsRemoved(ItemList* tiles, LayoutItem* bonus) override;
    void OnCollectionsChanged(ItemList* tiles) override;
    void OnLayerCleared(ItemList* layerTiles, ItemList* pairTiles) override;
    void OnSwapMoveStarted(std::vector<LayoutSwapMove>* moves) override;

private:
    void ShowPairEffects(LayoutItem* first, LayoutItem* second, int value);

    BoardPlayHost& mBoard;
    int mLastPairValue = 0;
};
