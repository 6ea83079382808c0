// A darkening cover over the whole logical screen whose alpha steps toward a
// maximum and, after StartFadeOut, back to 0. The board lays it round a
// running mini-game; the screen transition runs it to black and back.
#pragma once

namespace Korvo {
class Graphics;
}

class BackShadow {
public:
    virtual ~BackShadow() = default;

    // Black at the alpha truncated to an integer over (0, 0, the
    // application's width and height); nothing at all while the alpha is 0.
    virtual void Draw(Korvo::Graphics& g);
    // One tick: alpha += step. Rising, it stops on the maximum; otherwise it
    // stops on 0. Either end sets done.
    virtual void Update();
    // The fade back to 0 at 1 a tick from the alpha it has.
    void StartFadeOut();
    // Its alpha changes at the next tick: a cover at either end stays as it
    // is drawn.
    bool Fading() const { return !done; }

    float alpha = 0.0f;
    bool done = false;
    int fadingOut = 0;
    float maximum = 80.0f;
    float step = 2.0f;
};
