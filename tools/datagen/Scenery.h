// The building blocks the game's pictures share: a fixed random sequence,
// glows and sparkles, panels, clouds, hills, mountains and pines, the wide
// landscape of the backgrounds, a tile, the heroine and her wings.
#pragma once

#include "tools/datagen/Canvas.h"

#include <cstdint>

namespace datagen {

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
// A rounded ivory panel with a gold edge, optionally with a lacquer header.
void Panel(Canvas& c, float x, float y, float w, float h, float radius, bool header = false,
           const Rgba& face = pal::kIvory);
// A cloud made of overlapping puffs.
void Cloud(Canvas& c, float cx, float cy, float size, float opacity);
// A band of rolling hills across the canvas from base down.
void Hills(Canvas& c, float base, float amplitude, float phase, const Rgba& top, const Rgba& bottom);
void Mountains(Canvas& c, float base, float height, uint32_t seed, const Rgba& colour);
void Pine(Canvas& c, float x, float base, float h, const Rgba& colour);
// The wide scenery most backgrounds share: sky, sun, mountains, hills.
void Landscape(Canvas& c, uint32_t seed, float sunX, float horizon, const Rgba& sky);
// A mahjong tile seen from the front, with a simple pip pattern.
void Tile(Canvas& c, float x, float y, float w, float h, int pattern, float opacity = 1.0f);
// A stylised girl: hair, face, dress and arms. `pose` moves the arms.
void Girl(Canvas& c, float cx, float top, float height, const Rgba& dress, float pose = 0.0f, bool body = true);
void Wing(Canvas& c, float rootX, float rootY, float span, float lift, bool left, const Rgba& colour,
          float opacity = 0.85f);
void Butterfly(Canvas& c, float cx, float cy, float size, const Rgba& colour, bool ladybug);
void Sparkle(Canvas& c, float cx, float cy, float r, const Rgba& colour);

} // namespace datagen
