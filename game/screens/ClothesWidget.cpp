#include "game/screens/ClothesWidget.h"

#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/effects/EffectScene.h"
#include "game/effects/EffectsApp.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/ScreenSwitch.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <memory>

using namespace Korvo;

ClothesWidget_t::ClothesWidget_t() : BaseDialogWidget(kDialogId, false)
{
    // Drawn only where its pixels change (MarkMovingAreas).
    mWidgetFlagsMod.mAddFlags |= WIDGETFLAGS_UPDATE;
    mEffects.mOwning = true;
    mUI.Load(kUiFile, this);
    if (const Point* girl = mUI.GetPoint("GirlPos")) {
        mDoll.x = girl->mX;
        mDoll.y = girl->mY;
    }
    // Her wings beat behind her.
    mDoll.AddWings();
    mFadeIn.centred = false;
}

ClothesWidget_t::~ClothesWidget_t() = default;

void ClothesWidget_t::Activate()
{
    ProgressRecord* record = ProfileManager::Instance().GetProgress();
    const std::vector<int> owned = record != nullptr ? record->ownedClothes : std::vector<int>();
    if (mParams[0] == 1 && !owned.empty()) {
        mAddDelay = kAddDelay;
        mDoll.Dress(gClothesCatalog, owned, owned.size() - 1);
        // The newest piece has its screen: nothing is owed any more.
        if (record->clothesScreenDue) {
            record->clothesScreenDue = false;
            ProfileManager::Instance().SaveCurrentUser();
        }
    } else {
        mAddDelay = 0;
        mDoll.Dress(gClothesCatalog, owned, owned.size());
    }
    mPendingItem = nullptr;
    mFadeIn.ReleaseImage();
    mParams[0] = 0;
    // The bursts of her wings and of a new piece are read now, as the
    // screen comes in, not in the frame that starts one.
    for (const char* file : {EffectWings::kBurstFile, kAddEffectFile})
        effects::KeepParticleFile(file);
    effects::PrepareForDrawing(GetImageById(IMAGE_WINGS));
    gamesound::PlayMenuMusic();
    MarkDirty();
}

void ClothesWidget_t::ShowNewItem()
{
    // She is dressed anew or a piece starts to fade in over her.
    MarkDirty();
    const ProgressRecord* record = ProfileManager::Instance().GetProgress();
    if (record == nullptr || record->ownedClothes.empty())
        return;
    mPendingItem = gClothesCatalog.ItemById(record->ownedClothes.back());
    if (mPendingItem == nullptr)
        return;
    MemoryImage* image = mPendingItem->GetImage();
    if (image == nullptr || mPendingItem->mDrawInfo.empty()) {
        // Nothing to fade in: on at once (the doll draws what it can).
        mDoll.Wear(mPendingItem);
        mPendingItem = nullptr;
        mDoll.Sort();
        return;
    }
    const ClothesDrawInfo& place = mPendingItem->mDrawInfo.front();
    mFadeIn.SetImage(image);
    mFadeIn.x = static_cast<float>(mDoll.x) + place.x;
    mFadeIn.y = static_cast<float>(mDoll.y) + place.y;
    mFadeIn.delay = 0;
    mFadeIn.alpha = 0.0f;
    mFadeIn.target = 255.0f;
    mFadeIn.step = kFadeStep;

    auto scene = std::make_unique<EffectScene>();
    scene->LoadFromFile(kAddEffectFile);
    if (scene->EmitterCount() > 0) {
        Emitter* emitter = scene->GetEmitter(0);
        emitter->CurveOf(Emitter::kWidth).AddPoint(0.0f, static_cast<float>(image->GetWidth()), true);
        emitter->CurveOf(Emitter::kHeight).AddPoint(0.0f, static_cast<float>(image->GetHeight()), true);
        scene->StartAt(mFadeIn.x + static_cast<float>(image->GetWidth()) / 2.0f,
                       mFadeIn.y + static_cast<float>(image->GetHeight()) / 2.0f);
        mEffects.Add(scene.release());
    }
    gamesound::PlayByName("addclothes");
}

void ClothesWidget_t::Update()
{
    BaseDialogWidget::Update();
    if (mAddDelay > 0) {
        --mAddDelay;
        if (mAddDelay == 0)
            ShowNewItem();
    }
    if (mPendingItem != nullptr && mFadeIn.Update()) {
        mDoll.Wear(mPendingItem);
        mPendingItem = nullptr;
        mDoll.Sort();
        MarkDirty();
    }
    mEffects.Update();
    mDoll.Update();
    if (!AppDrivesFractionalUpdates())
        UpdateF(1.0f);
    MarkMovingAreas();
}

void ClothesWidget_t::UpdateF(float step)
{
    mEffects.UpdateF(step);
    mDoll.UpdateF(step);
    if (AppDrivesFractionalUpdates())
        MarkMovingAreas();
}

void ClothesWidget_t::MarkMovingAreas()
{
    // Her wings change only while they fold or open: their box where they
    // were and where they are, when their scale changed. Their sparkles
    // move every update: the box of those shown where they were and where
    // they are, while any show and once more as the last goes. A turned or
    // stretched picture covers the same pixels under any clip, so a box
    // that cuts through her or the backdrop redraws that part as the whole
    // redraw has it. A piece fading in, its sparkles, or any other effect
    // over her: the whole screen, while they play and once more as they
    // end.
    const bool playing = mPendingItem != nullptr || !mEffects.IsEmpty() || !mDoll.Effects().IsEmpty();
    const bool whole = playing || mPlayingShown;
    mPlayingShown = playing;
    if (whole)
        MarkDirty();
    std::vector<Rect> changed;
    mDollMoves.Look(mDoll, changed);
    if (whole)
        return;
    const Rect screen(0, 0, mWidth, mHeight);
    for (const Rect& area : changed) {
        const Rect cut = area.Intersection(screen);
        if (cut.mWidth > 0 && cut.mHeight > 0)
            MarkDirtyArea(cut);
    }
}

void ClothesWidget_t::Draw(Graphics* g)
{
    mUI.DrawImages(*g, 0);
    mDoll.Draw(*g);
    if (mPendingItem != nullptr)
        mFadeIn.Draw(*g, 255.0f);
    mEffects.Draw(g);
}

void ClothesWidget_t::ButtonDepress(int id)
{
    gamesound::PlayByName("MouseDown", true);
    MarkDirty();
    if (id == kBack) {
        if (gGameServices != nullptr)
            gGameServices->SwitchScreen(ScreenCode::kBackToScreenLeft);
        return;
    }
    if (id != kGive)
        return;
    const int i = mGiveCounter - 1;
    ProgressRecord* record = ProfileManager::Instance().GetProgress();
    ClothesItem* item = gClothesCatalog.ItemById(i);
    if (record != nullptr && i < mGiveCounter && i < gClothesCatalog.ItemCount() && mDoll.Wear(item)) {
        mDoll.Remove(item, false);
        record->ownedClothes.push_back(i);
        ShowNewItem();
    }
    ++mGiveCounter;
    mDoll.Sort();
}

void ClothesWidget_t::ButtonMouseEnter(int id)
{
    if (id != -1)
        gamesound::PlayByName("MouseEnter", true);
}
