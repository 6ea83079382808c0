/*
 * Flaps a picture by scaling it between closed and full size, resting at each end, and starts a
 * particle burst whenever it is fully open. Update runs the flap as a two-phase machine and also
 * updates the bursts, which live in burstEffects; UpdateF moves only the bursts. PlacedRect and
 * BurstBounds report the two drawn areas separately.
 */
#include "game/effects/EffectWings.h"

#include "core/Transform2D.h"
#include "game/effects/EffectScene.h"
#include "game/effects/EffectsApp.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"

#include <cmath>
#include <memory>
#include <string>

EffectWings::EffectWings(int px, int py, Korvo::MemoryImage* picture)
    : x(static_cast<float>(px)), y(static_cast<float>(py)), image(picture)
{
    burstEffects.mOwning = true;
    if (image == nullptr)
        platform::OutputDebugText("EffectWings: no wings picture; only the bursts are shown\r\n");
}

void EffectWings::NextHold()
{
    // Holds are taken in turn from the table, one at each end of the flap, starting over after the
    // last.
    mHoldIndex = (mHoldIndex + 1) % kHoldCount;
    mHold = kHolds[mHoldIndex];
}

void EffectWings::Burst()
{
    // Counts attempts: it goes up even when the file gives no emitters.
    ++mBurstCount;
    auto scene = std::make_unique<EffectScene>();
    scene->LoadFromFile(kBurstFile);
    if (scene->EmitterCount() == 0) {
        // Told once: the wings flap on without their sparkles.
        if (!mBurstMissingTold)
            platform::OutputDebugText(std::string("EffectWings: ") + kBurstFile + " missing or empty; no bursts\r\n");
        mBurstMissingTold = true;
        return;
    }
    scene->StartAt(x, y);
    // The list owns its entries, so the scene is released to it and must not be deleted here.
    burstEffects.Add(scene.release());
}

void EffectWings::Update()
{
    // Comes before the hold test, so bursts keep running while the wings rest.
    burstEffects.Update();
    if (mHold > 0) {
        --mHold;
        return;
    }
    scaleX += stepX;
    scaleY += stepY;
    if (mPhase == kClosing) {
        // scaleX alone decides the turn for both axes. It is set exactly to the limit, and the
        // reversed steps lead back from there.
        if (scaleX <= kClosedScale) {
            scaleX = kClosedScale;
            stepX = -stepX;
            stepY = -stepY;
            NextHold();
            mPhase = kOpening;
        }
    } else if (scaleX >= 1.0f) {
        scaleX = 1.0f;
        stepX = -stepX;
        stepY = -stepY;
        NextHold();
        mPhase = kClosing;
        if (bursts)
            Burst();
    }
}

void EffectWings::UpdateF(float step) { burstEffects.UpdateF(step); }

void EffectWings::Draw(Korvo::Graphics* g)
{
    if (g == nullptr)
        return;
    burstEffects.Draw(g);
    if (image == nullptr)
        return;
    Korvo::Transform2D t;
    // Scaled first, then moved; the other order would scale the position as well.
    t.Scale(scaleX * scale, scaleY * scale);
    t.Translate(x, y);
    if (effects::Is3D())
        g->DrawImageTransformF(image, t, 0.0f, 0.0f);
    else
        g->DrawImageTransform(image, t, 0, 0);
}

Korvo::Rect EffectWings::PlacedRect() const
{
    if (image == nullptr)
        return Korvo::Rect();
    // The picture is stretched into the box its scaled size makes around
    // (x, y).
    const float halfWidth = static_cast<float>(image->GetWidth()) * std::fabs(scaleX * scale) / 2.0f;
    const float halfHeight = static_cast<float>(image->GetHeight()) * std::fabs(scaleY * scale) / 2.0f;
    // Rounded outwards with one spare pixel on each side: a picture 100 wide at x 200, scaled by
    // 0.5, spans 175 to 225 and gives left 174, right 226, width 52.
    const int left = static_cast<int>(std::floor(x - halfWidth)) - 1;
    const int top = static_cast<int>(std::floor(y - halfHeight)) - 1;
    const int right = static_cast<int>(std::ceil(x + halfWidth)) + 1;
    const int bottom = static_cast<int>(std::ceil(y + halfHeight)) + 1;
    return Korvo::Rect(left, top, right - left, bottom - top);
}

Korvo::Rect EffectWings::BurstBounds() const { return ShownParticleBounds(burstEffects); }
