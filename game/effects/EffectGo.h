// A banner over the board ("Go", "Time is over", "Level complete"...): it
// fades in over 40 ticks, holds until its hold count, then fades out while
// growing by a tenth, and tells its listener when it is gone. It can also
// just wait and count for its listener (SetNotifyTick).
#pragma once

#include "game/effects/DrawObject.h"
#include "game/effects/ValueRamp.h"

namespace Korvo {
class MemoryImage;
}

class EffectGo;

class EffectGoListener {
public:
    virtual ~EffectGoListener() = default;
    // The banner has faded out; it is deleted by its manager afterwards.
    virtual void OnEffectGoDone(EffectGo* effect) = 0;
    // The notify tick was reached.
    virtual void OnEffectGoCount(EffectGo* effect) = 0;
};

class EffectGo : public DrawObject {
public:
    static constexpr float kFadeInStep = 6.375f; // 255 in 40 ticks
    static constexpr float kLeaveScale = 1.1f;
    static constexpr int kGrowTicks = 75;

    // The image is only referred to; null draws nothing and the banner keeps
    // its timing. The hold counts from the start, so a hold shorter than the
    // fade-in still waits for the full fade-in. fadeOutTicks below 1 count
    // as 1.
    EffectGo(Korvo::MemoryImage* image, float x, float y, int holdTicks, EffectGoListener* listener,
             int fadeOutTicks);

    void Update() override;
    void Draw(Korvo::Graphics* g) override;
    void DetachListener() override { mListener = nullptr; }

    // While set (above 0) the banner only counts: at that tick the listener
    // hears OnEffectGoCount and the count starts over from 0, unset.
    void SetNotifyTick(int tick) { mNotifyTick = tick; }
    // How the banner grows while it leaves: toward scaleTarget by
    // (scaleTarget - 1) / growTicks a tick (growTicks below 1 count as 1).
    void SetLeave(float scaleTarget, int growTicks)
    {
        mLeaveScale = scaleTarget;
        mGrowTicks = growTicks < 1 ? 1 : growTicks;
    }

    int GetHoldTicks() const { return GetValueInt(); }
    int GetPhase() const { return mPhase; }
    int GetAlpha() const { return static_cast<int>(mAlpha.value); }
    float GetScale() const { return mScale.value; }

private:
    Korvo::MemoryImage* mImage;
    float mX;
    float mY;
    ValueRamp mAlpha{0.0f, 255.0f, kFadeInStep};
    ValueRamp mScale{1.0f, 1.0f, 0.0f};
    int mPhase = 0;
    int mTicks = 0;
    int mFadeOutTicks;
    EffectGoListener* mListener;
    int mNotifyTick = 0;
    float mLeaveScale = kLeaveScale;
    int mGrowTicks = kGrowTicks;
};
