// What the story before a level asks of the board: its state, whether a
// pop-up holds it paused, and, at the story's end, the mini-game that comes
// next (the developer's choice of game taken first).
#pragma once

class BoardStoryHost {
public:
    virtual ~BoardStoryHost() = default;

    virtual int GetBoardState() const = 0;
    // A pop-up over the board holds it paused.
    virtual bool PauseHeld() const = 0;
    // The game the developer asked to start at the next activation, when
    // one waits, becomes the game hosted.
    virtual void TakeDeveloperGame() = 0;
    virtual void StartMiniGame() = 0;
};
