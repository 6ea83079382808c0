// Particle bursts from effect-scene files (the folder "particles"), started
// at a point: EffectParticle plays a named scene, EffectMultiply the burst of
// a done item by its kind. Each ends when its scene does; a scene file that
// is missing or holds no emitter ends on the first update.
#pragma once

#include "game/effects/DrawObject.h"
#include "game/effects/EffectScene.h"

#include <string>

class EffectParticle : public DrawObject {
public:
    EffectParticle(float x, float y, const std::string& sceneFile);

    void Update() override;
    void UpdateF(float step) override;
    void Draw(Korvo::Graphics* g) override;

    EffectScene mScene;
};

class EffectMultiply : public EffectParticle {
public:
    // 0 strawberry, 1 bilberry, 2 mushroom, any other the plain burst.
    static std::string SceneOfKind(int kind);

    EffectMultiply(float x, float y, int kind);
};
