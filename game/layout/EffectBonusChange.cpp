/*
 * Fills a manager with bursts and passes updates and drawing on to it until an update leaves it
 * empty; the finished flag is set before the listener is called, and without any tiles that
 * happens on the first update.
 */
#include "game/layout/EffectBonusChange.h"

#include "game/layout/Layout.h"
#include "game/effects/SceneEffects.h"

EffectBonusChange::EffectBonusChange(const LayoutListener::ItemList& tiles, BonusChangeListener* listener)
    : mListener(listener)
{
    mBursts.mOwning = true;
    for (const LayoutItem* tile : tiles) {
        if (tile == nullptr)
            continue;
        for (const char* scene : kScenes)
            mBursts.Add(new EffectParticle(tile->q[0].x, tile->q[0].y, scene));
    }
}

void EffectBonusChange::Update()
{
    if (mFinished)
        return;
    mBursts.Update();
    if (!mBursts.IsEmpty())
        return;
    mFinished = true;
    if (mListener != nullptr)
        mListener->OnBonusChangeDone();
}

void EffectBonusChange::UpdateF(float step) { mBursts.UpdateF(step); }

void EffectBonusChange::Draw(Korvo::Graphics* g) { mBursts.Draw(g); }
