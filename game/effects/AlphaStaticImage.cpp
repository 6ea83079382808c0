/*
 * Waits out a delay and then moves an image's alpha towards a target, one step per update tick.
 * Draw turns the alpha that Update left into a white tint, and AlphaFadeIn is a separate counter
 * that shares no state with it.
 */
#include "game/effects/AlphaStaticImage.h"

#include "game/effects/EffectsApp.h"
#include "game/effects/MissingData.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

bool AlphaStaticImage::Update()
{
    if (alpha == target)
        return true;
    if (delay >= 1) {
        --delay;
        if (delay == 0 && listener != nullptr)
            listener->OnDelayElapsed();
        return false;
    }
    alpha += step;
    // An overshoot lands on the target: alpha 250 with step 10 and target 255 reaches 260 and
    // becomes 255, so the equality test can end the fade.
    if ((step > 0.0f && alpha >= target) || (step < 0.0f && alpha <= target))
        alpha = target;
    return alpha == target;
}

void AlphaStaticImage::Draw(Korvo::Graphics& g, float factor)
{
    if (alpha <= 0.0f)
        return;
    if (image.Get() == nullptr) {
        effects::CountDrawnWithoutPicture("AlphaStaticImage");
        return;
    }
    const bool oldColorize = g.GetColorizeImages();
    if (alpha < 255.0f || factor < 255.0f) {
        g.SetColorizeImages(true);
        // Alpha 200 at factor 128 gives 100.
        g.SetColor(Korvo::Color(255, 255, 255, static_cast<int>(factor * alpha * (1.0f / 255.0f))));
    }
    effects::DrawPlacedImage(g, image.Get(), x, y, centred, smooth, srcRect);
    g.SetColorizeImages(oldColorize);
}

float AlphaStaticImage::GetX() const { return effects::PlacedCoord(x, centred, srcRect.mWidth); }

float AlphaStaticImage::GetY() const { return effects::PlacedCoord(y, centred, srcRect.mHeight); }

void AlphaFadeIn::Update()
{
    if (done)
        return;
    ++ticks;
    alpha += 3;
    if (alpha > 255)
        alpha = 255;
    done = alpha == 255;
}
