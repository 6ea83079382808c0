/*
 * Wraps an effect scene as a draw object: construction loads and starts it, updates advance it,
 * and drawing stops once Update has seen the scene end.
 */
#include "game/effects/SceneEffects.h"

#include "game/effects/MissingData.h"

EffectParticle::EffectParticle(float x, float y, const std::string& sceneFile)
{
    mScene.LoadFromFile(sceneFile);
    if (mScene.EmitterCount() == 0)
        effects::TellMissing("EffectParticle", sceneFile);
    mScene.StartAt(x, y);
}

void EffectParticle::Update()
{
    if (mFinished)
        return;
    mScene.Update();
    mFinished = mScene.IsFinished();
}

void EffectParticle::UpdateF(float step)
{
    // mFinished is left alone here, so the end is noticed at the next Update.
    if (!mFinished)
        mScene.UpdateF(step);
}

void EffectParticle::Draw(Korvo::Graphics* g)
{
    if (g != nullptr && !mFinished)
        mScene.Draw(g);
}

std::string EffectMultiply::SceneOfKind(int kind)
{
    switch (kind) {
    case 0:
        return "particles/doneitemstrawberry.ini";
    case 1:
        return "particles/doneitembilberry.ini";
    case 2:
        return "particles/doneitemmushroom.ini";
    default:
        return "particles/doneitem.ini";
    }
}

// SceneOfKind is static, so it can be called here before the base is constructed.
EffectMultiply::EffectMultiply(float x, float y, int kind) : EffectParticle(x, y, SceneOfKind(kind)) {}
