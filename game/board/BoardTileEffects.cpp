/*
 * Turns the ends of tile effects into sounds, score and layout changes, all reached through the
 * board host. The layout is looked up anew in each callback that needs it, so it is the one
 * current when the effect ends. Only the appear sound's handle is kept between calls.
 */
#include "game/board/BoardTileEffects.h"

#include "audio/SoundLib.h"
#include "game/board/BoardEffects.h"
#include "game/board/BoardPlayer.h"
#include "game/board/BoardRules.h"
#include "game/effects/EffectChange3One.h"
#include "game/layout/BoardAppearEffect2.h"
#include "game/layout/Layout.h"

using namespace Korvo;

void BoardTileEffects::OnObjectFinished(DrawObject*)
{
    // A zero handle, which the board returns when a sound sink takes the sound, never holds back
    // the next one.
    if (mCollAppearSound != 0 && Sound::IsSoundPlaying(mCollAppearSound))
        return;
    mCollAppearSound = mBoard.PlaySound(BoardAppearEffect2::kSound);
}

void BoardTileEffects::OnAllFinished() { mBoard.CheckEndOfPlay(); }

void BoardTileEffects::OnSwapDone()
{
    mBoard.PlaySound("SwapDone");
    mBoard.CurrentLayout()->ApplySwap();
}

void BoardTileEffects::OnBonusChangeDone() { mBoard.FinishBonusChange(); }

void BoardTileEffects::OnRemoverReached(EffectRemover* effect, int target)
{
    if (effect == nullptr)
        return;
    Layout_t* layout = mBoard.CurrentLayout();
    if (target < 0 || target >= static_cast<int>(layout->mRemoverTargets.size()))
        return;
    // The target is a position in the remover's list, which in turn holds the tile's index in the
    // layout.
    const int index = layout->mRemoverTargets[static_cast<size_t>(target)];
    // A tile already gone is skipped, so it is not removed or faded twice.
    if (index < 0 || index >= layout->GetItemCount() || !layout->Item(index)->IsActive())
        return;
    layout->RemoveItem(index, 0, true);
    LayoutItem* tile = layout->Item(index);
    mBoard.Effects().TileFade(tile);
    const Point c = TileCentre(tile);
    mBoard.Effects().Tiles().Add(new EffectChange3One(static_cast<float>(c.mX), static_cast<float>(c.mY), nullptr, true));
}

void BoardTileEffects::OnRemoverDone(EffectRemover* effect)
{
    // An effect with a nonzero tag ends without finishing the bonus.
    if (effect != nullptr && effect->mTag == 0)
        mBoard.CurrentLayout()->FinishRemover();
}

void BoardTileEffects::OnArrived(LineMoveObj* mover)
{
    if (mover != nullptr)
        mBoard.CurrentLayout()->OnItemEffectDone(mover->GetValueInt());
}

void BoardTileEffects::OnRazlet(int kind, int x, int y)
{
    // Valued as a plain tile of the usual game whose face group is the kind.
    const int value = boardrules::PairValue(0, 0, kind);
    // Kind 1, for example, adds the flower value, and kind 3 the gold one.
    board::AddScore(value);
    mBoard.Effects().ShowScoreNumber(value, x, y);
}
