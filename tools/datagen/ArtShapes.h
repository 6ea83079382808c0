// The building blocks the game's pictures share: glows, gold-edged panels,
// clouds, hills and mountains, pines, the wide landscape, small tiles,
// sparkles, frames, and drawing into the cells of a strip.
#pragma once

#include "tools/datagen/Canvas.h"

#include <cstdint>
#include <functional>

namespace datagen {

constexpr float kPi = 3.14159265f;

// A small fixed pseudo-random sequence, so every build draws the same pictures.
struct Dice {
    uint32_t state;
    explicit Dice(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

void Glow(Canvas& c, float cx, float cy, float r, const Rgba& colour, float strength = 1.0f);
// A rounded ivory panel with a gold edge and a soft shadow; with `header`
// (and room for it) a lacquer band across its top.
void Panel(Canvas& c, float x, float y, float w, float h, float radius, bool header = false,
           const Rgba& face = pal::kIvory);
// Cloud made of overlapping puffs.
void Cloud(Canvas& c, float cx, float cy, float size, float opacity);
void Hills(Canvas& c, float base, float amplitude, float phase, const Rgba& top, const Rgba& bottom);
void Mountains(Canvas& c, float base, float height, uint32_t seed, const Rgba& colour);
void Pine(Canvas& c, float x, float base, float h, const Rgba& colour);
// The wide scenery most backgrounds share: sky, sun, mountains, hills.
void Landscape(Canvas& c, uint32_t seed, float sunX, float horizon, const Rgba& sky);
// A mahjong tile seen from the front, with a simple pip pattern.
void Tile(Canvas& c, float x, float y, float w, float h, int pattern, float opacity = 1.0f);
void Sparkle(Canvas& c, float cx, float cy, float r, const Rgba& colour);
// A frame of the given width drawn around the edge of the canvas.
void Frame(Canvas& c, float border);
// Drawing into each cell of a strip, the cell's own canvas placed in turn.
std::function<void(Canvas&)> Cells(int cols, std::function<void(Canvas&, int)> cell);

} // namespace datagen
