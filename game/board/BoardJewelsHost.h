// What the jewels and the clothes bar ask of the board: its layout and size
// (where jewels may stand), the stage played and its place, the listener of
// their tips, the effect managers, its sounds, and the way to the clothes.
#pragma once

#include <cstdint>
#include <string>

class BoardEffects;
class Layout_t;
class Stage;
namespace Korvo {
class DialogListener;
}

class BoardJewelsHost {
public:
    virtual ~BoardJewelsHost() = default;

    virtual Layout_t* CurrentLayout() const = 0;
    virtual int BoardWidth() const = 0;
    virtual int BoardHeight() const = 0;
    virtual Stage* LevelStage() const = 0;
    virtual int LevelStageIndex() const = 0;
    // Who hears the jewels' tips.
    virtual Korvo::DialogListener* TipListener() = 0;
    virtual BoardEffects& Effects() = 0;
    virtual uint32_t PlaySound(const std::string& name) = 0;
    // The bar has bought a piece: to the clothes, the level kept.
    virtual void LeaveForClothes() = 0;
};
