// A tile's picture fading away where the tile stood: fully shown during its
// start delay, then gone over the given number of ticks. Its tag is 1, and
// it carries a pointer for its creator (the tile it shows).
#pragma once

#include "game/effects/AlphaStaticImage.h"
#include "game/effects/DrawObject.h"

namespace Korvo {
class MemoryImage;
}

class SimpleEffect2 : public DrawObject {
public:
    // The image is only referred to (null draws nothing; the fade keeps its
    // timing). fadeTicks below 1 count as 1.
    SimpleEffect2(float x, float y, Korvo::MemoryImage* image, void* user, int startDelay, int fadeTicks);

    void Update() override;
    void Draw(Korvo::Graphics* g) override;

    void* GetUser() const { return mUser; }
    int GetAlpha() const { return static_cast<int>(mPicture.alpha); }

    AlphaStaticImage mPicture;

private:
    void* mUser;
    int mStartDelay;
};
