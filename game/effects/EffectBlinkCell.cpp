/*
 * Blinks one picture by steering its alpha ramp. The constructor sets up the first rise, each true
 * result of the picture's own Update ends a half blink and turns target and step round, and the
 * effect finishes after the wanted number of full blinks.
 */
#include "game/effects/EffectBlinkCell.h"

#include <algorithm>

EffectBlinkCell::EffectBlinkCell(int x, int y, Korvo::MemoryImage* image, int startDelay, int halfBlinkTicks,
                                 bool centred, int blinks)
    : mStep(halfBlinkTicks > 0 ? std::max(255 / halfBlinkTicks, 1) : 255), mBlinks(std::max(blinks, 0))
{
    mPicture.x = static_cast<float>(x);
    mPicture.y = static_cast<float>(y);
    mPicture.centred = centred;
    mPicture.SetImage(image);
    mPicture.delay = std::max(startDelay, 0);
    mPicture.alpha = 0.0f;
    mPicture.target = 255.0f;
    mPicture.step = static_cast<float>(mStep);
}

void EffectBlinkCell::Update()
{
    if (mFinished || !mPicture.Update())
        return;
    // A target above 0 means the rise has just ended; only the end of a fall counts as a blink.
    if (mPicture.target > 0.0f) {
        // Fully shown: fall back.
        mPicture.target = 0.0f;
        mPicture.step = -static_cast<float>(mStep);
        return;
    }
    // Gone again: one blink more.
    ++mBlinksDone;
    if (mBlinks > 0 && mBlinksDone >= mBlinks) {
        mFinished = true;
        return;
    }
    mPicture.target = 255.0f;
    mPicture.step = static_cast<float>(mStep);
}

void EffectBlinkCell::Draw(Korvo::Graphics* g)
{
    if (g == nullptr || mFinished)
        return;
    mPicture.Draw(*g, mFade);
}
