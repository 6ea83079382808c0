/*
 * Loads an animation, puts another picture on a private copy of its sprite, and draws it white at
 * a given alpha. mHasAnim turns true only when both the animation and the picture were found, and
 * DrawWithAlpha returns early without it, while Update steps the animation in either case.
 */
#include "game/effects/EffectMode.h"

#include "game/base/ResourceIds.h"
#include "game/effects/ImageHolder.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/MissingData.h"
#include "game/effects/SpriteDescr.h"

EffectMode::EffectMode(float x, float y, int layer) : mLayer(layer)
{
    mAnim.LoadFromFile(kAnimFile);
    if (mAnim.sprite == nullptr || mAnim.frames.empty()) {
        effects::TellMissing("EffectMode", kAnimFile);
    } else {
        ImageHolder picture;
        effects::ResolveImageName(GetResourceName(IMAGE_EFFECTMODE), picture);
        if (picture.Get() == nullptr) {
            effects::TellMissing("EffectMode", GetResourceName(IMAGE_EFFECTMODE));
        } else {
            // The file's description is shared through the sprite cache: the
            // mark takes a copy of its own before its picture changes.
            mAnim.SetSpriteCopy(mAnim.sprite);
            mAnim.sprite->image = picture.Get();
            mHasAnim = true;
        }
    }
    // Reached on the failure paths too, so a mark without its picture still has a position and a
    // restarted animation.
    mAnim.SetPositionF(x, y);
    mAnim.Restart();
}

void EffectMode::Update() { mAnim.Update(); }

void EffectMode::Draw(Korvo::Graphics*) {}

void EffectMode::DrawWithAlpha(Korvo::Graphics* g, int alpha)
{
    if (g == nullptr || !mHasAnim)
        return;
    mAnim.SetColor(Korvo::Color(255, 255, 255, alpha));
    mAnim.DrawTransformed(g);
}
