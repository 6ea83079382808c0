// What the answers to the layout ask of the board: its layout and size, the
// level's game type and place, the bands' labels, the effect managers and
// the ends of the tile effects they report to, its sounds, tips and
// messages, the buttons' states, the end of play checked or the level
// completed, and the developer's account of the first free pair.
#pragma once

#include <cstdint>
#include <string>

class BoardEffects;
class BoardFrames;
class BoardTileEffects;
class Layout_t;

class BoardPlayHost {
public:
    virtual ~BoardPlayHost() = default;

    virtual Layout_t* CurrentLayout() const = 0;
    virtual int BoardWidth() const = 0;
    virtual int BoardHeight() const = 0;
    virtual int LevelGameType() const = 0;
    virtual int LevelStageIndex() const = 0;
    virtual int LevelPosition() const = 0;
    virtual BoardFrames& Frames() = 0;
    virtual BoardEffects& Effects() = 0;
    // Where the effects started on the tiles report their ends.
    virtual BoardTileEffects& EffectEnds() = 0;
    virtual uint32_t PlaySound(const std::string& name) = 0;
    virtual void ShowTip(int tipId, int x, int y, bool force, bool withArrow) = 0;
    virtual void ShowFlyMessage(const std::string& textKey, int dialogId) = 0;
    virtual void UpdateButtonStates() = 0;
    virtual void CheckEndOfPlay() = 0;
    // The level's end as when its layout is cleared.
    virtual void CompleteLevel() = 0;
    // For the developer's output: the score, the pairs and the first one.
    virtual void TellFirstPair() = 0;
};
