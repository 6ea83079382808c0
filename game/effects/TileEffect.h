// An effect that lives on one tile of a layout (a blink, a collect flash):
// the layout hands it its own fade before every draw, so the effect fades in
// and out with the tiles it stands on.
#pragma once

#include "game/effects/DrawObject.h"

class TileEffect : public DrawObject {
public:
    // The owner's fade, 0 (gone) to 255 (fully shown); scales the effect's
    // own alpha when it draws.
    float mFade = 255.0f;
};
