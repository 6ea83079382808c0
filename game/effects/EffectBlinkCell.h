// A picture that blinks on a tile: after a start delay its alpha rises from
// 0 to 255 and falls back to 0, again and again, until it has blinked the
// given number of times (0 blinks on for ever). The layout puts one on each
// tile of the pair it points the player to.
#pragma once

#include "game/effects/AlphaStaticImage.h"
#include "game/effects/TileEffect.h"

namespace Korvo {
class MemoryImage;
}

class EffectBlinkCell : public TileEffect {
public:
    // The image is only referred to. halfBlinkTicks sets the alpha step,
    // 255 / halfBlinkTicks (integer division), so a rise or a fall takes
    // about that many ticks.
    EffectBlinkCell(int x, int y, Korvo::MemoryImage* image, int startDelay, int halfBlinkTicks, bool centred,
                    int blinks);

    void Draw(Korvo::Graphics* g) override;
    void Update() override;

    // The alpha change per tick, at least 1: a half blink longer than 255
    // ticks would otherwise never move, and one of 0 ticks or fewer takes a
    // single tick.
    int GetStep() const { return mStep; }
    int GetBlinksDone() const { return mBlinksDone; }
    int GetBlinks() const { return mBlinks; }

    AlphaStaticImage mPicture;

private:
    int mStep = 255;
    int mBlinks = 0;
    int mBlinksDone = 0;
};
