// The heroine's wings on the clothes screen: the picture folds in (narrower
// and a little taller) and opens again, resting between the moves for
// varied times, and throws a burst of sparkles each time the wings are fully
// open. It never finishes; its owner deletes it.
#pragma once

#include "game/effects/DrawObject.h"
#include "game/effects/ObjectsManager.h"
#include "graphics/Rect.h"

#include <iterator>

namespace Korvo {
class MemoryImage;
}

class EffectWings : public DrawObject {
public:
    static constexpr const char* kBurstFile = "particles/girlwings.ini";
    // The rests, in ticks, taken in turn after each move (the first before
    // the first move).
    static constexpr int kHolds[] = {100, 150, 30, 160, 50, 50};
    static constexpr int kHoldCount = static_cast<int>(std::size(kHolds));
    // The narrowest the wings fold to.
    static constexpr float kClosedScale = 0.05f;

    enum Phase { kClosing = 0, kOpening = 1 };

    // Centred on (x, y); the image is only referred to and may be null (only
    // the bursts are drawn then).
    EffectWings(int x, int y, Korvo::MemoryImage* image);

    void Update() override;
    void UpdateF(float step) override;
    // The bursts, then the wings over them.
    void Draw(Korvo::Graphics* g) override;

    // The box the 2D road draws the picture into at its scale now, with a
    // pixel more on each side for the rounding; empty without a picture.
    Korvo::Rect PlacedRect() const;
    // A box that holds every burst particle as the next draw shows it;
    // empty while none shows.
    Korvo::Rect BurstBounds() const;

    int GetPhase() const { return mPhase; }
    int GetHold() const { return mHold; }
    // Bursts started so far (also those whose file was missing).
    int BurstCount() const { return mBurstCount; }

    float x = 0.0f;
    float y = 0.0f;
    Korvo::MemoryImage* image = nullptr;
    // The size the picture is drawn at, over the flap's own scales (the
    // figure that wears the wings may be drawn smaller).
    float scale = 1.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float stepX = -0.031666666f;
    float stepY = 0.0033333334f;
    bool bursts = true;
    ObjectsManager burstEffects; // owning: the bursts

private:
    void NextHold();
    void Burst();

    int mPhase = kClosing;
    int mHold = kHolds[0];
    int mHoldIndex = 0;
    int mBurstCount = 0;
    bool mBurstMissingTold = false;
};
