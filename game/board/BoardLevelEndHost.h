// What the end of a level asks of the board: its state, the layout played,
// the clock and the bands' labels, the level's and the jewels' figures, the
// banners and effects over it, the pause and shadow of its pop-ups, and the
// next level's start. The board answers; a test answers with a small fake,
// so that the level's end is driven without a whole board.
#pragma once

#include <cstdint>
#include <string>

class BoardClock;
class BoardFrames;
class EffectGo;
class Layout_t;
struct LayoutItem;
namespace Korvo {
class DialogListener;
}

class BoardLevelEndHost {
public:
    virtual ~BoardLevelEndHost() = default;

    // --- The state (BoardStates) and the layout --------------------------------------
    virtual int GetBoardState() const = 0;
    // The one way the state changes.
    virtual void EnterState(int state) = 0;
    virtual Layout_t* CurrentLayout() const = 0;

    // --- The clock and the bands ---------------------------------------------------
    virtual BoardClock& LevelClock() = 0;
    virtual void UpdateTimerText(int value) = 0;
    virtual BoardFrames& Frames() = 0;

    // --- The level's figures -------------------------------------------------------
    virtual int LevelMinutes() const = 0;
    virtual int LevelGlobalIndex() const = 0;
    virtual int JewelsTotal() const = 0;
    virtual int JewelsFound() const = 0;
    virtual int JewelPoints() const = 0;

    // --- What shows over the board ---------------------------------------------------
    virtual uint32_t PlaySound(const std::string& name) = 0;
    // The board's size, around whose centre the banners stand.
    virtual int BoardWidth() const = 0;
    virtual int BoardHeight() const = 0;
    // The banner joins the effects over the board, which own it.
    virtual void ShowBanner(EffectGo* banner) = 0;
    virtual void DropModeCursor() = 0;
    virtual void FadeTile(LayoutItem* tile, int delay, int ticks) = 0;
    virtual void FadeGameTypeOut() = 0;

    // --- The pop-ups and the pause they hold ---------------------------------------------
    // One more hold on the board's pause.
    virtual void HoldPause() = 0;
    virtual void FadeShadowOut() = 0;
    virtual void Darken(int alpha) = 0;
    // Who hears the tally's close.
    virtual Korvo::DialogListener* TallyListener() = 0;
    virtual void ShowNoMovesDialog() = 0;
    virtual void ShowLoseDialog() = 0;
    // The game in progress dropped and "NoMoreMoves" flown in.
    virtual void FlyNoMoreMoves() = 0;

    // --- The next level --------------------------------------------------------------
    virtual bool StartLevel(bool fresh) = 0;
    virtual bool HostingMiniGame() const = 0;
    virtual bool StoryShowing() const = 0;
    virtual void StartMiniGame() = 0;
};
