#include "game/board/BoardJewels.h"

#include "core/CRandom.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/board/BoardEffects.h"
#include "game/board/BoardPlayer.h"
#include "game/catalogs/BacksTable.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/catalogs/JewelCatalog.h"
#include "game/catalogs/StageList.h"
#include "game/effects/SceneEffects.h"
#include "game/layout/Layout.h"
#include "game/ui/UIDescription.h"
#include "game/ui/dialogs/TipWidget.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <algorithm>

using namespace Korvo;
using board::InAdventure;
using board::Progress;

namespace {

bool JewelFading(const AlphaStaticImage& image)
{
    return image.image.Get() != nullptr && image.alpha != image.target && image.delay <= 0 && image.step != 0.0f;
}

} // namespace

BoardJewels::BoardJewels(BoardJewelsHost& board) : mBoard(board)
{
    mClothesEffects.mOwning = true;
    mJewels.listener = this;
    // The bar fills upward, from the bottom of its picture.
    mClothesBar.vertical = true;
    mClothesBar.maximum = 1.0f;
    mClothesBar.SetImage(GetImageById(IMAGE_PROGRESSCLOTHES), Rect());
    mClothesBar.listener = this;
    mClothesContour.SetImage(GetImageById(IMAGE_PROGRESSCLOTHESCONTUR));
}

BoardJewels::~BoardJewels()
{
    mClothesEffects.DetachListeners();
    mClothesEffects.Clear();
}

void BoardJewels::PlaceBar(const UIDescription& ui)
{
    if (const Point* at = ui.GetPoint("ClothesValue")) {
        mClothesBar.x = static_cast<float>(at->mX);
        mClothesBar.y = static_cast<float>(at->mY);
        mClothesContour.x = mClothesBar.x;
        mClothesContour.y = mClothesBar.y;
    }
}

void BoardJewels::DropLastLevel()
{
    mJewelsFound = mJewelScore = 0;
    mClothesEffects.DetachListeners();
    mClothesEffects.Clear();
}

void BoardJewels::PlaceForLevel(const Stage* stage, const StageLevel* positionRecord)
{
    const ProgressRecord& progress = Progress();
    const BackRecord* back = stage != nullptr ? gBacksTable.Find(stage->mBack) : nullptr;
    const int clothesJewels = positionRecord != nullptr ? positionRecord->mClothesCount - progress.clothesJewelsFound : 0;
    const int scoreJewels = positionRecord != nullptr ? positionRecord->mBonusCount - progress.bonusJewelsFound : 0;
    mJewels.jewels.clear();
    if (back != nullptr && stage != nullptr)
        mJewels.Place(scoreJewels, clothesJewels, back->mPoints, stage->mJewels, gJewelCatalog);
    mJewels.appearCountdown = RandomInRange(60, 120) * 100 + 1;
    mJewels.minDelay = 2;
    mJewels.maxDelay = 4;
    mJewels.appearedReported = false;
    mJewelsTotal = positionRecord != nullptr ? positionRecord->mClothesCount + positionRecord->mBonusCount : 0;

    mClothesItems.clear();
    if (stage != nullptr)
        for (const std::string& name : stage->mClothes)
            if (const ClothesItem* item = gClothesCatalog.FindItem(name))
                mClothesItems.push_back(item);
}

void BoardJewels::FillBar()
{
    mNextClothesCost = NextClothesCost();
    mClothesBar.SetValue(
        mNextClothesCost > 0 ? static_cast<float>(Progress().clothesValue) / mNextClothesCost : 0.0f, true);
    mJewelTipArmed = false;
    mJewelTipTicks = 0;
    // A piece bought on a level left before the board showed it: its
    // clothes screen comes once this level is in play.
    mDueScreenWaits = Progress().clothesScreenDue;
}

void BoardJewels::PlayTick()
{
    if (mDueScreenWaits) {
        // The bar fills to the top, as for a jewel that completes a piece,
        // and the board leaves for the clothes.
        mDueScreenWaits = false;
        mClothesBar.step = kDueFillStep;
        mClothesBar.SetValue(mClothesBar.maximum, false);
    }
    // The jewel tip: every 100th tick, the first jewel in sight.
    if (mJewelTipArmed && ++mJewelTipTicks % 100 == 0) {
        if (const JewelOnBoard* jewel = JewelInSight()) {
            mJewelTipArmed = false;
            ShowJewelTip(*jewel);
        }
    }
    mJewels.Update();
}

void BoardJewels::Update()
{
    mClothesEffects.Update();
    mClothesBar.Update();
}

void BoardJewels::UpdateF(float step) { mClothesEffects.UpdateF(step); }

bool BoardJewels::Moving() const
{
    if (!mClothesEffects.IsEmpty())
        return true;
    for (const JewelOnBoard& jewel : mJewels.jewels)
        if (JewelFading(jewel.image))
            return true;
    return mClothesBar.value != mClothesBar.target;
}

bool BoardJewels::JewelMoves(const JewelOnBoard& jewel) { return JewelFading(jewel.image); }

void BoardJewels::DrawJewels(Graphics& g) { mJewels.Draw(g); }

void BoardJewels::DrawBar(Graphics& g, int alpha)
{
    // The bar stands in the top frame and fades with it: gone while a
    // hosted game has faded the frames away.
    if (alpha > 0) {
        const bool colorize = g.GetColorizeImages();
        if (alpha < 255) {
            g.SetColorizeImages(true);
            g.SetColor(Color(255, 255, 255, alpha));
        }
        mClothesBar.Draw(g);
        g.SetColorizeImages(colorize);
    }
    mClothesContour.SetWhiteAlpha(alpha);
    if (mClothesContour.GetImage() != nullptr)
        mClothesContour.Draw(g, 255.0f);
}

void BoardJewels::DrawFlights(Graphics* g) { mClothesEffects.Draw(g); }

int BoardJewels::NextClothesCost() const
{
    // A piece is bought by the jewel that brings the clothes value to its
    // price exactly. Value carried over from a stage whose pieces were not
    // all bought may already stand above the first piece's price: the bar
    // then counts toward the first piece that can still be bought, so that
    // it is full only when a piece is.
    const ProgressRecord& progress = Progress();
    for (const ClothesItem* item : mClothesItems)
        if (std::find(progress.ownedClothes.begin(), progress.ownedClothes.end(), item->mId) ==
                progress.ownedClothes.end() &&
            item->mCost > progress.clothesValue)
            return item->mCost;
    return 0;
}

JewelOnBoard* BoardJewels::JewelInSight(int kind)
{
    Layout_t* layout = mBoard.CurrentLayout();
    for (JewelOnBoard& jewel : mJewels.jewels) {
        MemoryImage* image = jewel.image.image.Get();
        if (jewel.found || image == nullptr || static_cast<int>(jewel.image.alpha) <= JewelsOnBoard::kClickableAlpha)
            continue;
        if (kind >= 0 && JewelKind(jewel) != kind)
            continue;
        const Point centre = JewelCentre(jewel);
        if (centre.mX < 50 || centre.mX >= mBoard.BoardWidth() || centre.mY < 50 || centre.mY >= mBoard.BoardHeight())
            continue;
        // A tile over its box, or over the middle a click aims at, hides it.
        if (!layout->IsBoxClearOfTiles(jewel.x, jewel.y, image->GetWidth(), image->GetHeight(), false) ||
            layout->ItemAtPoint(centre.mX, centre.mY) >= 0)
            continue;
        return &jewel;
    }
    return nullptr;
}

Point BoardJewels::JewelCentre(const JewelOnBoard& jewel)
{
    const MemoryImage* image = jewel.image.image.Get();
    if (image == nullptr)
        return Point(jewel.x, jewel.y);
    return Point(jewel.x + image->GetWidth() / 2, jewel.y + image->GetHeight() / 2);
}

Rect BoardJewels::JewelBox(const JewelOnBoard& jewel)
{
    const MemoryImage* image = jewel.image.image.Get();
    return image != nullptr ? Rect(jewel.x, jewel.y, image->GetWidth(), image->GetHeight()) : Rect(jewel.x, jewel.y, 0, 0);
}

std::vector<TipWidget::Keep> BoardJewels::KeptBesideTip(const JewelOnBoard* pointed)
{
    // The tiles the player may take next matter most, then the other
    // jewels in sight; the tiles under others a little.
    constexpr long long kFreeTile = 100, kOtherJewel = 100, kBlockedTile = 1;
    std::vector<TipWidget::Keep> keep;
    if (Layout_t* layout = mBoard.CurrentLayout()) {
        for (int i = 0; i < layout->GetItemCount(); ++i) {
            const LayoutCell& cell = layout->Item(i)->q[0];
            const MemoryImage* image = cell.picture != nullptr ? cell.picture->GetImage() : nullptr;
            if (!cell.active || image == nullptr)
                continue;
            const int w = image->GetWidth(), h = image->GetHeight();
            const Rect box(static_cast<int>(cell.x) - w / 2, static_cast<int>(cell.y) - h / 2, w, h);
            keep.push_back({box, layout->IsSelectable(i) ? kFreeTile : kBlockedTile});
        }
    }
    for (const JewelOnBoard& jewel : mJewels.jewels)
        if (&jewel != pointed && !jewel.found && jewel.image.alpha > 0.0f)
            keep.push_back({JewelBox(jewel), kOtherJewel});
    return keep;
}

void BoardJewels::ShowJewelTip(const JewelOnBoard& jewel) { ShowTipBeside(kJewelTip, JewelBox(jewel), &jewel); }

void BoardJewels::ShowTipBeside(int id, const Rect& box, const JewelOnBoard* pointed)
{
    if (!InAdventure())
        return;
    TipWidget* tip = MakeTip(mBoard.TipListener(), id, false);
    if (tip == nullptr)
        return;
    // Beside what it points at, never over it, and over as few of the tiles
    // the player reads as the screen allows.
    tip->PlaceBeside(box, KeptBesideTip(pointed));
    OpenTip(tip);
}

Rect BoardJewels::BarBox() const
{
    const MemoryImage* contour = mClothesContour.GetImage();
    const Rect& source = mClothesBar.source;
    const int w = std::max(contour != nullptr ? contour->GetWidth() : 0, source.mWidth);
    const int h = std::max(contour != nullptr ? contour->GetHeight() : 0, source.mHeight);
    return Rect(static_cast<int>(mClothesBar.x), static_cast<int>(mClothesBar.y), w, h);
}

int BoardJewels::JewelKind(const JewelOnBoard& jewel) { return InAdventure() ? jewel.counted : 0; }

// ------------------------------------------------------------------ listeners

void BoardJewels::OnJewelFound(JewelOnBoard* jewel)
{
    if (jewel == nullptr)
        return;
    if (gGameServices != nullptr && gGameServices->GetOpenTipId() == kJewelTip)
        gGameServices->CloseTipWindow(false);
    const int kind = JewelKind(*jewel);
    ++mJewelsFound;
    ProgressRecord& progress = Progress();
    const Point centre = JewelCentre(*jewel);
    const int x = centre.mX;
    const int y = centre.mY;
    if (kind == 0) {
        const Stage* stage = mBoard.LevelStage();
        const int points = stage != nullptr ? stage->mScoresForJewel : 100;
        mJewelScore += points;
        // A found jewel counts, so a resumed level does not place it again.
        ++progress.bonusJewelsFound;
        mBoard.Effects().ShowScoreNumber(points, x, y);
        board::AddScore(points);
        board::SaveProfile();
        mBoard.PlaySound("jewelfoundscore");
        return;
    }
    ++progress.clothesValue;
    ++progress.clothesJewelsFound;
    const float value = mNextClothesCost > 0 ? static_cast<float>(progress.clothesValue) / mNextClothesCost : 0.0f;
    auto* flight = new EffectRemover(x, y, {Point(static_cast<int>(mClothesBar.x), static_cast<int>(mClothesBar.y))}, this);
    flight->mTag = 1;
    flight->SetValueFloat(value);
    mClothesEffects.Add(flight);
    for (const ClothesItem* item : mClothesItems) {
        const bool owned = std::find(progress.ownedClothes.begin(), progress.ownedClothes.end(), item->mId) !=
                           progress.ownedClothes.end();
        if (owned || item->mCost != progress.clothesValue)
            continue;
        progress.ownedClothes.push_back(item->mId);
        progress.clothesValue -= item->mCost;
        progress.clothesJewelsFound = 0;
        // Owed its clothes screen until that screen comes, whatever ends
        // the level before the bar is full.
        progress.clothesScreenDue = true;
        // The next jewels count toward the next piece, at its own price.
        mNextClothesCost = NextClothesCost();
        break;
    }
    // The jewel counts at once, bought a piece or not: nothing found is lost.
    board::SaveProfile();
    mBoard.PlaySound("jewelfound");
}

void BoardJewels::OnJewelsDone()
{
    if (mBoard.LevelStageIndex() == 0 && !board::TipSeen(kJewelTip))
        mJewelTipArmed = true;
}

void BoardJewels::OnRemoverReached(EffectRemover* effect, int)
{
    if (effect == nullptr)
        return;
    // The clothes jewel has reached the bar.
    const float value = effect->GetValueFloat();
    mClothesBar.step = std::max(value, 0.1f) * 0.05f;
    mClothesBar.SetValue(value, false);
}

void BoardJewels::OnStuffValueReached(StuffValueBar* bar)
{
    if (bar == nullptr)
        return;
    const bool full = bar->value >= bar->maximum && bar->maximum > 0;
    // A full bar takes the board to the clothes at once: its tip would
    // come over a board that is going. It comes once the board is back and
    // the bar has emptied.
    if (bar == &mClothesBar && !full)
        ShowTipBeside(kClothesBarTip, BarBox(), nullptr);
    if (full) {
        bar->step = 0.01f;
        bar->SetValue(0.0f, false);
        mBoard.LeaveForClothes();
        return;
    }
    if (bar->value > 0)
        mBoard.Effects().Overlay().Add(new EffectParticle(bar->x, bar->y, kClothesBarBurstFile));
}
