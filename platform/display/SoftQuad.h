// Straight textured quads as SDL's software renderer draws them through its
// triangle rasteriser, made without it.
//
// A quad whose texels fall one to a pixel but whose corners lie between
// pixels (a picture drawn at a fractional position) is not the texel-for-
// pixel copy the renderer makes of a rectangle: it goes through the
// renderer's triangle rasteriser, which visits each pixel with two divisions
// and blends it pixel by pixel. What that rasteriser makes of such a quad,
// drawn as the device draws a strip (top-left, bottom-left, top-right,
// bottom-right), was measured on SDL 2.26:
//
//   - it truncates each corner to a whole pixel and covers the box between
//     the truncated corners, whatever lies between pixels at each edge (a
//     float sum leaves the right edge a little apart from the left);
//   - it samples the nearest texel whatever the scale mode: where the box
//     is as wide as the texels, column i of the box takes texel column
//     u + i for i < (w + 1) / 2 and u + i - 1 after that (the middle texel
//     shown twice, the last one never); where it is one narrower (a left
//     corner between pixels left of the target's edge truncates towards
//     the picture), column i takes u + i (the last texel never); rows
//     likewise; so the quad is up to four texel-for-pixel copies;
//   - it blends a source over the target (colour white, full alpha) as
//     s * a / 255 + d * (255 - a) / 255 per channel, each quotient truncated,
//     and writes 0 into the unused byte of a 32-bit target without alpha.
//     The renderer's own copies blend that case with another rounding; with
//     any other colour or alpha, or without blending, or adding, they make
//     what the rasteriser makes.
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
    int splitX = 0;           // the first column (row) that shows the texel
    int splitY = 0;           // before its own; the box's width (height): none
};

// The quad a strip of four vertices in SDL's coordinates (top-left,
// bottom-left, top-right, bottom-right, one colour) makes, when its texels
// fall one to a pixel between its corners from whole texels of a texture of
// texW x texH, not mirrored.
bool FindSoftQuad(const SDL_Vertex v[4], int texW, int texH, SoftQuad& out);

// The quad as up to four texel-for-pixel copies (source in texels,
// destination in pixels); gives how many.
int SoftQuadCopies(const SoftQuad& q, SDL_Rect src[4], SDL_Rect dst[4]);

// Blends the quad's pixels inside part (within its box) over a target of
// 32-bit pixels without alpha (X8R8G8B8), as the rasteriser blends a white,
// fully opaque vertex colour (clear texels leave the unused top byte as it
// is, as they leave the colours). texels are ARGB rows texPitch texels apart;
// target points at pixel (part.x, part.y), rows targetPitch pixels apart.
void BlendSoftQuad(const SoftQuad& q, const SDL_Rect& part, const uint32_t* texels, size_t texPitch,
                   uint32_t* target, size_t targetPitch);

} // namespace platform
