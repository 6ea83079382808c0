// What the ends of the tile effects ask of the board: its sounds, the end
// of play checked, the layout the effects ran on, the effect managers, and
// the bonus change finished by the play's scoring.
#pragma once

#include <cstdint>
#include <string>

class BoardEffects;
class Layout_t;

class BoardTileEffectsHost {
public:
    virtual ~BoardTileEffectsHost() = default;

    virtual uint32_t PlaySound(const std::string& name) = 0;
    virtual void CheckEndOfPlay() = 0;
    virtual Layout_t* CurrentLayout() const = 0;
    virtual BoardEffects& Effects() = 0;
    // A bonus change has ended on its tiles: play goes on from it.
    virtual void FinishBonusChange() = 0;
};
