// The board's answers to its layout, its effects, its jewels and its
// clothes bar: scoring, sounds and what is shown.
#include "game/base/Bonuses.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/board/BoardRules.h"
#include "game/board/BoardPlay.h"
#include "game/board/BoardConstants.h"
#include "game/board/BoardEffects.h"
#include "game/board/BoardFrames.h"
#include "game/board/BoardTileEffects.h"
#include "game/board/BoardPlayer.h"
#include "game/layout/Layout.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/catalogs/StageList.h"
#include "game/catalogs/TilesetManager.h"
#include "game/effects/EffectChange3One.h"
#include "game/effects/EffectGo.h"
#include "game/effects/EffectMode.h"
#include "game/effects/EffectSinus.h"
#include "game/effects/FloatingNumbers.h"
#include "game/effects/HintEffect.h"
#include "game/effects/PathAnimObject.h"
#include "game/effects/SceneEffects.h"
#include "game/effects/SimpleEffect2.h"
#include "game/effects/SpriteDescr.h"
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

// The face group of a tile's face in the current tileset; 0 without one.
int FaceGroupOf(const LayoutItem* tile)
{
    const LayoutCell& first = tile->First();
    // A record held by the cell itself wins; the tileset is asked only when the cell has none.
    if (first.faceRecord != nullptr)
        return first.faceRecord->mGroup;
    // Faces count from 1 here while the tileset counts from 0: face 1 reads entry 0, and face 0
    // means no face, so it must not reach GetFace.
    if (gTilesetManager != nullptr && first.face > 0)
        return gTilesetManager->GetFace(first.face - 1).mGroup;
    return 0;
}

// The effect type of the tile's first cell, or -1 without a face record. Unlike FaceGroupOf, it
// does not fall back on the tileset.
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
    flight.LoadFromFile(BoardConstants::kFlightAnimation);
    MemoryImage* image = tile != nullptr && tile->First().picture != nullptr ? tile->First().picture->GetImage()
                                                                              : nullptr;
    if (flight.sprite == nullptr || image == nullptr)
        return;
    // The picture and the cells are overwritten below, so the copy has to be made first; otherwise
    // the change would land in the sprite the animation was loaded with.
    flight.SetSpriteCopy(flight.sprite);
    SpriteDescr& own = *flight.sprite;
    own.image = image;
    const Rect whole(0, 0, image->GetWidth(), image->GetHeight());
    // A cell fits when it has a size and lies wholly inside the picture. In a picture 70 wide, a
    // cell at x 60 with width 20 ends at 80 and fails. One misfit is enough to replace all the
    // cells.
    const bool fits = std::all_of(own.cells.begin(), own.cells.end(), [&whole](const Rect& cell) {
        return cell.mX >= 0 && cell.mY >= 0 && cell.mWidth > 0 && cell.mHeight > 0 &&
               cell.mX + cell.mWidth <= whole.mWidth && cell.mY + cell.mHeight <= whole.mHeight;
    });
    // all_of is true for an empty list, so a sprite without cells needs its own test.
    if (!fits || own.cells.empty()) {
        // The number of cells is kept, so the animation's frames still find theirs, each now the
        // whole picture. A sprite with no cells gets one.
        own.SetRects(std::max(static_cast<int>(own.cells.size()), 1), whole);
        own.activeRect = whole;
    }
}

} // namespace

// ---------------------------------------------------------------- pair scoring

void BoardPlay::OnPairRemoved(LayoutItem* tile)
{
    if (tile == nullptr)
        return;
    Layout_t* layout = mBoard.CurrentLayout();
    const int value = boardrules::PairValue(mBoard.LevelGameType(), tile->First().kind, FaceGroupOf(tile));
    mLastPairValue = value;
    mBoard.PlaySound("RemoveColl");
    // Each tile of the pair is worth the value, so the score gains it twice: with a value of 50
    // the score takes 100, and ShowPairEffects floats a 50 over each of the two tiles.
    board::AddScore(2 * value);
    board::SaveProfile();

    // The two tiles of this pair are the step being recorded now; the
    // history's newest step is still the pair before.
    LayoutItem* first = nullptr;
    LayoutItem* second = nullptr;
    // With fewer than two tiles in the pending step only the reported tile is known; second stays
    // null and ShowPairEffects passes over it.
    if (layout->mPendingStep.size() >= 2) {
        first = layout->Item(layout->mPendingStep[0].index);
        second = layout->Item(layout->mPendingStep[1].index);
    } else {
        first = tile;
    }
    ShowPairEffects(first, second, value);

    // The tip has to come after ShowPairEffects, which closes the tip window. It is shown only in
    // the adventure, in stage index 0 at level position 3, and points at the centre of the game
    // type's label.
    const Korvo::HyperlinkWidget* gameType = mBoard.Frames().GameTypeLabel();
    if (InAdventure() && mBoard.LevelStageIndex() == 0 && mBoard.LevelPosition() == 3 && gameType != nullptr)
        mBoard.ShowTip(14, gameType->mX + gameType->mWidth / 2, gameType->mY + gameType->mHeight / 2, false, true);
}

// Either tile may be null and is then skipped. The value is that of one tile, not of the pair. The
// old hints go first, as they may mark tiles that are now leaving.
void BoardPlay::ShowPairEffects(LayoutItem* first, LayoutItem* second, int value)
{
    if (gGameServices != nullptr)
        gGameServices->CloseTipWindow(false);
    mBoard.Effects().Hints().Clear();
    for (LayoutItem* tile : {first, second}) {
        if (tile == nullptr)
            continue;
        mBoard.Effects().TileFade(tile);
        const Point c = TileCentre(tile);
        mBoard.Effects().Tiles().Add(new EffectMultiply(static_cast<float>(c.mX), static_cast<float>(c.mY), EffectTypeOf(tile)));
    }
    for (LayoutItem* tile : {second, first}) {
        if (tile == nullptr)
            continue;
        const Point c = TileCentre(tile);
        mBoard.Effects().ShowScoreNumber(value, c.mX, c.mY);
    }
}

// The score is counted even without a list: null counts as 0 tiles for CollectionPoints, and only
// the fades and numbers are left out.
void BoardPlay::OnCollectionsRemoved(ItemList* tiles, LayoutItem* bonus)
{
    if (bonus != nullptr)
        mBoard.Effects().TileFade(bonus);
    mLastPairValue = gBonusSimple;
    mBoard.PlaySound("RemoveColl");
    const int n = tiles != nullptr ? static_cast<int>(tiles->size()) : 0;
    board::AddScore(boardrules::CollectionPoints(n));
    board::SaveProfile();
    if (tiles == nullptr)
        return;
    // The number over each tile is a share worked out from the count, apart from the total that
    // was added to the score; the two rules in boardrules have to be kept in step.
    const int share = boardrules::CollectionShare(n);
    for (LayoutItem* tile : *tiles) {
        mBoard.Effects().TileFade(tile);
        const Point c = TileCentre(tile);
        mBoard.Effects().ShowScoreNumber(share, c.mX, c.mY);
    }
}

// Goes the way of the change bonus, with its sound and effect, but with no bonus tile to fade.
void BoardPlay::OnCollectionsChanged(ItemList* tiles) { OnChangeBonus(tiles, nullptr); }

void BoardPlay::OnLayerCleared(ItemList* layerTiles, ItemList* pairTiles)
{
    if (pairTiles != nullptr)
        for (LayoutItem* tile : *pairTiles)
            mBoard.Effects().TileFade(tile);
    // The layer's tiles are given their own fade timing, while the pair that cleared the layer
    // fades with the default one.
    if (layerTiles != nullptr)
        for (LayoutItem* tile : *layerTiles)
            mBoard.Effects().TileFade(tile, 5, 10);
    mBoard.Effects().Hints().Clear();
}

// ------------------------------------------------------------ selection, moves

void BoardPlay::OnSelectionChanged(LayoutItem* tile)
{
    if (tile != nullptr) {
        mBoard.PlaySound("SelectColl");
        // While the matches are being shown, as bonus action 4 starts it, every new selection
        // replaces the glows: the old ones are cleared before the matches of the new tile are lit.
        if (mBoard.Effects().ShowingMatches()) {
            mBoard.Effects().Hints().Clear();
            std::vector<LayoutItem*> matches;
            mBoard.CurrentLayout()->GetMatchesForSelected(matches);
            for (LayoutItem* match : matches)
                mBoard.Effects().Glow(match);
        }
    }
    // Runs for a dropped selection (null) too, so the next hint starts afresh in both cases.
    mBoard.Effects().SetHintShowedPartner(false);
}

void BoardPlay::OnNoMoreMoves()
{
    // The layouts never send it: the board tells itself at a dead end no
    // shuffle can mend (ShowDeadEnd). The message's end brings the lost
    // level.
    board::ClearInProgressAndSave();
    mBoard.ShowFlyMessage("NoMoreMoves", BoardConstants::kNoMovesMessage);
}

void BoardPlay::OnBlockedTileClicked() { mBoard.PlaySound("invalid"); }

void BoardPlay::OnShuffleFinished()
{
    // The debug output names the first free pair of the new deal too.
    mBoard.TellFirstPair();
    // A new deal is checked just like the board after a move, since it too may call for the end of
    // play.
    mBoard.CheckEndOfPlay();
}

void BoardPlay::OnSwapApplied()
{
    RestorePointer();
    mBoard.UpdateButtonStates();
    mBoard.Effects().Hints().Clear();
}

// A finished change needs the same tidying as a swap: the pointer, the buttons and the hints.
void BoardPlay::OnChangeApplied() { OnSwapApplied(); }

void BoardPlay::OnRemoverFinished()
{
    board::SaveProfile();
    mBoard.Effects().Hints().Clear();
}

void BoardPlay::OnComboMode(LayoutItem*)
{
    // The combo's banner only shows: nothing waits for its end.
    mBoard.Effects().Overlay().Add(new EffectGo(GetImageById(IMAGE_TIME_BONUS), mBoard.BoardWidth() / 2.0f, mBoard.BoardHeight() / 2.0f, 100, nullptr, 100));
    board::AddTotalScore(100);
}

// ---------------------------------------------------------------- bonus tiles

void BoardPlay::OnBonusActivated(int action, LayoutItem* bonus)
{
    // Actions 1 to 3 are modes the player carries on the pointer, so they leave the switch and
    // reach FollowBonus. Action 4 has no cursor: it starts showing matches, spends its tile at
    // once and returns. Other actions do nothing.
    switch (action) {
    case 1:
        mBoard.PlaySound("swap");
        break;
    case 2:
        mBoard.PlaySound("change");
        break;
    case 3:
        mBoard.PlaySound("swap");
        break;
    case 4:
        mBoard.Effects().ShowMatchesFor(BoardConstants::kShowMatchesTicks);
        mBoard.Effects().TileFade(bonus);
        return;
    default:
        return;
    }
    mBoard.Effects().FollowBonus(bonus);
}

// The counterpart of OnBonusActivated: modes 1 to 3 give up their cursor, and mode 4 stops showing
// matches by setting the time to 0 and clears the glows still standing.
void BoardPlay::OnBonusModeEnded(int mode, LayoutItem*)
{
    if (mode >= 1 && mode <= 3) {
        mBoard.Effects().DropModeCursor();
    } else if (mode == 4) {
        mBoard.Effects().ShowMatchesFor(0);
        mBoard.Effects().Hints().Clear();
    }
}

void BoardPlay::OnDrawLayer(int layer, Graphics* g)
{
    mBoard.Effects().DrawModeCursor(g, layer, static_cast<int>(mBoard.CurrentLayout()->mFadeAlpha));
}

void BoardPlay::OnSwapBonus(LayoutItem* a, LayoutItem* b, LayoutItem* bonus)
{
    mBoard.Effects().DropModeCursor();
    if (bonus != nullptr)
        mBoard.Effects().TileFade(bonus);
    if (a != nullptr && b != nullptr) {
        const Point pa = TileCentre(a);
        const Point pb = TileCentre(b);
        // Each tile's own picture flies to the other's place, where the
        // layout hides both until the exchange is made.
        auto flight = [](EffectSinus* sinus, const LayoutItem* tile) {
            // The picture goes in before the restart, because GiveTilePicture loads the animation
            // anew.
            if (PathAnimObject* path = sinus->GetFlight()) {
                GiveTilePicture(*path, tile);
                path->Restart();
            }
            return sinus;
        };
        mBoard.Effects().Tiles().Add(flight(new EffectSinus(pa.mX, pa.mY, pb.mX, pb.mY, nullptr), a));
        // Only this second flight is given the listener, so a swap of two flights reports its end
        // once, not twice.
        auto* back = flight(new EffectSinus(pb.mX, pb.mY, pa.mX, pa.mY, &mBoard.EffectEnds()), b);
        // Asked before the effect is handed to the tile effects, while the pointer is still this
        // method's own.
        const bool flies = !back->IsFinished();
        mBoard.Effects().Tiles().Add(back);
        // For the developer's output (and the runs that watch the flights).
        platform::OutputDebugText("Board: swap flight " + std::to_string(pa.mX) + "," + std::to_string(pa.mY) + " " +
                                  std::to_string(pb.mX) + "," + std::to_string(pb.mY) + "\n");
        // Two tiles in one place make no flight: the swap ends at once.
        if (!flies)
            mBoard.EffectEnds().OnSwapDone();
    }
    mBoard.PlaySound("swapbonus");
}


void BoardPlay::OnChangeBonus(ItemList* tiles, LayoutItem* bonus)
{
    mBoard.PlaySound("changebonus");
    mBoard.Effects().DropModeCursor();
    if (bonus != nullptr)
        mBoard.Effects().TileFade(bonus);
    // Only game type 1 listens for the end of this effect; in the others it is just for show.
    if (tiles != nullptr && !tiles->empty())
        mBoard.Effects().Tiles().Add(new EffectBonusChange(*tiles, mBoard.LevelGameType() == 1 ? &mBoard.EffectEnds() : nullptr));
}

void BoardPlay::OnChangeDone()
{
    mBoard.PlaySound("ChangeDone");
    // The change is applied before the check, which would otherwise judge the layout as it was
    // before the change.
    mBoard.CurrentLayout()->ApplyChangeDone();
    mBoard.CheckEndOfPlay();
}


void BoardPlay::OnRemoverBonus(ItemList* tiles, LayoutItem* bonus)
{
    mBoard.Effects().DropModeCursor();
    mBoard.Effects().TileFade(bonus);
    if (tiles != nullptr && !tiles->empty()) {
        // The remover gets the tiles' centres as points, so its path does not depend on the tiles
        // themselves. It sets out from 20 above the bonus tile's centre.
        std::vector<Point> targets;
        for (LayoutItem* tile : *tiles)
            targets.push_back(TileCentre(tile));
        const Point c = TileCentre(bonus);
        auto* remover = new EffectRemover(c.mX, c.mY - 20, targets, &mBoard.EffectEnds());
        remover->mTag = 0;
        mBoard.Effects().Tiles().Add(remover);
    }
    mBoard.PlaySound("remover");
}



void BoardPlay::OnSwapMoveStarted(std::vector<LayoutSwapMove>* moves)
{
    if (moves == nullptr)
        return;
    Layout_t* layout = mBoard.CurrentLayout();
    for (size_t i = 0; i < moves->size(); ++i) {
        const LayoutSwapMove& move = (*moves)[i];
        // A move whose index is not in the layout is skipped, but i still counts it, so the movers
        // that follow keep their right numbers.
        if (move.index < 0 || move.index >= layout->GetItemCount())
            continue;
        // The layout has put the tile on its new place already (and hides
        // it there): its picture flies there from the place it left.
        const Layout_t::Position from = layout->PositionOf(
            static_cast<int>(move.fromLayer), static_cast<int>(move.fromRow), static_cast<int>(move.fromCol));
        const LayoutItem* tile = layout->Item(move.index);
        const Point to = TileCentre(tile);
        // The centre offsets turn the old place's position into a centre, to match the TileCentre
        // the flight ends at.
        const int x1 = from.x + Layout_t::kCentreX;
        const int y1 = from.y + Layout_t::kCentreY;
        const float distance = std::hypot(static_cast<float>(to.mX - x1), static_cast<float>(to.mY - y1));
        // The figure grows with the distance and never falls below 1: 300 pixels give 10, while 15
        // pixels would give 0.5 and are raised to 1. The floor also covers a tile that stays where
        // it is, with distance 0.
        auto* mover = new LineMoveObj(x1, y1, to.mX, to.mY, std::max(distance / 30.0f, 1.0f), &mBoard.EffectEnds());
        GiveTilePicture(*mover, tile);
        mover->Restart();
        // Set after the restart, so that the mover begins at the old place whatever the restart
        // did to its position.
        mover->SetPositionF(static_cast<float>(x1), static_cast<float>(y1));
        // The mover carries its move's index in the list, by which the move can be found again.
        mover->SetValueInt(static_cast<int>(i));
        mBoard.Effects().Overlay().Add(mover);
    }
}



// --------------------------------------------------------- the effect manager




void BoardPlay::OnBoardChanged() { mBoard.TellFirstPair(); }

void BoardPlay::OnLevelComplete() { mBoard.CompleteLevel(); }

// ------------------------------------------------------------ for the parts


