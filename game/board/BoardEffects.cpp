// The board's effect managers, the mode cursor and the hints' glow.
#include "game/board/BoardEffects.h"

#include "game/effects/EffectMode.h"
#include "game/effects/FloatingNumbers.h"
#include "game/effects/HintEffect.h"
#include "game/effects/Picture.h"
#include "game/effects/SimpleEffect2.h"
#include "game/layout/Layout.h"

Korvo::Point TileCentre(const LayoutItem* tile)
{
    if (tile == nullptr)
        return Korvo::Point(0, 0);
    return Korvo::Point(static_cast<int>(tile->First().x), static_cast<int>(tile->First().y));
}

BoardEffects::BoardEffects(ObjectsManagerListener* tileListener)
{
    for (ObjectsManager* manager : {&mTileEffects, &mOverlayEffects, &mHintEffects})
        manager->mOwning = true;
    mTileEffects.mListener = tileListener;
}

BoardEffects::~BoardEffects() { Release(); }

void BoardEffects::Release()
{
    for (ObjectsManager* manager : {&mTileEffects, &mOverlayEffects, &mHintEffects}) {
        manager->DetachListeners();
        manager->Clear();
    }
}

void BoardEffects::ClearLevel()
{
    mModeCursor.reset();
    for (ObjectsManager* manager : {&mOverlayEffects, &mTileEffects, &mHintEffects}) {
        ObjectsManagerListener* keep = manager->mListener;
        manager->DetachListeners();
        manager->Clear();
        manager->mListener = keep;
    }
}

void BoardEffects::TileFade(LayoutItem* tile, int delay, int ticks)
{
    if (tile == nullptr || tile->First().picture == nullptr)
        return;
    const Korvo::Point centre = TileCentre(tile);
    mTileEffects.Add(new SimpleEffect2(static_cast<float>(centre.mX), static_cast<float>(centre.mY),
                                       tile->First().picture->GetImage(), nullptr, delay, ticks));
}

void BoardEffects::ShowScoreNumber(int value, int x, int y)
{
    ScoreEffectInfo info;
    info.value = value;
    info.x = static_cast<float>(x);
    info.y = static_cast<float>(y);
    mOverlayEffects.Add(new ScoreEffect2(info));
}

void BoardEffects::Glow(const LayoutItem* tile)
{
    const Korvo::Point c = TileCentre(tile);
    mHintEffects.Add(new HintEffect(c.mX + 5.0f, c.mY - 5.0f));
}

void BoardEffects::FollowBonus(const LayoutItem* bonus)
{
    mModeCursor.reset();
    if (bonus != nullptr) {
        const Korvo::Point c = TileCentre(bonus);
        mModeCursor = std::make_unique<EffectMode>(static_cast<float>(c.mX), static_cast<float>(c.mY),
                                                   bonus->First().layer);
    }
}

void BoardEffects::DropModeCursor() { mModeCursor.reset(); }

void BoardEffects::DrawModeCursor(Korvo::Graphics* g, int layer, int alpha)
{
    if (mModeCursor != nullptr && mModeCursor->GetLayer() == layer)
        mModeCursor->DrawWithAlpha(g, alpha);
}

bool BoardEffects::Moving() const
{
    if (mModeCursor != nullptr)
        return true;
    for (const ObjectsManager* effects : {&mTileEffects, &mOverlayEffects, &mHintEffects})
        if (!effects->IsEmpty())
            return true;
    return false;
}

void BoardEffects::PlayTick()
{
    if (mShowMatchesTicks > 0)
        --mShowMatchesTicks;
    if (mModeCursor != nullptr) {
        mModeCursor->Update();
        if (mModeCursor->IsFinished())
            mModeCursor.reset();
    }
}

void BoardEffects::FadeHints(int alpha)
{
    for (auto& entry : mHintEffects.mEntries)
        if (auto* hint = dynamic_cast<HintEffect*>(entry->object))
            hint->mAlpha = alpha;
}

void BoardEffects::Update()
{
    mOverlayEffects.Update();
    mTileEffects.Update();
    mHintEffects.Update();
}

void BoardEffects::UpdateF(float step)
{
    if (mModeCursor != nullptr)
        mModeCursor->UpdateF(step);
    mOverlayEffects.UpdateF(step);
    mTileEffects.UpdateF(step);
}

void BoardEffects::Draw(Korvo::Graphics* g)
{
    mHintEffects.Draw(g);
    mOverlayEffects.Draw(g);
    mTileEffects.Draw(g);
}
