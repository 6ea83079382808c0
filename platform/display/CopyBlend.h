// A picture copied texel for texel and blended over a 32-bit target without
// alpha, as SDL's software renderer blends it, made without the renderer.
//
// The renderer's copy of an A8R8G8B8 picture blended over an X8R8G8B8
// target (no colour or alpha modulation) visits each pixel in its own loop;
// what it makes was measured on SDL 2.26 over every source channel, alpha
// and target channel:
//
//   - a texel of alpha 0 leaves the pixel as it is, and one of alpha 255
//     replaces it;
//   - any other alpha a gives (s * a) >> 8 + (d * (255 - a)) >> 8 per
//     channel, each shift truncating.
//
// The unused top byte of the target is no part of the picture: it is left
// as the blend leaves it.
//
// Given a colour or alpha modulation (any but white at full alpha), the
// renderer takes another loop, measured likewise on SDL 2.26 over every
// alpha, modulation alpha, source channel and modulation channel, with the
// target channels spread. With c a modulation channel and m its alpha, each
// division truncating:
//
//   - the texel's alpha becomes A = a * m / 255 and each channel
//     S = s * c / 255;
//   - the pixel's channel becomes S * A / 255 + d * (255 - A) / 255, with
//     no case apart: alpha 0 leaves the channel and alpha 255 takes S;
//   - the unused top byte becomes 0, under clear texels too.
//
// An opaque picture with a modulation alpha below 255 is blended so as well.
// The pixel-for-pixel tests against the renderer keep these findings honest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Blends w x h texels (ARGB, rows texPitch texels apart) over as many
// pixels of the target (rows targetPitch pixels apart).
void BlendCopy(const uint32_t* texels, size_t texPitch, uint32_t* target, size_t targetPitch, int w, int h);

// The same copy with each texel modulated by mod, an ARGB word: its colour
// scales the texel's channels and its alpha the texel's alpha.
void BlendCopyModulated(const uint32_t* texels, size_t texPitch, uint32_t* target, size_t targetPitch, int w, int h,
                        uint32_t mod);

} // namespace platform
