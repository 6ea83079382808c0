/*
 * Plays a banner in two phases: phase 0 fades in and holds, phase 1 fades out while growing, and
 * then the listener is told. A notify tick suspends phase 0: until it is reached Update only
 * counts, so the alpha stays where it was.
 */
#include "game/effects/EffectGo.h"

#include "core/Transform2D.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/MissingData.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <typeinfo>

EffectGo::EffectGo(Korvo::MemoryImage* image, float x, float y, int holdTicks, EffectGoListener* listener,
                   int fadeOutTicks)
    : mImage(image), mX(x), mY(y), mFadeOutTicks(std::max(fadeOutTicks, 1)), mListener(listener)
{
    SetValueInt(holdTicks);
}

void EffectGo::Update()
{
    if (mFinished)
        return;
    if (mPhase == 0) {
        ++mTicks;
        if (mNotifyTick > 0) {
            if (mTicks >= mNotifyTick) {
                // Both are reset before the listener is called, so a new notify tick set from
                // inside the callback is kept.
                mNotifyTick = 0;
                mTicks = 0;
                if (mListener != nullptr)
                    mListener->OnEffectGoCount(this);
            }
            return;
        }
        mAlpha.Step();
        if (mAlpha.value >= 255.0f && mTicks >= GetHoldTicks()) {
            mPhase = 1;
            // With 50 fade-out ticks the alpha drops by 5.1 a tick. The growth has its own length,
            // and the end of the fade alone finishes the banner, so the scale may stop short of
            // its target.
            mAlpha = ValueRamp(255.0f, 0.0f, -255.0f / static_cast<float>(mFadeOutTicks));
            mScale = ValueRamp(1.0f, mLeaveScale, (mLeaveScale - 1.0f) / static_cast<float>(mGrowTicks));
        }
        return;
    }
    mScale.Step();
    mAlpha.Step();
    if (mAlpha.done) {
        mFinished = true;
        if (mListener != nullptr)
            mListener->OnEffectGoDone(this);
    }
}

void EffectGo::Draw(Korvo::Graphics* g)
{
    if (g == nullptr || mFinished)
        return;
    if (mImage == nullptr) {
        effects::CountDrawnWithoutPicture(typeid(*this).name());
        return;
    }
    Korvo::Transform2D transform;
    transform.Scale(mScale.value, mScale.value);
    transform.Translate(mX, mY);
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(Korvo::Color(255, 255, 255, static_cast<int>(mAlpha.value)));
    if (effects::Is3D())
        g->DrawImageTransformF(mImage, transform, 0.0f, 0.0f);
    else
        g->DrawImageTransform(mImage, transform, 0, 0);
    g->PopState();
}
