// The mark of a bonus mode on the board: the animation "data/effectmode.anim"
// shown with the picture IMAGE_EFFECTMODE, looping until its owner removes
// it. Its owner draws it with DrawWithAlpha; its own Draw draws nothing.
// Without its animation or picture it draws nothing.
#pragma once

#include "game/effects/AnimObject2.h"
#include "game/effects/DrawObject.h"

class EffectMode : public DrawObject {
public:
    static constexpr const char* kAnimFile = "data/effectmode.anim";

    EffectMode(float x, float y, int layer);

    void Update() override;
    // Draws nothing: see DrawWithAlpha.
    void Draw(Korvo::Graphics* g) override;
    // The animation through its transform, white at the given alpha.
    virtual void DrawWithAlpha(Korvo::Graphics* g, int alpha);

    int GetLayer() const { return mLayer; }
    bool HasAnimation() const { return mHasAnim; }

    AnimObject2 mAnim;

private:
    int mLayer;
    bool mHasAnim = false;
};
