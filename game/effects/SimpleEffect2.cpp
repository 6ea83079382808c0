/*
 * Holds a picture at full alpha for a delay, then fades it to zero and finishes.
 */
#include "game/effects/SimpleEffect2.h"

#include <algorithm>

SimpleEffect2::SimpleEffect2(float x, float y, Korvo::MemoryImage* image, void* user, int startDelay, int fadeTicks)
    : mUser(user), mStartDelay(std::max(startDelay, 0))
{
    mTag = 1;
    mPicture.centred = true;
    mPicture.x = x;
    mPicture.y = y;
    mPicture.SetImage(image);
    mPicture.alpha = 255.0f;
    mPicture.target = 0.0f;
    // Negative, to fall from 255 to 0: 10 ticks give -25.5. The max avoids a division by zero.
    mPicture.step = -255.0f / static_cast<float>(std::max(fadeTicks, 1));
}

void SimpleEffect2::Update()
{
    if (mFinished)
        return;
    // Ticks spent waiting do not fade: after a delay of 3, the fourth update takes the first step.
    if (mStartDelay > 0) {
        --mStartDelay;
        return;
    }
    mPicture.Update();
    // Sums of steps such as 255 / 7 stop a rounding error short of 0.
    if (mPicture.alpha < -mPicture.step * 1e-3f)
        mPicture.alpha = 0.0f;
    mFinished = mPicture.alpha == 0.0f;
}

void SimpleEffect2::Draw(Korvo::Graphics* g)
{
    if (g == nullptr || mFinished)
        return;
    mPicture.Draw(*g, 255.0f);
}
