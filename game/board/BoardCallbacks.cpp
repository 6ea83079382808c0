// The board's answers to its layout, its effects, its jewels and its
// clothes bar: scoring, sounds and what is shown.
#include "game/base/Bonuses.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/board/BoardRules.h"
#include "game/board/BoardWidjet.h"
#include "game/board/BoardPlayer.h"
#include "game/layout/Layout.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/catalogs/StageList.h"
#include "game/catalogs/TilesetManager.h"
#include "game/effects/EffectChange3One.h"
#include "game/effects/EffectMode.h"
#include "game/effects/EffectSinus.h"
#include "game/effects/FloatingNumbers.h"
#include "game/effects/HintEffect.h"
#include "game/effects/PathAnimObject.h"
#include "game/effects/SceneEffects.h"
#include "game/effects/SimpleEffect2.h"
#include "game/effects/SpriteDescr.h"
#include "game/profile/ProfileManager.h"
#include "audio/SoundLib.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace Korvo;
using board::InAdventure;
using board::Progress;
using board::RestorePointer;

namespace {

void AddScoreNumber(ObjectsManager& manager, int value, int x, int y)
{
    ScoreEffectInfo info;
    info.value = value;
    info.x = static_cast<float>(x);
    info.y = static_cast<float>(y);
    manager.Add(new ScoreEffect2(info));
}

// The face group of a tile's face in the current tileset; 0 without one.
int FaceGroupOf(const LayoutItem* tile)
{
    const LayoutCell& first = tile->First();
    // The tile's own record wins. Otherwise the face number, which counts from 1, is looked up in
    // the manager's list, which counts from 0: face 5 reads entry 4, and face 0 means no face.
    if (first.faceRecord != nullptr)
        return first.faceRecord->mGroup;
    if (gTilesetManager != nullptr && first.face > 0)
        return gTilesetManager->GetFace(first.face - 1).mGroup;
    return 0;
}

int EffectTypeOf(const LayoutItem* tile)
{
    const LayoutCell& first = tile->First();
    return first.faceRecord != nullptr ? first.faceRecord->mEffectType : -1;
}

// A flying tile: the flight animation (kept read since the level started)
// on a private copy of its sprite that shows the tile's own picture. A cell
// of the animation that the tile's picture cannot hold becomes the whole
// picture; a tile without a picture flies as the animation's own.
void GiveTilePicture(AnimObject2& flight, const LayoutItem* tile)
{
    flight.LoadFromFile(BoardWidjet_t::kFlightAnimation);
    MemoryImage* image = tile != nullptr && tile->First().picture != nullptr ? tile->First().picture->GetImage()
                                                                              : nullptr;
    if (flight.sprite == nullptr || image == nullptr)
        return;
    // The copy comes before the changes to image and cells, since the sprite loaded from the file
    // may be shared and another flight would otherwise take on this tile's picture.
    flight.SetSpriteCopy(flight.sprite);
    SpriteDescr& own = *flight.sprite;
    own.image = image;
    const Rect whole(0, 0, image->GetWidth(), image->GetHeight());
    // With a 60 by 80 picture, a cell at x 40 and 30 wide ends at 70 and fails, and one failing
    // cell turns them all into the whole picture.
    const bool fits = std::all_of(own.cells.begin(), own.cells.end(), [&whole](const Rect& cell) {
        return cell.mX >= 0 && cell.mY >= 0 && cell.mWidth > 0 && cell.mHeight > 0 &&
               cell.mX + cell.mWidth <= whole.mWidth && cell.mY + cell.mHeight <= whole.mHeight;
    });
    if (!fits || own.cells.empty()) {
        // The number of cells stays the same, so a frame number of the animation still finds its
        // cell; an empty list gets one.
        own.SetRects(std::max(static_cast<int>(own.cells.size()), 1), whole);
        own.activeRect = whole;
    }
}

} // namespace

// ---------------------------------------------------------------- pair scoring

void BoardWidjet_t::OnPairRemoved(LayoutItem* tile)
{
    if (tile == nullptr)
        return;
    Layout_t* layout = CurrentLayout();
    const int value = boardrules::PairValue(mGameType, tile->First().kind, FaceGroupOf(tile));
    mLastPairValue = value;
    PlaySound("RemoveColl");
    // The value is per tile and the profile gets it twice: a value of 10 adds 20, and
    // ShowPairEffects shows a 10 over each of the two tiles.
    ProfileManager::Instance().AddScore(2 * value);
    SaveProfile();

    // The two tiles of this pair are the step being recorded now; the
    // history's newest step is still the pair before.
    LayoutItem* first = nullptr;
    LayoutItem* second = nullptr;
    // A pending step with fewer than two entries leaves second null, and ShowPairEffects then
    // draws for the given tile alone.
    if (layout->mPendingStep.size() >= 2) {
        first = layout->Item(layout->mPendingStep[0].index);
        second = layout->Item(layout->mPendingStep[1].index);
    } else {
        first = tile;
    }
    ShowPairEffects(first, second, value);

    if (InAdventure() && mStageIndex == 0 && mLevelPosition == 3 && mGameTypeLbl != nullptr)
        ShowTip(14, mGameTypeLbl->mX + mGameTypeLbl->mWidth / 2, mGameTypeLbl->mY + mGameTypeLbl->mHeight / 2, false,
                true);
}

void BoardWidjet_t::ShowPairEffects(LayoutItem* first, LayoutItem* second, int value)
{
    if (gGameServices != nullptr)
        gGameServices->CloseTipWindow(false);
    mHintEffects.Clear();
    for (LayoutItem* tile : {first, second}) {
        if (tile == nullptr)
            continue;
        TileFade(tile);
        const Point c = TileCentre(tile);
        mTileEffects.Add(new EffectMultiply(static_cast<float>(c.mX), static_cast<float>(c.mY), EffectTypeOf(tile)));
    }
    for (LayoutItem* tile : {second, first}) {
        if (tile == nullptr)
            continue;
        const Point c = TileCentre(tile);
        AddScoreNumber(mOverlayEffects, value, c.mX, c.mY);
    }
}

void BoardWidjet_t::OnCollectionsRemoved(ItemList* tiles, LayoutItem* bonus)
{
    if (bonus != nullptr)
        TileFade(bonus);
    mLastPairValue = gBonusSimple;
    PlaySound("RemoveColl");
    // A null list counts as no tiles: points for zero tiles are still asked for and the profile
    // saved before the early return. The points added come from CollectionPoints for the whole
    // group, while each tile shows the share that CollectionShare gives.
    const int n = tiles != nullptr ? static_cast<int>(tiles->size()) : 0;
    ProfileManager::Instance().AddScore(boardrules::CollectionPoints(n));
    SaveProfile();
    if (tiles == nullptr)
        return;
    const int share = boardrules::CollectionShare(n);
    for (LayoutItem* tile : *tiles) {
        TileFade(tile);
        const Point c = TileCentre(tile);
        AddScoreNumber(mOverlayEffects, share, c.mX, c.mY);
    }
}

void BoardWidjet_t::OnCollectionsChanged(ItemList* tiles) { OnChangeBonus(tiles, nullptr); }

void BoardWidjet_t::OnLayerCleared(ItemList* layerTiles, ItemList* pairTiles)
{
    if (pairTiles != nullptr)
        for (LayoutItem* tile : *pairTiles)
            TileFade(tile);
    if (layerTiles != nullptr)
        for (LayoutItem* tile : *layerTiles)
            TileFade(tile, 5, 10);
    mHintEffects.Clear();
}

// ------------------------------------------------------------ selection, moves

void BoardWidjet_t::OnSelectionChanged(LayoutItem* tile)
{
    // While the show-matches countdown runs, each newly selected tile replaces the marks of the
    // one before. A null tile leaves the marks as they are, but mHintOnce is cleared either way.
    if (tile != nullptr) {
        PlaySound("SelectColl");
        if (mShowMatchesTicks > 0) {
            mHintEffects.Clear();
            std::vector<LayoutItem*> matches;
            CurrentLayout()->GetMatchesForSelected(matches);
            for (LayoutItem* match : matches) {
                const Point c = TileCentre(match);
                mHintEffects.Add(new HintEffect(c.mX + 5.0f, c.mY - 5.0f));
            }
        }
    }
    mHintOnce = false;
}

void BoardWidjet_t::OnNoMoreMoves()
{
    // The layouts never send it: the board tells itself at a dead end no
    // shuffle can mend (ShowDeadEnd). The message's end brings the lost
    // level.
    ProfileManager::Instance().ClearInProgressAndSave();
    ShowFlyMessage("NoMoreMoves", kNoMovesMessage);
}

void BoardWidjet_t::OnBlockedTileClicked() { PlaySound("invalid"); }

void BoardWidjet_t::OnShuffleFinished()
{
    // The debug output names the first free pair of the new deal too.
    TellFirstPair();
    CheckEndOfPlay();
}

void BoardWidjet_t::OnSwapApplied()
{
    RestorePointer();
    UpdateButtonStates();
    // The marks were placed at fixed points when made, so after tiles change places they would
    // point at the wrong ones.
    mHintEffects.Clear();
}

void BoardWidjet_t::OnChangeApplied() { OnSwapApplied(); }

void BoardWidjet_t::OnRemoverFinished()
{
    SaveProfile();
    mHintEffects.Clear();
}

void BoardWidjet_t::OnComboMode(LayoutItem*)
{
    mOverlayEffects.Add(new EffectGo(GetImageById(IMAGE_TIME_BONUS), mWidth / 2.0f, mHeight / 2.0f, 100, this, 100));
    // These 100 points go through AddTotalScore, not through AddScore as those for pairs,
    // collections and jewels do.
    ProfileManager::Instance().AddTotalScore(100);
}

// ---------------------------------------------------------------- bonus tiles

void BoardWidjet_t::OnBonusActivated(int action, LayoutItem* bonus)
{
    // Actions 1 to 3 leave the switch and get a mode cursor at the bonus tile. Action 4 has no
    // cursor: it starts the show-matches countdown, fades its tile and returns. An unknown action
    // returns too, leaving a cursor already up in place.
    switch (action) {
    case 1:
        PlaySound("swap");
        break;
    case 2:
        PlaySound("change");
        break;
    case 3:
        PlaySound("swap");
        break;
    case 4:
        mShowMatchesTicks = kShowMatchesTicks;
        TileFade(bonus);
        return;
    default:
        return;
    }
    mModeCursor.reset();
    if (bonus != nullptr) {
        const Point c = TileCentre(bonus);
        mModeCursor = std::make_unique<EffectMode>(static_cast<float>(c.mX), static_cast<float>(c.mY),
                                                   bonus->First().layer);
    }
}

void BoardWidjet_t::OnBonusModeEnded(int mode, LayoutItem*)
{
    // The counterpart of OnBonusActivated: modes 1 to 3 own the cursor, mode 4 the show-matches
    // countdown and its marks, so ending one kind leaves the other's state alone.
    if (mode >= 1 && mode <= 3) {
        mModeCursor.reset();
    } else if (mode == 4) {
        mShowMatchesTicks = 0;
        mHintEffects.Clear();
    }
}

void BoardWidjet_t::OnDrawLayer(int layer, Graphics* g)
{
    // The cursor took its layer from the bonus tile, so a call for a different layer draws
    // nothing. The layout's fade alpha makes the cursor fade together with the layout.
    if (mModeCursor != nullptr && mModeCursor->GetLayer() == layer) {
        mModeCursor->DrawWithAlpha(g, static_cast<int>(CurrentLayout()->mFadeAlpha));
    }
}

void BoardWidjet_t::OnSwapBonus(LayoutItem* a, LayoutItem* b, LayoutItem* bonus)
{
    mModeCursor.reset();
    if (bonus != nullptr)
        TileFade(bonus);
    if (a != nullptr && b != nullptr) {
        const Point pa = TileCentre(a);
        const Point pb = TileCentre(b);
        // Each tile's own picture flies to the other's place, where the
        // layout hides both until the exchange is made.
        auto flight = [](EffectSinus* sinus, const LayoutItem* tile) {
            if (PathAnimObject* path = sinus->GetFlight()) {
                GiveTilePicture(*path, tile);
                path->Restart();
            }
            return sinus;
        };
        // The first flight gets no listener and the second gets this board, so the end of one
        // flight reports for both.
        mTileEffects.Add(flight(new EffectSinus(pa.mX, pa.mY, pb.mX, pb.mY, nullptr), a));
        auto* back = flight(new EffectSinus(pb.mX, pb.mY, pa.mX, pa.mY, this), b);
        // Asked before the effect manager receives the object, so the answer does not depend on
        // what the manager does with it.
        const bool flies = !back->IsFinished();
        mTileEffects.Add(back);
        // For the developer's output (and the runs that watch the flights).
        platform::OutputDebugText("Board: swap flight " + std::to_string(pa.mX) + "," + std::to_string(pa.mY) + " " +
                                  std::to_string(pb.mX) + "," + std::to_string(pb.mY) + "\n");
        // Two tiles in one place make no flight: the swap ends at once.
        if (!flies)
            OnSwapDone();
    }
    PlaySound("swapbonus");
}

void BoardWidjet_t::OnSwapDone()
{
    PlaySound("SwapDone");
    CurrentLayout()->ApplySwap();
}

void BoardWidjet_t::OnChangeBonus(ItemList* tiles, LayoutItem* bonus)
{
    PlaySound("changebonus");
    mModeCursor.reset();
    if (bonus != nullptr)
        TileFade(bonus);
    // Only game type 1 hands the effect this board as listener; in the other types its end is not
    // reported here.
    if (tiles != nullptr && !tiles->empty())
        mTileEffects.Add(new EffectBonusChange(*tiles, mGameType == 1 ? this : nullptr));
}

void BoardWidjet_t::OnChangeDone()
{
    PlaySound("ChangeDone");
    CurrentLayout()->ApplyChangeDone();
    CheckEndOfPlay();
}

void BoardWidjet_t::OnBonusChangeDone() { OnChangeDone(); }

void BoardWidjet_t::OnRemoverBonus(ItemList* tiles, LayoutItem* bonus)
{
    mModeCursor.reset();
    TileFade(bonus);
    if (tiles != nullptr && !tiles->empty()) {
        // The order of the targets matters: OnRemoverReached takes the number of a target as an
        // index into the layout's mRemoverTargets.
        std::vector<Point> targets;
        for (LayoutItem* tile : *tiles)
            targets.push_back(TileCentre(tile));
        const Point c = TileCentre(bonus);
        auto* remover = new EffectRemover(c.mX, c.mY - 20, targets, this);
        // Tag 0 marks a tile remover and tag 1 a jewel's flight to the clothes bar;
        // OnRemoverReached and OnRemoverDone tell them apart by it, as both use EffectRemover.
        remover->mTag = 0;
        mTileEffects.Add(remover);
    }
    PlaySound("remover");
}

void BoardWidjet_t::OnRemoverReached(EffectRemover* effect, int target)
{
    if (effect == nullptr)
        return;
    if (effect->mTag == 1) {
        // The clothes jewel has reached the bar.
        const float value = effect->GetValueFloat();
        // The step is a twentieth of the new value, so 0.5 gives 0.025; the lower bound of 0.1
        // keeps the step at 0.005 or more when the value is small or zero.
        mClothesBar.step = std::max(value, 0.1f) * 0.05f;
        mClothesBar.SetValue(value, false);
        return;
    }
    Layout_t* layout = CurrentLayout();
    if (target < 0 || target >= static_cast<int>(layout->mRemoverTargets.size()))
        return;
    const int index = layout->mRemoverTargets[static_cast<size_t>(target)];
    // A tile that is already inactive is ignored, so a target reached again is neither removed nor
    // animated twice.
    if (index < 0 || index >= layout->GetItemCount() || !layout->Item(index)->IsActive())
        return;
    layout->RemoveItem(index, 0, true);
    // The item is still found under its index after RemoveItem, and the fade and the burst rely on
    // it for their place.
    LayoutItem* tile = layout->Item(index);
    TileFade(tile);
    const Point c = TileCentre(tile);
    mTileEffects.Add(new EffectChange3One(static_cast<float>(c.mX), static_cast<float>(c.mY), nullptr, true));
}

void BoardWidjet_t::OnRemoverDone(EffectRemover* effect)
{
    if (effect != nullptr && effect->mTag == 0)
        CurrentLayout()->FinishRemover();
}

void BoardWidjet_t::OnSwapMoveStarted(std::vector<LayoutSwapMove>* moves)
{
    if (moves == nullptr)
        return;
    Layout_t* layout = CurrentLayout();
    for (size_t i = 0; i < moves->size(); ++i) {
        const LayoutSwapMove& move = (*moves)[i];
        if (move.index < 0 || move.index >= layout->GetItemCount())
            continue;
        // The layout has put the tile on its new place already (and hides
        // it there): its picture flies there from the place it left.
        const Layout_t::Position from = layout->PositionOf(
            static_cast<int>(move.fromLayer), static_cast<int>(move.fromRow), static_cast<int>(move.fromCol));
        const LayoutItem* tile = layout->Item(move.index);
        const Point to = TileCentre(tile);
        // The two constants move the position to the tile's centre, to match the centre that
        // TileCentre gives for the far end.
        const int x1 = from.x + Layout_t::kCentreX;
        const int y1 = from.y + Layout_t::kCentreY;
        const float distance = std::hypot(static_cast<float>(to.mX - x1), static_cast<float>(to.mY - y1));
        // The fifth number grows with the distance: 300 across and 400 down make 500, and 500 / 30
        // is about 16.7. Moves shorter than 30 are held at 1, so it never reaches zero.
        auto* mover = new LineMoveObj(x1, y1, to.mX, to.mY, std::max(distance / 30.0f, 1.0f), this);
        GiveTilePicture(*mover, tile);
        mover->Restart();
        mover->SetPositionF(static_cast<float>(x1), static_cast<float>(y1));
        // The mover carries the position in the list of moves, not the tile's index; OnArrived
        // hands it to OnItemEffectDone. A skipped entry leaves the numbers of the later ones
        // unchanged.
        mover->SetValueInt(static_cast<int>(i));
        mOverlayEffects.Add(mover);
    }
}

void BoardWidjet_t::OnRazlet(int kind, int x, int y)
{
    // Valued as a plain tile of the usual game whose face group is the kind.
    const int value = boardrules::PairValue(0, 0, kind);
    ProfileManager::Instance().AddScore(value);
    AddScoreNumber(mOverlayEffects, value, x, y);
}

void BoardWidjet_t::OnArrived(LineMoveObj* mover)
{
    if (mover != nullptr)
        CurrentLayout()->OnItemEffectDone(mover->GetValueInt());
}

// --------------------------------------------------------- the effect manager

void BoardWidjet_t::OnObjectFinished(DrawObject*)
{
    // Objects may finish close together; while the last sound still plays, no second one starts.
    // Zero means there is no earlier sound to wait for.
    if (mCollAppearSound != 0 && Sound::IsSoundPlaying(mCollAppearSound))
        return;
    mCollAppearSound = PlaySound(BoardAppearEffect2::kSound);
}

void BoardWidjet_t::OnAllFinished() { CheckEndOfPlay(); }

void BoardWidjet_t::OnAllShown()
{
    // The appear effect is deleted by the state step once its update that
    // called here has returned.
    if (mAppearEffect != nullptr)
        mAppearEffect->DetachListener();
    ProfileManager::Instance().MarkGameInProgress();
    mState = kPlay;
    mStateTicks = 0;
    CurrentLayout()->ResetSelection();
    CheckEndOfPlay();
    ShowBoardButtons(true);
    // A step of 5.1 takes alpha from 0 to 255 in 50 steps; the game-type picture below uses the
    // same figures and so fades in alongside the labels.
    if (mLevelNameLbl != nullptr)
        mLevelNameLbl->SetAlphaFade(0, 255, 5.1f);
    if (mGameTypeLbl != nullptr)
        mGameTypeLbl->SetAlphaFade(0, 255, 5.1f);
    mGameTypePicture.alpha = 0.0f;
    mGameTypePicture.target = 255.0f;
    mGameTypePicture.step = 5.1f;
    OfferHelpPage();
    SaveProfile();
    TellFirstPair();
}

void BoardWidjet_t::OnBoardChanged() { TellFirstPair(); }

// ---------------------------------------------------------------------- jewels

void BoardWidjet_t::OnJewelFound(JewelOnBoard* jewel)
{
    if (jewel == nullptr)
        return;
    if (gGameServices != nullptr && gGameServices->GetOpenTipId() == 19)
        gGameServices->CloseTipWindow(false);
    const int kind = JewelKind(*jewel);
    ++mJewelsFound;
    ProgressRecord& progress = Progress();
    const Point centre = JewelCentre(*jewel);
    const int x = centre.mX;
    const int y = centre.mY;
    if (kind == 0) {
        const int points = mStage != nullptr ? mStage->mScoresForJewel : 100;
        mJewelScore += points;
        // A found jewel counts, so a resumed level does not place it again.
        ++progress.bonusJewelsFound;
        AddScoreNumber(mOverlayEffects, points, x, y);
        ProfileManager::Instance().AddScore(points);
        SaveProfile();
        PlaySound("jewelfoundscore");
        return;
    }
    ++progress.clothesValue;
    ++progress.clothesJewelsFound;
    // Worked out before the purchase below: at a cost of 5 the fifth jewel gives 5 / 5 = 1.0, so
    // the bar is sent to full even though the purchase then takes the count back to 0. Without a
    // positive cost the value is 0, which avoids a division by zero.
    const float value = mNextClothesCost > 0 ? static_cast<float>(progress.clothesValue) / mNextClothesCost : 0.0f;
    auto* flight = new EffectRemover(x, y, {Point(static_cast<int>(mClothesBar.x), static_cast<int>(mClothesBar.y))}, this);
    flight->mTag = 1;
    // The flight carries the value to OnRemoverReached, which sets the bar on arrival, while the
    // progress record changes at once.
    flight->SetValueFloat(value);
    mClothesEffects.Add(flight);
    // A piece is bought when the count equals its cost exactly, and the break allows one piece per
    // jewel, even if two unowned pieces cost the same.
    for (const ClothesItem* item : mClothesItems) {
        const bool owned = std::find(progress.ownedClothes.begin(), progress.ownedClothes.end(), item->mId) !=
                           progress.ownedClothes.end();
        if (owned || item->mCost != progress.clothesValue)
            continue;
        progress.ownedClothes.push_back(item->mId);
        progress.clothesValue -= item->mCost;
        progress.clothesJewelsFound = 0;
        // The next jewels count toward the next piece, at its own price.
        mNextClothesCost = NextClothesCost();
        break;
    }
    // The jewel counts at once, bought a piece or not: nothing found is lost.
    SaveProfile();
    PlaySound("jewelfound");
}

void BoardWidjet_t::OnJewelsDone()
{
    // The tip is not shown here: a flag is set, and that only at stage index 0 while tip 19 is
    // unseen.
    if (mStageIndex == 0 && !ProfileManager::Instance().IsTipSeen(19))
        mJewelTipArmed = true;
}

// ------------------------------------------------------------------ clothes bar

void BoardWidjet_t::OnStuffValueReached(StuffValueBar* bar)
{
    if (bar == nullptr)
        return;
    if (InAdventure())
        ShowTip(20, static_cast<int>(bar->x), static_cast<int>(bar->y) + 40, false, true);
    // A full bar is told to run back to empty in small steps, and mKeepLevel is set before the
    // screen is switched. The return skips the burst, which a partly filled bar gets instead.
    // Testing the maximum keeps a bar at 0 of 0 from counting as full.
    if (bar->value >= bar->maximum && bar->maximum > 0) {
        bar->step = 0.01f;
        bar->SetValue(0.0f, false);
        mKeepLevel = true;
        gamesound::FadeOutMusic();
        PlaySound("clothesready");
        if (gGameServices != nullptr)
            gGameServices->SwitchScreen(kToClothes);
        return;
    }
    if (bar->value > 0)
        mOverlayEffects.Add(new EffectParticle(bar->x, bar->y, kClothesBarBurstFile));
}
