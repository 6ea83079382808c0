// A found item leaves the room: a short pop animation on its place
// ("data/finditem.anim" with the item's picture as every cel), then its
// picture flies straight to the room's end point in 70 frame steps whatever
// the distance, dropping sparkles, and fades out there at 4 a tick. Its
// listener hears the end once the fade is over and the last sparkle gone.
#pragma once

#include "core/Transform2D.h"
#include "game/effects/AnimObject2.h"
#include "game/effects/DrawObject.h"

#include <memory>
#include <vector>

class Item_t;
class Particle;
class SpriteDescr;

namespace Korvo {
class MemoryImage;
}

class EffectRemoveItemListener {
public:
    virtual ~EffectRemoveItemListener() = default;
    virtual void OnRemoveItemDone() {}
};

class EffectRemoveItem : public DrawObject {
public:
    static constexpr const char* kAnimFile = "data/finditem.anim";
    static constexpr float kFlightSteps = 70.0f;

    enum Phase { kPop = 0, kFlight = 1, kFade = 2 };

    EffectRemoveItem(const Item_t& item, int targetX, int targetY, EffectRemoveItemListener* listener);
    ~EffectRemoveItem() override;
    EffectRemoveItem(const EffectRemoveItem&) = delete;
    EffectRemoveItem& operator=(const EffectRemoveItem&) = delete;

    void Draw(Korvo::Graphics* g) override;
    void DrawTransformed(Korvo::Graphics*) override {}
    void Update() override;
    void UpdateF(float step) override;
    void DetachListener() override { listener = nullptr; }

    int SparkleCount() const { return static_cast<int>(sparkles.size()); }

    float startX = 0, startY = 0;
    float targetX = 0, targetY = 0;
    float x = 0, y = 0;
    float speed = 0;
    float angle = 0;
    float scaleX = 1, scaleY = 1;
    float distance = 0;
    float alpha = 255;
    float alphaStep = 0;
    Korvo::MemoryImage* image = nullptr; // the item's, never owned
    Korvo::Transform2D transform;
    int phase = kPop;
    EffectRemoveItemListener* listener = nullptr;
    std::vector<std::unique_ptr<Particle>> sparkles;
    AnimObject2 anim;
    std::unique_ptr<SpriteDescr> sprite;

private:
    void SpawnSparkle();
};
