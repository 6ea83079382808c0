// Told when a swap flight has arrived: the board hears the second of the
// two EffectSinus flights of a swap bonus and exchanges the tiles then.
#pragma once

class SwapListener {
public:
    virtual ~SwapListener() = default;
    virtual void OnSwapDone() {}
};
