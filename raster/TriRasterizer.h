// The software triangle rasterizer's entry: a run of floating-point vertices
// is cut into triangles, each set up in fixed point and drawn by the span
// filler that the filler table holds for the target format and the
// drawing's mode, pixel by pixel within a clip rectangle.
#pragma once

#include "graphics/Color.h"
#include "graphics/Rect.h"
#include "raster/TriRecords.h"

#include <cstdint>

namespace Korvo {

// Pixel-format codes of the targets. Any other code draws as 0x8888.
constexpr int kPixelFormat8888 = 0x8888; // 32-bit ARGB
constexpr int kPixelFormat888 = 0x888;   // 32-bit RGB, top byte ignored
constexpr int kPixelFormat565 = 0x565;   // 16-bit
constexpr int kPixelFormat555 = 0x555;   // 16-bit, top bit clear

// Indexed by format number * 32 + textured * 16 + blend * 8 + Gouraud * 4 +
// colourise * 2 + smooth, format number 1 for 0x888, 2 for 0x565, 3 for
// 0x555 and 0 otherwise. Null until InitTriangleFillers runs; a null entry
// draws nothing.
extern TriangleFiller gTriangleFillers[128];

// Fills all 128 entries. Called once at start-up before any drawing; calling
// it again writes the same values.
void InitTriangleFillers();

// The texture of a drawing as the rasterizer needs it: 32-bit ARGB texels,
// row after row, and whether any texel has partial alpha (1 to 254) or is
// fully transparent. The caller brings the two flags up to date first.
struct TriTextureSource {
    const uint32_t* bits;
    int width;
    int height;
    bool hasAlpha;
    bool hasTrans;
};

// Draws count - 2 triangles of a strip: (v0, v1, v2), (v1, v3, v2),
// (v2, v3, v4), ... each with the winding of the first. texture is null for
// untextured drawing; vertex u and v run 0 to 1 across it. color colourises
// unless it is opaque white. drawMode is accepted and not used: triangles
// always draw normally, never additively. The clip rectangle lies inside the
// target and bounds every write; it takes no part in which pixels a triangle
// covers or the values they get, so a drawing redrawn under a smaller clip
// gives the very pixels of the whole drawing there.
// smooth samples bilinearly (and makes a textured drawing blend); gouraud
// shades by the vertex colours. Triangles with a position that is not a
// finite number, or a texture coordinate that is not (when textured), are
// skipped.
void RasterizeTrianglesFromSource(const TriVertex* vertices, int count, const TriTextureSource* texture,
                                  const Color& color, int drawMode, const Rect& clip, void* pixels, uint32_t pitch,
                                  int format, bool smooth, bool gouraud);

} // namespace Korvo
