/*
 * Plays one animation at a fixed point and counts its own ticks, so the effect's end does not
 * depend on the animation's length.
 */
#include "game/effects/HintEffect.h"

#include "game/effects/MissingData.h"
#include "game/effects/SpriteDescr.h"

HintEffect::HintEffect(float x, float y)
{
    mDrawMode = kDrawTransformed;
    mAnim.LoadFromFile(kAnimFile);
    // The sprite is tested before its image, which is read through it; DrawTransformed relies on
    // this flag.
    mHasAnim = mAnim.sprite != nullptr && !mAnim.frames.empty() && mAnim.sprite->image != nullptr;
    if (!mHasAnim)
        effects::TellMissing("HintEffect", kAnimFile);
    mAnim.SetPositionF(x, y);
    mAnim.Restart();
}

void HintEffect::Update()
{
    if (mFinished)
        return;
    if (mTicks > kLifeTicks) {
        mFinished = true;
        return;
    }
    ++mTicks;
    mAnim.Update();
}

void HintEffect::DrawTransformed(Korvo::Graphics* g)
{
    if (g == nullptr || !mHasAnim || mFinished)
        return;
    mAnim.SetColor(Korvo::Color(255, 255, 255, mAlpha));
    mAnim.DrawTransformed(g);
}
