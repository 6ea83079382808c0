/*
 * Covers an area with copies of one sprite cell and scrolls them by an offset that UpdateF
 * advances. Draw and PlacedTiles both walk the tiles through ForEachTile, so drawing and reported
 * positions follow the same order. The base class's position and the sprite's active rectangle
 * serve as per-tile scratch while drawing, which is why the area's corner and the cell size are
 * kept in separate fields. Those fields are filled by Load and refreshed by the sprite setters,
 * and must be set before tiles can appear.
 */
#include "game/effects/DriftAnimObject.h"

#include "core/IniFile.h"
#include "game/effects/EffectsParse.h"
#include "game/effects/MissingData.h"
#include "game/effects/SpriteDescr.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

constexpr float kSpeedLimit = 1.0e4f;

// Reaching a full cell in either direction restarts at 0 and drops the excess: with a cell of 100,
// an offset of 98 moved by 3 becomes 0, not 1. A cell of 0 always gives 0.
float Wrap(float offset, int cell)
{
    return std::fabs(offset) >= static_cast<float>(cell) ? 0.0f : offset;
}

// The first tile's edge: one cell before the offset, or 0 when there is none.
float FirstEdge(float offset, int cell) { return offset == 0.0f ? 0.0f : offset - static_cast<float>(cell); }

} // namespace

// Taken when the sprite is set, because Draw later overwrites the active rectangle with each
// tile's size. Without a sprite both sizes are 0, which stops Draw and PlacedTiles early.
void DriftAnimObject::TakeCellSize()
{
    cellWidth = sprite != nullptr ? sprite->activeRect.mWidth : 0;
    cellHeight = sprite != nullptr ? sprite->activeRect.mHeight : 0;
}

void DriftAnimObject::Load(IniSection* main, IniSection* spriteSection, const std::string& fileName)
{
    // The base must load first: the origin is taken from the position it leaves in x and y, and
    // the cell size from its sprite.
    AnimObject2::Load(main, spriteSection, fileName);
    originX = static_cast<int>(x);
    originY = static_cast<int>(y);
    speedX = effects::ClampFinite(main->GetFloat("SpeedX", 0.0f), kSpeedLimit);
    speedY = effects::ClampFinite(main->GetFloat("SpeedY", 0.0f), kSpeedLimit);
    areaWidth = std::clamp(main->GetInt("Width", 0), 0, kMaxArea);
    areaHeight = std::clamp(main->GetInt("Height", 0), 0, kMaxArea);
    TakeCellSize();
}

void DriftAnimObject::SetSpriteByName(const std::string& fileName)
{
    AnimObject2::SetSpriteByName(fileName);
    TakeCellSize();
}

void DriftAnimObject::SetSprite(SpriteDescr* descr)
{
    AnimObject2::SetSprite(descr);
    TakeCellSize();
}

void DriftAnimObject::UpdateF(float step)
{
    offsetX = Wrap(offsetX + step * speedX, cellWidth);
    offsetY = Wrap(offsetY + step * speedY, cellHeight);
}

template <typename Visit>
void DriftAnimObject::ForEachTile(Visit visit) const
{
    const float areaW = static_cast<float>(areaWidth), areaH = static_cast<float>(areaHeight);
    // Both cell sizes must be positive or the loops would never advance; the callers check this.
    // For an area 250 wide, a cell of 100 and an offset of 30, the columns start at -70, 30, 130
    // and 230.
    for (float ty = FirstEdge(offsetY, cellHeight); ty < areaH; ty += static_cast<float>(cellHeight)) {
        for (float tx = FirstEdge(offsetX, cellWidth); tx < areaW; tx += static_cast<float>(cellWidth)) {
            const int w = std::min(cellWidth, originX + areaWidth - static_cast<int>(tx));
            const int h = std::min(cellHeight, originY + areaHeight - static_cast<int>(ty));
            visit(tx + static_cast<float>(cellWidth / 2), ty + static_cast<float>(cellHeight / 2), w, h);
        }
    }
}

void DriftAnimObject::Draw(Korvo::Graphics* g)
{
    // Without a cell there is nothing to tile (and no step to tile by).
    if (g == nullptr)
        return;
    if (sprite == nullptr || sprite->image == nullptr) {
        effects::CountDrawnWithoutPicture(typeid(*this).name());
        return;
    }
    if (cellWidth <= 0 || cellHeight <= 0)
        return;
    g->PushState();
    g->Translate(originX, originY);
    // Tiles may start before the area's corner or run past its far edges; the clip, set after the
    // translation and so relative to that corner, hides the overhang.
    g->ClipRect(0, 0, areaWidth, areaHeight);
    ForEachTile([&](float centreX, float centreY, int w, int h) {
        sprite->activeRect = Korvo::Rect(0, 0, w, h);
        x = centreX;
        y = centreY;
        // The transform has to be rebuilt after x and y change, before the base draws this tile.
        AnimObject2::UpdateTransform();
        AnimObject2::Draw(g);
    });
    g->PopState();
}

std::vector<Korvo::Rect> DriftAnimObject::PlacedTiles()
{
    std::vector<Korvo::Rect> tiles;
    if (sprite == nullptr || sprite->image == nullptr || cellWidth <= 0 || cellHeight <= 0 || mFinished)
        return tiles;
    // Scanning every pixel is costly, so the bounds are kept until the sprite has another picture
    // or the picture's change count moves.
    if (sprite->image != mInkOf || sprite->image->mChangeCount != mInkChanges) {
        mInk = InkBounds(*sprite->image);
        mInkOf = sprite->image;
        mInkChanges = sprite->image->mChangeCount;
    }
    const Korvo::Rect area(originX, originY, areaWidth, areaHeight);
    // Saved because the visitor below replaces the active rectangle for each tile; unlike Draw,
    // this query puts it back.
    const Korvo::Rect kept = sprite->activeRect;
    ForEachTile([&](float centreX, float centreY, int w, int h) {
        // The part Draw shows, as it picks it: the frame's cell, or the
        // tile's own cut of the cell without frames.
        sprite->activeRect = Korvo::Rect(0, 0, w, h);
        const Korvo::Rect cell = ShownCell();
        if (cell.mWidth <= 0 || cell.mHeight <= 0)
            return;
        const Korvo::Point corner = SpriteDescr::PlacedCorner(centreX, centreY, cell.mWidth, cell.mHeight, centred);
        const Korvo::Rect ink = mInk.Intersection(cell);
        // Moves the ink from picture to screen coordinates. With an origin of 100, a corner at 20,
        // ink from 5 and a cell from 0, the left edge is 125.
        const Korvo::Rect placed(originX + corner.mX + ink.mX - cell.mX, originY + corner.mY + ink.mY - cell.mY,
                                 ink.mWidth, ink.mHeight);
        tiles.push_back(placed.Intersection(area));
    });
    sprite->activeRect = kept;
    return tiles;
}

// Alpha is read from the top byte of each pixel. When no pixel data is available, the whole
// picture counts as ink.
Korvo::Rect DriftAnimObject::InkBounds(Korvo::MemoryImage& image)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const uint32_t* bits = image.GetBits();
    if (bits == nullptr)
        return Korvo::Rect(0, 0, width, height);
    int left = width, top = height, right = -1, bottom = -1;
    for (int row = 0; row < height; ++row) {
        const uint32_t* line = bits + static_cast<size_t>(row) * static_cast<size_t>(width);
        for (int column = 0; column < width; ++column) {
            if ((line[column] >> 24) == 0)
                continue;
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, row);
            // Rows are visited in ascending order, so the latest one with ink is the lowest.
            bottom = row;
        }
    }
    // right stays -1 when no ink was found. Both edges are inclusive, hence the + 1: columns 3 to
    // 7 give a width of 5.
    return right < 0 ? Korvo::Rect() : Korvo::Rect(left, top, right - left + 1, bottom - top + 1);
}

void DriftAnimObject::Restart()
{
    offsetX = 0.0f;
    offsetY = 0.0f;
    AnimObject2::Restart();
}
