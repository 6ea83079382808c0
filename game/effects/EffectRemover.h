// Lightning that flies from one point to several targets at once, each
// flight on its own arc, dropping sparks all the way, and that reports each
// arrival and, after the last spark has faded, the end. The board's remover
// bonus sends it to the tiles it takes away; the clothes jewel sends one to
// the clothes bar.
#pragma once

#include "game/effects/DrawObject.h"
#include "game/effects/ImageHolder.h"
#include "graphics/Color.h"
#include "graphics/Rect.h"

#include <memory>
#include <vector>

class EffectRemover;
class Particle;
class PathAnimObject;
struct Trajectory;

class EffectRemoverListener {
public:
    virtual ~EffectRemoverListener() = default;
    // Once, after the last flight arrived and its last spark faded.
    virtual void OnRemoverDone(EffectRemover* effect);
    // Once for each target, when its flight arrives.
    virtual void OnRemoverReached(EffectRemover* effect, int target);
};

class EffectRemover : public DrawObject {
public:
    // What each flight loads; its frames are never drawn (only the sparks
    // are), but they keep the flight's place and scale.
    static constexpr const char* kAnimationFile = "data/remover.anim";
    // The spark picture, a resource id.
    static constexpr const char* kSparkImage = "IMAGE_LIGHTNING";

    // One flight from (x, y) to each target; the listener may be null.
    EffectRemover(int x, int y, const std::vector<Korvo::Point>& targets, EffectRemoverListener* listener);
    ~EffectRemover() override;
    EffectRemover(const EffectRemover&) = delete;
    EffectRemover& operator=(const EffectRemover&) = delete;

    // Drops the sparks, tells the arrivals, and ends once every flight has
    // arrived and no spark is left.
    void Update() override;
    // Moves the flights and the sparks; faded sparks go at once.
    void UpdateF(float step) override;
    // The sparks only; without 3D acceleration every second one.
    void Draw(Korvo::Graphics* g) override;
    void DetachListener() override { mListener = nullptr; }

    int FlightCount() const { return static_cast<int>(mFlights.size()); }
    PathAnimObject& Flight(int i) const { return *mFlights[static_cast<size_t>(i)].animation; }
    bool IsReached(int i) const { return mReached[static_cast<size_t>(i)]; }
    bool AllArrived() const { return mAllArrived; }
    int SparkCount() const { return static_cast<int>(mSparks.size()); }
    const Particle& Spark(int i) const { return *mSparks[static_cast<size_t>(i)]; }
    int Ticks() const { return mTicks; }
    EffectRemoverListener* GetListener() const { return mListener; }

    // The colours of the sparks that are not white, flight by flight; a
    // sixth flight starts the table again.
    static Korvo::Color FlightColor(int flight);

private:
    struct FlightPath {
        std::unique_ptr<Trajectory> path;
        std::unique_ptr<PathAnimObject> animation;
    };

    void DropSpark(int flight);

    std::vector<FlightPath> mFlights;
    std::vector<bool> mReached;
    std::vector<std::unique_ptr<Particle>> mSparks;
    int mTicks = 0;
    bool mAllArrived = false;
    EffectRemoverListener* mListener = nullptr;
    ImageHolder mSparkImage;
};
