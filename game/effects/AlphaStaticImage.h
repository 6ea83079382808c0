// A positioned image that waits a number of update ticks, tells its listener
// that the wait is over, and then fades its alpha towards a target. Also the
// small fade-in counter AlphaFadeIn.
//
// The image follows the same ownership rule as Picture (ImageHolder): loaded
// by name it belongs to the object, given with SetImage it belongs to
// someone else; a copy never shares an owned image, a move hands it over.
#pragma once

#include "game/effects/ImageHolder.h"
#include "graphics/Rect.h"

#include <string>

namespace Korvo {
class Graphics;
class MemoryImage;
} // namespace Korvo

class AlphaStaticImageListener {
public:
    virtual ~AlphaStaticImageListener() = default;
    // The start delay has just run out.
    virtual void OnDelayElapsed() = 0;
};

class AlphaStaticImage {
public:
    AlphaStaticImage() = default;

    void Load(const std::string& fileName) { image.Load(fileName); }
    void SetImage(Korvo::MemoryImage* newImage) { image.Borrow(newImage); }
    void ReleaseImage() { image.Release(); }

    // One update tick: first the delay counts down, then the alpha moves by
    // step towards the target. True once the alpha equals the target.
    bool Update();
    // The alpha is not yet at its target: the image changes as it fades.
    bool Fading() const { return alpha != target; }
    // Nothing while the alpha is 0 or below; the image is modulated by white
    // at alpha x factor / 255.
    void Draw(Korvo::Graphics& g, float factor);

    float GetX() const;
    float GetY() const;

    bool centred = false;
    float x = 0.0f;
    float y = 0.0f;
    bool smooth = true;
    AlphaStaticImageListener* listener = nullptr;
    int delay = 0;
    float alpha = 0.0f;
    float target = 255.0f;
    float step = 0.01f;
    ImageHolder image;
    Korvo::Rect srcRect;
};

// An alpha that rises by 3 a tick from 0 and is done at 255.
struct AlphaFadeIn {
    void Update();

    bool done = false;
    int ticks = 0;
    int alpha = 0;
};
