/*
 * Draws a placed image, faded through the graphics' colorize mode, and reports where it lands.
 */
#include "game/effects/Picture.h"

#include "game/effects/EffectsApp.h"
#include "game/effects/MissingData.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

void Picture::Draw(Korvo::Graphics& g, float factor)
{
    if (!visible)
        return;
    if (image.Get() == nullptr) {
        effects::CountDrawnWithoutPicture("Picture");
        return;
    }
    const bool oldColorize = g.GetColorizeImages();
    // The alpha is scaled by factor / 255 and truncated: alpha 100 with factor 128 gives 50.
    if (color.mAlpha != 255) {
        g.SetColorizeImages(true);
        Korvo::Color c = color;
        c.mAlpha = static_cast<int>(static_cast<float>(color.mAlpha) * factor * (1.0f / 255.0f));
        g.SetColor(c);
    }
    effects::DrawPlacedImage(g, image.Get(), x, y, centred, smooth, srcRect);
    // Restores the caller's mode, which the fade may have switched on.
    g.SetColorizeImages(oldColorize);
}

float Picture::GetX() const { return effects::PlacedCoord(x, centred, srcRect.mWidth); }

float Picture::GetY() const { return effects::PlacedCoord(y, centred, srcRect.mHeight); }
