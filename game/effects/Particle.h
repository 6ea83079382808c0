// One spark of a picture: it falls under its own acceleration, fades by a
// fixed amount every frame step and steps through the picture's cells. The
// flights (EffectRemover, EffectSinus) drop them along their way.
#pragma once

#include "game/effects/DrawObject.h"

namespace Korvo {
class MemoryImage;
}

class Particle : public DrawObject {
public:
    // The image is only referred to and may be null (nothing is drawn). The
    // creator then sets the position, colour, alpha and fade.
    Particle(float vx, float vy, float ay, Korvo::MemoryImage* image);

    // Moving and fading are counted per frame step; the fade is taken whole
    // whatever the step, so a spark lives the same number of steps at any
    // frame rate.
    void UpdateF(float step) override;
    // Nothing but the finished flag: the particle lives by its frame steps.
    void Update() override;
    void Draw(Korvo::Graphics* g) override;
    bool IsFinished() override { return alpha <= 0.0f; }

    float vx = 0.0f;
    float vy = 0.0f;
    float ay = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float fade = 3.0f;
    int cell = 0;
    float alpha = 255.0f;
    int steps = 0;
    Korvo::MemoryImage* image = nullptr;
    int colour[4] = {255, 255, 255, 255}; // red, green, blue; the alpha is the particle's
    float scale = 1.0f;
    bool additive = true;
    int cellInterval = 6; // steps a cell is shown
};
