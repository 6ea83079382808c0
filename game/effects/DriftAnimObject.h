// A frame animation tiled over an area and scrolled (clouds, water): its
// sprite's cell repeats across the area, shifted by an offset that grows by
// the speed each frame step and wraps after one cell.
//
// Extra keys of its animation file's section "Main": SpeedX, SpeedY (pixels
// per step), Width, Height (the area, from the animation's X, Y).
#pragma once

#include "game/effects/AnimObject2.h"

class DriftAnimObject : public AnimObject2 {
public:
    // Areas are at most this wide and high; a file asking for more gets this.
    static constexpr int kMaxArea = 8192;

    void Draw(Korvo::Graphics* g) override;
    void UpdateF(float step) override;
    void Load(IniSection* main, IniSection* spriteSection, const std::string& fileName) override;
    void SetSpriteByName(const std::string& fileName) override;
    void SetSprite(SpriteDescr* descr) override;
    void Restart() override;

    float offsetX = 0.0f, offsetY = 0.0f;
    float speedX = 0.0f, speedY = 0.0f;
    int cellWidth = 0, cellHeight = 0; // the sprite's active rectangle
    int areaWidth = 0, areaHeight = 0;
    int originX = 0, originY = 0;

private:
    void TakeCellSize();
};
