// Where the board hears the ends of its tile effects: the tile effects
// manager emptying (the end-of-play check) and each effect ending (the
// appear sound, once at a time), a swap's flight landing, a bonus change
// done, a remover's lightning reaching its tiles and ending, a moving tile
// arriving, and a scattered tile's points.
#pragma once

#include "game/board/BoardTileEffectsHost.h"
#include "game/effects/EffectRazlet3Listener.h"
#include "game/effects/EffectRemover.h"
#include "game/effects/LineMoveObj.h"
#include "game/effects/ObjectsManager.h"
#include "game/effects/SwapListener.h"
#include "game/layout/EffectBonusChange.h"

#include <cstdint>

class BoardTileEffects : public ObjectsManagerListener,
                         public SwapListener,
                         public BonusChangeListener,
                         public EffectRemoverListener,
                         public LineMoveObjListener,
                         public EffectRazlet3Listener {
public:
    explicit BoardTileEffects(BoardTileEffectsHost& board) : mBoard(board) {}

    // --- ObjectsManagerListener (the tile effects) ----------------------------------------
    // A tile effect has ended: the appear sound, unless it still plays from
    // an earlier end.
    void OnObjectFinished(DrawObject* object) override;
    // The last one has ended: the end-of-play check.
    void OnAllFinished() override;
    // --- The flights and bonus effects ----------------------------------------------------
    // The swapped tiles have landed: the layout exchanges them.
    void OnSwapDone() override;
    void OnBonusChangeDone() override;
    // The remover's lightning takes each tile it reaches; its end ends the
    // remover bonus.
    void OnRemoverDone(EffectRemover* effect) override;
    void OnRemoverReached(EffectRemover* effect, int target) override;
    void OnArrived(LineMoveObj* mover) override;
    // A scattered tile's points: valued by its kind as a pair's first tile
    // is, added to the level's score and shown where it landed.
    void OnRazlet(int kind, int x, int y) override;

private:
    BoardTileEffectsHost& mBoard;
    // The appear sound of the last tile effect that ended.
    uint32_t mCollAppearSound = 0;
};
