// The stage map's landscape: background pictures side by side, scrolled by a
// position from 0 (left end) to 1 (right end) that jumps or glides toward a
// target, with three drifting layers (two of water under the pictures,
// smoke over them) that move with it.
#pragma once

#include "game/effects/DriftAnimObject.h"
#include "game/effects/Picture.h"

#include <vector>

namespace Korvo {
class Graphics;
class MemoryImage;
} // namespace Korvo

// The map's scroll position stepping toward its target by a fixed step each
// update; it stops within a hundred-thousandth of it. (The effects' ramp,
// game/effects/ValueRamp.h, stops by another rule: the two keep names of
// their own, as one program holds both.)
struct MapScrollGlide {
    float value = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    bool done = true;

    // One step: nothing when done; otherwise the value moves by the step
    // and stops on the target when it reaches or passes it.
    void Step();
};

class MapScroller {
public:
    static constexpr float kSpeed = 0.002f;

    // Loads and restarts the drift layers ("data/waves.anim",
    // "data/waves2.anim", "data/smoke2.anim"); a missing file leaves its
    // layer empty.
    MapScroller();

    // Puts the picture (not owned) right of those already there; a missing
    // picture is left out.
    void AddBackground(Korvo::MemoryImage* image);
    int BackgroundCount() const { return static_cast<int>(mBackgrounds.size()); }
    int TotalWidth() const { return mTotalWidth; }

    // Clamps p to 0..1; immediate jumps there, otherwise the position
    // glides toward it by the speed per update.
    void SetTarget(float p, bool immediate);
    float Position() const { return mPosition.value; }
    bool IsGliding() const { return !mPosition.done; }

    void Update();
    void UpdateF(float step);
    // The water, the pictures and the smoke, shifted left by the position
    // times the width beyond one screen of screenWidth.
    void Draw(Korvo::Graphics* g, int screenWidth);
    // The whole pixels the landscape is shifted left by at the position
    // (those Draw shifts it by), on a screen of screenWidth.
    int PixelShift(int screenWidth) const;

    float mSpeed = kSpeed;
    std::vector<Picture> mBackgrounds;
    MapScrollGlide mPosition;
    int mTotalWidth = 0;
    DriftAnimObject mWaves;
    DriftAnimObject mWaves2;
    DriftAnimObject mSmoke;
};
