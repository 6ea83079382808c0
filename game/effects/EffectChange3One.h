// One coloured ring of the change bonus: a ring picture drawn at random from
// the five colours grows from about a third of its size until it is two and
// a half times as large, fading by 5 a tick, and then tells its listener.
// Without its picture it draws nothing and keeps its timing.
#pragma once

#include "game/effects/DrawObject.h"
#include "game/effects/ImageHolder.h"

class EffectChange3Listener {
public:
    virtual ~EffectChange3Listener() = default;
    // The ring has grown to its full size; called once.
    virtual void OnChange3Done() = 0;
};

class EffectChange3One : public DrawObject {
public:
    static constexpr float kEndScale = 2.5f;
    static constexpr int kFadePerTick = 5;

    // Draws, in this order, the ring's colour, its start scale and its growth
    // from the C library's generator.
    EffectChange3One(float x, float y, EffectChange3Listener* listener, bool additive);

    void Update() override;
    void Draw(Korvo::Graphics* g) override;
    void DetachListener() override { mListener = nullptr; }

    float GetScale() const { return mScale; }
    float GetGrowth() const { return mGrowth; }
    int GetAlpha() const { return mAlpha; }

private:
    float mX;
    float mY;
    EffectChange3Listener* mListener;
    bool mAdditive;
    int mColour; // 0 blue, 1 green, 2 purple, 3 yellow, 4 red
    ImageHolder mImage;
    float mScale;
    float mGrowth;
    int mAlpha = 255;
};
