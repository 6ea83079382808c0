// The hint over an item still to be found: "data/ispyhint.anim" playing on
// the centre of the item's picture, with the picture IMAGE_ISPYHINT (the
// file gives the frames and their timing). It lasts 1500 updates, however
// long the animation runs, unless the game removes it earlier.
#pragma once

#include "game/effects/AnimObject2.h"
#include "game/effects/DrawObject.h"

class Item_t;

class EffectHint : public DrawObject {
public:
    static constexpr const char* kAnimFile = "data/ispyhint.anim";
    static constexpr int kLifeTicks = 1500;

    explicit EffectHint(const Item_t& item);

    void Draw(Korvo::Graphics* g) override;
    void DrawTransformed(Korvo::Graphics*) override {}
    void Update() override;

    AnimObject2 anim;
    int ticksLeft = kLifeTicks;
    int posX = 0, posY = 0;
};
