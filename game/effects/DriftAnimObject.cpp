#include "game/effects/DriftAnimObject.h"

#include "core/IniFile.h"
#include "game/effects/EffectsParse.h"
#include "game/effects/MissingData.h"
#include "game/effects/SpriteDescr.h"
#include "graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

constexpr float kSpeedLimit = 1.0e4f;

float Wrap(float offset, int cell)
{
    return std::fabs(offset) >= static_cast<float>(cell) ? 0.0f : offset;
}

// The first tile's edge: one cell before the offset, or 0 when there is none.
float FirstEdge(float offset, int cell) { return offset == 0.0f ? 0.0f : offset - static_cast<float>(cell); }

} // namespace

void DriftAnimObject::TakeCellSize()
{
    cellWidth = sprite != nullptr ? sprite->activeRect.mWidth : 0;
    cellHeight = sprite != nullptr ? sprite->activeRect.mHeight : 0;
}

void DriftAnimObject::Load(IniSection* main, IniSection* spriteSection, const std::string& fileName)
{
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
    g->ClipRect(0, 0, areaWidth, areaHeight);
    const float areaW = static_cast<float>(areaWidth), areaH = static_cast<float>(areaHeight);
    for (float ty = FirstEdge(offsetY, cellHeight); ty < areaH; ty += static_cast<float>(cellHeight)) {
        for (float tx = FirstEdge(offsetX, cellWidth); tx < areaW; tx += static_cast<float>(cellWidth)) {
            const int w = std::min(cellWidth, originX + areaWidth - static_cast<int>(tx));
            const int h = std::min(cellHeight, originY + areaHeight - static_cast<int>(ty));
            sprite->activeRect = Korvo::Rect(0, 0, w, h);
            x = tx + static_cast<float>(cellWidth / 2);
            y = ty + static_cast<float>(cellHeight / 2);
            AnimObject2::UpdateTransform();
            AnimObject2::Draw(g);
        }
    }
    g->PopState();
}

void DriftAnimObject::Restart()
{
    offsetX = 0.0f;
    offsetY = 0.0f;
    AnimObject2::Restart();
}
