/*
 * Grows and fades one ring picture of a random colour. The constructor picks the picture and the
 * pace, Update moves scale and alpha each tick until the end scale is reached, and Draw paints the
 * picture with both. The timing runs in Update alone, so a ring whose picture was not found still
 * reports to its listener.
 */
#include "game/effects/EffectChange3One.h"

#include "core/Transform2D.h"
#include "game/base/ResourceIds.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/MissingData.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "platform/system/CRand.h"

#include <algorithm>
#include <typeinfo>

namespace {

constexpr int kRings[] = {IMAGE_RING_BLUE, IMAGE_RING_GREEN, IMAGE_RING_PURPLE, IMAGE_RING_YELLOW, IMAGE_RING_RED};

float RandUnit() { return static_cast<float>(platform::CRand()) / static_cast<float>(platform::kCRandMax); }

} // namespace

EffectChange3One::EffectChange3One(float x, float y, EffectChange3Listener* listener, bool additive)
    : mX(x), mY(y), mListener(listener), mAdditive(additive), mColour(platform::CRand() % 5)
{
    const std::string name = GetResourceName(kRings[mColour]);
    effects::ResolveImageName(name, mImage);
    if (mImage.Get() == nullptr)
        effects::TellMissing("EffectChange3One", name);
    // The scale starts between 0.35 and 0.40 and grows by 0.02 to 0.03 a tick, so 2.5 is reached
    // after roughly 70 to 108 ticks.
    mScale = 0.35f + RandUnit() * 0.05f;
    mGrowth = 0.02f + RandUnit() * 0.01f;
}

void EffectChange3One::Update()
{
    if (mFinished)
        return;
    mScale += mGrowth;
    // From 255 in steps of 5 the alpha is 0 after 51 ticks, so the ring is already invisible when
    // it reaches its end scale.
    mAlpha = std::max(mAlpha - kFadePerTick, 0);
    if (mScale >= kEndScale) {
        mFinished = true;
        if (mListener != nullptr)
            mListener->OnChange3Done();
    }
}

void EffectChange3One::Draw(Korvo::Graphics* g)
{
    Korvo::MemoryImage* image = mImage.Get();
    if (g == nullptr || mFinished)
        return;
    if (image == nullptr) {
        effects::CountDrawnWithoutPicture(typeid(*this).name());
        return;
    }
    Korvo::Transform2D transform;
    transform.Scale(mScale, mScale);
    transform.Translate(mX + 5.0f, mY - 5.0f);
    g->PushState();
    g->SetDrawMode(mAdditive ? Korvo::DRAWMODE_ADDITIVE : Korvo::DRAWMODE_NORMAL);
    g->SetColorizeImages(true);
    g->SetColor(Korvo::Color(255, 255, 255, mAlpha));
    if (effects::Is3D())
        g->DrawImageTransformF(image, transform, 0.0f, 0.0f);
    else
        g->DrawImageTransform(image, transform, 0, 0);
    g->PopState();
}
