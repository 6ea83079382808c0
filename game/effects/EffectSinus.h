// One picture flying on an arc from one point to another with a trail of
// sparks: the board's swap bonus sends two of them, one each way between the
// swapped tiles. The creator gives the flight its animation and picture and
// restarts it (loading an animation file moves a path animation a step).
#pragma once

#include "game/effects/DrawObject.h"
#include "game/effects/ImageHolder.h"

#include <memory>
#include <vector>

class Particle;
class PathAnimObject;
class SwapListener;
struct Trajectory;

class EffectSinus : public DrawObject {
public:
    // The spark picture, a resource id.
    static constexpr const char* kSparkImage = "IMAGE_SPARKLE";

    // Two equal points make no flight: the effect is finished at once and
    // never tells its listener. The listener may be null.
    EffectSinus(int x1, int y1, int x2, int y2, SwapListener* listener);
    ~EffectSinus() override;
    EffectSinus(const EffectSinus&) = delete;
    EffectSinus& operator=(const EffectSinus&) = delete;

    // Runs the flight's frames, tells the arrival once and drops sparks on
    // the way; finished once arrived and the last spark has faded.
    void Update() override;
    void UpdateF(float step) override;
    // The flight while it flies, then the sparks.
    void Draw(Korvo::Graphics* g) override;
    void DetachListener() override { mListener = nullptr; }

    // Null when the points were equal.
    PathAnimObject* GetFlight() const { return mFlight.get(); }
    bool IsArrived() const { return mArrivedTold; }
    int SparkCount() const { return static_cast<int>(mSparks.size()); }
    const Particle& Spark(int i) const { return *mSparks[static_cast<size_t>(i)]; }
    int Ticks() const { return mTicks; }
    SwapListener* GetListener() const { return mListener; }

private:
    void DropSparks();

    std::unique_ptr<Trajectory> mPath;
    std::unique_ptr<PathAnimObject> mFlight;
    std::vector<std::unique_ptr<Particle>> mSparks;
    int mTicks = 0;
    bool mArrivedTold = false;
    bool mPictureChecked = false;
    SwapListener* mListener = nullptr;
    ImageHolder mSparkImage;
};
