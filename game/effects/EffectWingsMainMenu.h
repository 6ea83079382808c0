// The heroine on the main menu: she sways on a small loop, her wings beat
// (two pictures, shown in turn), and now and then her wings throw a burst of
// sparkles. Her owner places her (x, y: the picture's top left corner) and
// deletes her; she never finishes.
#pragma once

#include "game/effects/DrawObject.h"
#include "game/effects/ImageHolder.h"
#include "game/effects/ObjectsManager.h"
#include "graphics/Rect.h"

#include <memory>

class PathAnimObject;
struct Trajectory;

class EffectWingsMainMenu : public DrawObject {
public:
    static constexpr const char* kBurstFile = "particles/girlgreatwings2.ini";
    static constexpr const char* kImages[2] = {"IMAGE_MAIN_GIRL1", "IMAGE_MAIN_GIRL2"};
    // Ticks each picture is shown, and between two bursts.
    static constexpr int kFlipTicks = 20;
    static constexpr int kBurstTicks = 100;
    // Where the bursts start, from the picture's corner: between her wings.
    static constexpr int kBurstX = 219;
    static constexpr int kBurstY = 183;

    EffectWingsMainMenu();
    ~EffectWingsMainMenu() override;
    EffectWingsMainMenu(const EffectWingsMainMenu&) = delete;
    EffectWingsMainMenu& operator=(const EffectWingsMainMenu&) = delete;

    void Update() override;
    void UpdateF(float step) override;
    // The bursts, then the heroine over them.
    void Draw(Korvo::Graphics* g) override;

    // Where her picture lands on the 2D road (whole pixels); empty without
    // one.
    Korvo::Rect PlacedRect() const;
    // A box that holds every burst particle as the next draw shows it (its
    // glow too); empty while none shows.
    Korvo::Rect BurstBounds() const;

    // 0 or 1: which of the two pictures is shown.
    int GetImageIndex() const { return mImageIndex; }
    int Ticks() const { return mTicks; }
    // Bursts started so far (also those whose file was missing).
    int BurstCount() const { return mBurstCount; }
    PathAnimObject& Flight() const { return *mFlight; }

    float x = 0.0f;
    float y = 0.0f;
    bool bursts = true;
    ImageHolder images[2];
    ObjectsManager burstEffects; // owning: the bursts

private:
    void Burst();

    std::unique_ptr<Trajectory> mPath;
    std::unique_ptr<PathAnimObject> mFlight;
    int mImageIndex = 0;
    int mFlip = kFlipTicks;
    int mTicks = 0;
    int mBurstCount = 0;
    bool mBurstMissingTold = false;
};
