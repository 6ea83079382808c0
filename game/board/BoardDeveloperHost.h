// What the developer's keys ask of the board: its state and layout, the
// level's clock, the level dealt again, kept for the return from the
// clothes, or completed, the shuffle offer and the lost level, and a
// mini-game by id.
#pragma once

class BoardClock;
class Layout_t;

class BoardDeveloperHost {
public:
    virtual ~BoardDeveloperHost() = default;

    virtual int GetBoardState() const = 0;
    // The one way the state changes.
    virtual void EnterState(int state) = 0;
    virtual Layout_t* CurrentLayout() const = 0;
    virtual BoardClock& LevelClock() = 0;
    virtual void ReplayLevel() = 0;
    // The level played is kept for the return from another screen.
    virtual void KeepLevelForReturn() = 0;
    // The level's end as when its layout is cleared.
    virtual void CompleteLevel() = 0;
    virtual void ShowNoMovesDialog() = 0;
    virtual void ShowLoseDialog() = 0;
    virtual void HostMiniGame(int id) = 0;
};
