/*
 * Lays out a row of equal places and turns pointer events into hover state and hint requests.
 * Build derives positions and totals from placeW and placeH, so these must be set first. Reset
 * then decides which places respond, and Draw picks each look from the same flags.
 */
#include "game/minigames/ISpy/HintStrip.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

void HintStrip::Build(HintPlaceListener* owner, int x, int y)
{
    listener = owner;
    originX = x;
    originY = y;
    for (int i = 0; i < kPlaces; ++i) {
        places[i].x = originX + i * (placeW + kSpacing);
        places[i].y = originY;
    }
    // Counts a gap after the last place too: with placeW 40 the total is 250, though that place
    // ends at 240.
    totalW = kPlaces * kSpacing + kPlaces * placeW;
    totalH = placeH;
}

void HintStrip::Reset(int allowance, bool itemsLeft)
{
    for (int i = 0; i < kPlaces; ++i) {
        places[i].hover = false;
        places[i].enabled = i < allowance && itemsLeft;
    }
}

bool HintStrip::InStrip(int x, int y) const
{
    return x >= originX && x < originX + totalW && y >= originY && y < originY + totalH;
}

bool HintStrip::InPlace(const Place& place, int x, int y) const
{
    return x >= place.x && x < place.x + placeW && y >= place.y && y < place.y + placeH;
}

void HintStrip::MouseMove(int x, int y)
{
    if (!InStrip(x, y))
        return;
    for (Place& place : places)
        place.hover = place.enabled && InPlace(place, x, y);
}

void HintStrip::MouseUp(int x, int y)
{
    if (!InStrip(x, y))
        return;
    for (const Place& place : places) {
        if (place.enabled && InPlace(place, x, y)) {
            if (listener != nullptr)
                listener->OnHintRequested();
            return;
        }
    }
}

void HintStrip::Draw(Korvo::Graphics& g)
{
    if (picture.GetImage() == nullptr)
        return;
    for (const Place& place : places) {
        // The picture holds normal, lit and disabled cells side by side; with placeW 40 a disabled
        // place copies from x 80.
        const int column = !place.enabled ? 2 : place.hover ? 1 : 0;
        g.DrawImage(picture.GetImage(), place.x, place.y, Korvo::Rect(column * placeW, 0, placeW, placeH));
    }
}
