// A frame animation tiled over an area and scrolled (clouds, water): its
// sprite's cell repeats across the area, shifted by an offset that grows by
// the speed each frame step and wraps after one cell.
//
// Extra keys of its animation file's section "Main": SpeedX, SpeedY (pixels
// per step), Width, Height (the area, from the animation's X, Y).
#pragma once

#include "game/effects/AnimObject2.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"

#include <vector>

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

    // Where each tile's picture lands on the 2D road, on the screen, in
    // whole pixels, inside the area: the part of its cell that Draw shows,
    // less the rows and columns about the picture's pixels that are wholly
    // transparent. The tiles in the order Draw draws them.
    std::vector<Korvo::Rect> PlacedTiles();
    // The bounding box of the picture's pixels that are not wholly
    // transparent; empty when there are none.
    static Korvo::Rect InkBounds(Korvo::MemoryImage& image);

    float offsetX = 0.0f, offsetY = 0.0f;
    float speedX = 0.0f, speedY = 0.0f;
    int cellWidth = 0, cellHeight = 0; // the sprite's active rectangle
    int areaWidth = 0, areaHeight = 0;
    int originX = 0, originY = 0;

private:
    void TakeCellSize();
    // Calls visit(centreX, centreY, width, height) for each tile in the
    // order Draw draws them: where Draw places the sprite, from the area's
    // corner, and the tile's size cut at the area's far edges.
    template <typename Visit>
    void ForEachTile(Visit visit) const;

    // The picture mInk was found on, and its change count then.
    Korvo::MemoryImage* mInkOf = nullptr;
    int mInkChanges = 0;
    Korvo::Rect mInk;
};
