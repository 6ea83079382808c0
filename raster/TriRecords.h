// The records every span filler of the software triangle rasterizer receives,
// and the filler signature.
#pragma once

#include <cstdint>

namespace Korvo {

// A set-up vertex: positions and texture coordinates in 16.16 fixed point,
// colour channels 0 to 255 shifted left by 16. Fillers read the colour only
// when they shade by vertex colour and u, v only when they are textured.
struct TriVertexFixed {
    int32_t x;
    int32_t y;
    int32_t a;
    int32_t r;
    int32_t g;
    int32_t b;
    int32_t u; // texels, 16.16: 0 at the left edge, width << 16 at the right
    int32_t v;
};

// The texture of a textured drawing. The fillers read only the texels, the
// width and the texel count; an index at or above the count reads as 0.
struct TriTextureInfo {
    const uint32_t* bits; // 0xAARRGGBB, row after row, no gap between rows
    int32_t widthShift;   // 16 - floor(log2(width))
    int32_t maxU;         // (width - 1) << 16
    int32_t maxV;         // (height - 1) << 16
    int32_t width;
    uint32_t texelCount; // width * height
    int32_t height;
};

// The draw colour, each channel 0 to 255.
struct TriColorInfo {
    int32_t alpha;
    int32_t red;
    int32_t green;
    int32_t blue;
};

// The pixels a filler may write: columns left to right - 1 of rows top to
// bottom - 1, all inside the target.
struct TriPixelClip {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Draws one triangle of three consecutive set-up vertices into the pixels
// (pitch in bytes). Which pixels the triangle covers, and the values each
// gets, depend on the vertices alone; the clip only decides which of them
// are written, so a picture drawn under any clip matches the same picture
// drawn whole wherever both write. The filler leaves the three records as
// they were, since a fan reuses its first record for every triangle.
using TriangleFiller = void (*)(const TriVertexFixed* vertices, void* pixels, uint32_t pitch,
                                const TriTextureInfo* texture, const TriColorInfo* color,
                                const TriPixelClip* clip);

} // namespace Korvo
