#include "game/minigames/memory/MemoryWidget2.h"

#include "audio/SoundLib.h"
#include "framework/app/KorvoAppBase.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/layout/Layouts.h"
#include "game/effects/EffectScene.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/Picture.h"
#include "game/effects/SimpleEffect2.h"
#include "game/ui/dialogs/TipWidget.h"

#include <algorithm>
#include <climits>
#include <cstdio>

MemoryWidget2::MemoryWidget2(LayoutMemory_t& layout) : MiniGameDialog(kDialogId), mLayout(layout)
{
    Resize(0, 0, kScreenWidth, kScreenHeight);
    mUI.Load(kUiFile, this);
    // The file keeps the board's anchor for the data's author; the layout
    // places its tiles itself.
    (void)mUI.GetPoint("MemoryMX");
    mTileEffects.mOwning = true;
}

MemoryWidget2::MemoryWidget2() : MemoryWidget2(gLayoutMemory) {}

MemoryWidget2::~MemoryWidget2()
{
    // The layout outlives the game: it must not call back into it.
    if (mLayout.mListener == this)
        mLayout.mListener = nullptr;
}

std::string MemoryWidget2::LayoutFileName(int n)
{
    char name[32];
    std::snprintf(name, sizeof name, "mem00%d.lay", n + 1);
    return name;
}

bool MemoryWidget2::SetLayoutNumber(int n)
{
    mLayout.mListener = this;
    mComplete = false;
    mRulesTipShown = false;
    if (!mLayout.LoadLayout(LayoutFileName(n)))
        return false;
    mLayout.Deal(true);
    return true;
}

void MemoryWidget2::Activate()
{
    // The finish's burst starts in the middle of play: read it now.
    effects::KeepParticleFile(kFinishEffect);
    mLayout.SetFadeMode(0);
    if (Korvo::gKorvoAppBase != nullptr)
        Korvo::gKorvoAppBase->SetCursorImage(0, GetImageById(IMAGE_CUSTOM_POINTER));
    if (Sound::IsSoundInitialized())
        Sound::PlayMusic(kMusic, 2000, 1000);
}

void MemoryWidget2::Deactivate()
{
    if (gGameServices != nullptr)
        gGameServices->CloseTipWindow(false);
}

void MemoryWidget2::Update()
{
    BaseDialogWidget::Update();
    if (mState == kFinished)
        return;

    mLayout.Update();
    mTileEffects.Update();

    // The board is clear once the last couple has faded away.
    if (!mComplete && mTileEffects.IsEmpty() && mLayout.IsCleared())
        OnLevelComplete();

    if (!mRulesTipShown && mLayout.mFadeAlpha == 255.0f) {
        mRulesTipShown = true;
        const Korvo::Point at = RulesTipPlace();
        ShowTip(kRulesTip, at.mX, at.mY, true);
    }

    if (mFinishScene != nullptr) {
        mFinishScene->Update();
        if (mFinishScene->IsFinished()) {
            mFinishScene.reset();
            mState = kClosingFade;
            mLayout.SetFadeMode(1);
        }
    }

    if (mState == kClosingFade && mLayout.mFadeAlpha == 0.0f) {
        mState = kFinished;
        if (listener != nullptr)
            listener->OnMiniGameFinished();
        return;
    }

    // Particles and fades move in the fractional update; a window that is
    // not paced by vertical sync gets one step per tick from here.
    if (!AppDrivesFractionalUpdates())
        UpdateF(1.0f);
}

// The tiles lie still between the player's turns: the layout's fades, glows
// and waits, the couples leaving and the closing scene move.
bool MemoryWidget2::Moving() const
{
    if (mState == kFinished)
        return false;
    return mState == kClosingFade || !mLayout.IsStill() || !mTileEffects.IsEmpty() || mFinishScene != nullptr;
}

void MemoryWidget2::UpdateF(float step)
{
    mTileEffects.UpdateF(step);
    if (mState == kPlaying && mFinishScene != nullptr)
        mFinishScene->UpdateF(step);
}

void MemoryWidget2::Draw(Korvo::Graphics* g)
{
    if (mState == kFinished)
        return;
    mLayout.Draw(g);
    mTileEffects.Draw(g);
    if (mFinishScene != nullptr)
        mFinishScene->Draw(g);
}

void MemoryWidget2::MouseMove(int x, int y)
{
    if (mState == kPlaying)
        mLayout.MouseMove(x, y);
}

void MemoryWidget2::MouseUpCount(int x, int y, int clickCount)
{
    if (mState == kPlaying && clickCount == 1)
        mLayout.MouseDown(x, y);
}

void MemoryWidget2::Skip()
{
    skipped = 1;
    if (gGameServices != nullptr)
        gGameServices->CloseTipWindow(false);
    OnLevelComplete();
}

void MemoryWidget2::OnPairRemoved(LayoutItem* item)
{
    gamesound::PlayByName("RemoveColl");
    // The selected tile of the couple, and the second one: both still named
    // by the layout while it reports the pair.
    LayoutItem* tiles[2] = {item, nullptr};
    const int second = mLayout.mSecond;
    if (second >= 0 && second < mLayout.GetItemCount())
        tiles[1] = mLayout.Item(second);
    for (LayoutItem* tile : tiles) {
        if (tile == nullptr)
            continue;
        LayoutCell& cell = tile->First();
        Korvo::MemoryImage* image = cell.picture != nullptr ? cell.picture->GetImage() : nullptr;
        mTileEffects.Add(new SimpleEffect2(cell.x, cell.y, image, tile, 0, kTileFadeTicks));
    }
}

void MemoryWidget2::OnSelectionChanged(LayoutItem*) { gamesound::PlayByName("SelectColl"); }

void MemoryWidget2::OnLevelComplete()
{
    // A second completion (a Skip while the particles run, or after them)
    // would start the closing sequence again and report the end twice.
    if (mComplete)
        return;
    mComplete = true;
    mFinishScene = std::make_unique<EffectScene>();
    mFinishScene->LoadFromFile(kFinishEffect);
    mFinishScene->StartAt(static_cast<float>(kScreenWidth) * 0.5f, static_cast<float>(kScreenHeight) * 0.5f);
    gamesound::PlayByName("puzzlecomplete");
}

Korvo::Rect MemoryWidget2::TilesBox() const
{
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int i = 0; i < mLayout.GetItemCount(); ++i) {
        const LayoutCell& cell = mLayout.Item(i)->First();
        if (!cell.active)
            continue;
        // A tile is drawn about its centre.
        const int x = static_cast<int>(cell.x) - Layout_t::kCentreX, y = static_cast<int>(cell.y) - Layout_t::kCentreY;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + Layout_t::kTileWidth);
        bottom = std::max(bottom, y + Layout_t::kTileHeight);
    }
    return right > left ? Korvo::Rect(left, top, right - left, bottom - top) : Korvo::Rect();
}

Korvo::Point MemoryWidget2::RulesTipPlace() const
{
    const Korvo::Rect tiles = TilesBox();
    if (tiles.mWidth <= 0)
        return Korvo::Point(kScreenWidth / 2, kScreenHeight / 2);
    return TipUnder(tiles);
}

void MemoryWidget2::ShowTip(int tipId, int x, int y, bool force)
{
    ::ShowTip(this, tipId, x, y, force, false);
}

void MemoryWidget2::ButtonDepress(int id) { mResult = id; }

void MemoryWidget2::DialogButtonDepress(int dialogId, int buttonId)
{
    if (dialogId == TipWidget::kDialogId && buttonId != -1 && gGameServices != nullptr)
        gGameServices->CloseTipWindow(false);
}
