// Straight textured quads as SDL's software renderer draws them through its
// triangle rasteriser, made without it.
//
// A quad whose corners lie between pixels (a picture drawn at a fractional
// position), or whose texels do not fall one to a pixel, is not a copy the
// renderer makes of a rectangle: it goes through the renderer's triangle
// rasteriser, which visits each pixel with two divisions and blends it
// pixel by pixel. What that rasteriser makes of such a quad, drawn as the
// device draws a strip (top-left, bottom-left, top-right, bottom-right),
// was measured on SDL 2.26:
//
//   - it truncates each corner to a whole pixel (towards zero) and covers
//     the box between the truncated corners, whatever lies between pixels at
//     each edge (a float sum leaves the right edge a little apart from the
//     left);
//   - it samples the nearest texel whatever the scale mode: column i of a
//     box w pixels wide over n texel columns from u takes texel column
//     u + floor((i + 1/2) * (n - 1) / w), and rows likewise. Where the box
//     is as wide as the texels that shows the middle texel twice and the
//     last one never; where it is one narrower (a left corner between pixels
//     left of the target's edge truncates towards the picture) each texel
//     once, the last never: then the quad is up to four texel-for-pixel
//     copies;
//   - it blends a source over the target (colour white, full alpha) as
//     s * a / 255 + d * (255 - a) / 255 per channel, each quotient truncated,
//     and writes 0 into the unused byte of a 32-bit target without alpha.
//     The renderer's own copies blend that case with another rounding; with
//     any other colour or alpha, or without blending, or adding, they make
//     what the rasteriser makes of the same texels.
//
// The pixel-for-pixel test against the renderer keeps these findings honest.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

namespace platform {

struct SoftQuad {
    SDL_Rect box{0, 0, 0, 0}; // the pixels it covers
    int u = 0;                // the texel of the box's first column
    int v = 0;                // and of its first row
    int columns = 0;          // the texel columns and rows it spans
    int rows = 0;

    // Its texels fall one to a pixel: up to four texel-for-pixel copies.
    bool Copies() const;
    // The texel column of the box's column i, and row of its row j.
    int TexelColumn(int i) const;
    int TexelRow(int j) const;
};

// The quad a strip of four vertices in SDL's coordinates (top-left,
// bottom-left, top-right, bottom-right, one colour) makes, when its corners
// lie on whole texels of a texture of texW x texH, not mirrored.
bool FindSoftQuad(const SDL_Vertex v[4], int texW, int texH, SoftQuad& out);

// The quad as up to four texel-for-pixel copies (source in texels,
// destination in pixels), when its texels fall one to a pixel; gives how
// many.
int SoftQuadCopies(const SoftQuad& q, SDL_Rect src[4], SDL_Rect dst[4]);

// The texels the quad shows in part (within its box), one to a pixel:
// ARGB rows of part.w, from texelAt(x, y).
template <typename TexelAt>
void GatherSoftQuad(const SoftQuad& q, const SDL_Rect& part, TexelAt texelAt, uint32_t* out)
{
    for (int row = 0; row < part.h; ++row) {
        const int y = q.TexelRow(part.y - q.box.y + row);
        for (int col = 0; col < part.w; ++col)
            *out++ = texelAt(q.TexelColumn(part.x - q.box.x + col), y);
    }
}

// Blends w x h texels (ARGB rows texPitch texels apart) over as many pixels
// of a target of 32-bit pixels without alpha (X8R8G8B8), as the rasteriser
// blends a white, fully opaque vertex colour (clear texels leave the unused
// top byte as it is, as they leave the colours).
void BlendSoftTexels(const uint32_t* texels, size_t texPitch, uint32_t* target, size_t targetPitch, int w, int h);

// Blends the pixels inside part (within its box) of a quad whose texels
// fall one to a pixel, as BlendSoftTexels does. texels are ARGB rows
// texPitch texels apart; target points at pixel (part.x, part.y), rows
// targetPitch pixels apart.
void BlendSoftQuad(const SoftQuad& q, const SDL_Rect& part, const uint32_t* texels, size_t texPitch,
                   uint32_t* target, size_t targetPitch);

} // namespace platform
