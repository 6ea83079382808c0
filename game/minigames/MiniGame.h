// What the board knows of a mini-game it hosts between levels, and what a
// game tells the board back. The host owns the game from the factory's
// Create to Destroy; it sets `listener` before the first Update, drives the
// game every tick and draw, forwards the pointer (never the keys), and takes
// over once the game reports itself finished.
#pragma once

#include "graphics/Rect.h"

#include <vector>

namespace Korvo {
class Graphics;
}

class MiniGameListener {
public:
    virtual ~MiniGameListener() = default;
    // Reserved; no game sends it.
    virtual void OnMiniGameEvent0() {}
    // The game is over: solved and its closing animation done, or skipped.
    // Sent exactly once.
    virtual void OnMiniGameFinished() {}
    // The player solved the game; never sent for a skipped game.
    virtual void OnMiniGameWon() {}
};

class MiniGame {
public:
    MiniGame() = default;
    MiniGame(const MiniGame&) = delete;
    MiniGame& operator=(const MiniGame&) = delete;
    virtual ~MiniGame() = default;

    // Deletes the whole game (the widget it is part of).
    virtual void Destroy() { delete this; }
    // Resets the game to its opening state; called once per game.
    virtual void Start() {}
    virtual void Stop() {}
    virtual void Draw(Korvo::Graphics*) {}
    // One 10 ms tick.
    virtual void Update() {}
    // Something in the game's picture changes at the next update (or changed
    // at the last one): the host draws it again. The pointer and the host's
    // own calls (Hint, Skip, Start, Stop) draw it anyway. A game that does
    // not tell is drawn at every update.
    virtual bool Moving() const { return true; }
    // Where the picture changed at the last update, or at the last UpdateF
    // where the framework steps between updates (the host's coordinates),
    // for a host that redraws only those areas: false when the game cannot
    // tell, and the host draws it whole; true with no area when nothing of
    // it changed.
    virtual bool ChangedAreas(std::vector<Korvo::Rect>&) const { return false; }
    virtual void UpdateF(float) {}
    virtual void MouseMove(int, int) {}
    // The click count is signed as the framework's: negative for the right
    // button (its absolute value the count), 3 for the middle one.
    virtual void MouseUp(int, int, int) {}
    virtual void MouseDown(int, int, int) {}
    virtual void MouseDrag(int, int) {}
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void KeyUp(int) {}
    // The player gives up on the game; it then finishes without a bonus.
    virtual void Skip() { skipped = 1; }
    virtual void Hint() {}

    // The game covers the whole screen: the host skips its own background
    // and layout while the game runs and is not closing.
    unsigned char drawsFullScreen = 0;
    // Set by the host when it starts to close the game.
    unsigned char closing = 0;
    // The player skipped the game: no completion bonus, no win.
    unsigned char skipped = 0;
    MiniGameListener* listener = nullptr;
};
