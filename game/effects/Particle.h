// Single sprite particles: a picture thrown with a velocity, falling with a
// vertical acceleration and fading by a fixed amount every frame step, so a
// fade of 3 lives 85 steps at most, whatever the step. Particle cycles the
// cells of its image; Particle2 shows one fixed part of its image and is
// drawn by its owner through DrawFaded. A null image draws nothing.
#pragma once

#include "game/effects/DrawObject.h"
#include "graphics/Rect.h"

namespace Korvo {
class MemoryImage;
}

class Particle : public DrawObject {
public:
    // The creator sets position, colour, alpha and fade afterwards.
    Particle(float vx, float vy, float ay, Korvo::MemoryImage* image);

    // Nothing once the alpha is 0 or below.
    void UpdateF(float step) override;
    // Nothing: the particle lives by its frame steps.
    void Update() override;
    bool IsFinished() override { return alpha <= 0.0f; }
    void Draw(Korvo::Graphics* g) override;

    float vx;
    float vy;
    float ay;
    float x = 0.0f;
    float y = 0.0f;
    float fade = 3.0f;
    int cell = 0;
    float alpha = 255.0f;
    int steps = 0;
    Korvo::MemoryImage* image; // never owned
    int colour[4] = {255, 255, 255, 255};
    float scale = 1.0f;
    bool additive = true;
    int cellInterval = 6;

protected:
    // One frame step of motion and fade, shared by both kinds.
    void Move(float step);
    // The image (its cell or srcRect) at the particle's place, colourised at
    // the alpha.
    void DrawAt(Korvo::Graphics* g, const Korvo::Rect& srcRect, int drawAlpha, bool twiceIn3D);
};

class Particle2 : public Particle {
public:
    Particle2(float vx, float vy, float ay, Korvo::MemoryImage* image, const Korvo::Rect& srcRect);

    void UpdateF(float step) override;
    // Draws nothing: see DrawFaded.
    void Draw(Korvo::Graphics* g) override;
    // The part of the image at alpha x factor / 255.
    void DrawFaded(Korvo::Graphics* g, float factor);

    Korvo::Rect srcRect;
};
