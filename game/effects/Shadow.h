// The darkening of the whole screen behind a dialog over the board: black
// rising by 4 a tick to its target (80 unless the creator sets another),
// and after FadeOut falling by 4 a tick until it is gone.
#pragma once

namespace Korvo {
class Graphics;
}

class Shadow {
public:
    static constexpr int kStep = 4;
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;

    // One tick; true once it has faded out to 0 after FadeOut.
    bool Update();
    void Draw(Korvo::Graphics* g);
    void FadeOut() { mFadingOut = true; }

    bool IsDone() const { return mDone; }
    // Its darkness changes at the next tick (or the shadow goes then): a
    // shadow at its target stays as it is drawn.
    bool Fading() const { return !mDone && (mFadingOut || alpha < target); }

    int alpha = 0;
    int target = 80;

private:
    bool mFadingOut = false;
    bool mDone = false;
};
