// The glow on a tile the hint points to: the animation "data/hint.anim"
// playing at the tile for 500 ticks. It is drawn in the transformed draw
// mode with the alpha its owner sets (the board copies the layout's fade).
// Without its animation it draws nothing and still ends on time.
#pragma once

#include "game/effects/AnimObject2.h"
#include "game/effects/DrawObject.h"

class HintEffect : public DrawObject {
public:
    static constexpr const char* kAnimFile = "data/hint.anim";
    // It finishes on the update after its count has passed this (the 502nd).
    static constexpr int kLifeTicks = 500;

    HintEffect(float x, float y);

    void Update() override;
    void DrawTransformed(Korvo::Graphics* g) override;

    // Whether the animation was there to be drawn.
    bool HasAnimation() const { return mHasAnim; }

    int mAlpha = 255;
    AnimObject2 mAnim;

private:
    int mTicks = 0;
    bool mHasAnim = false;
};
