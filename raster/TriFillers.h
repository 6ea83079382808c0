// The span fillers of the software triangle rasterizer, one per target
// format and kind. The letters after the format name the kind: T textured,
// B blended by texel alpha, G Gouraud (vertex colours), C colourised by the
// draw colour, S smooth (bilinear). Each is a TriangleFiller.
#pragma once

#include "raster/TriRecords.h"

namespace Korvo {

// Draws nothing: untextured drawing without vertex colours.
void FillTriNone(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                 const TriColorInfo* color, const TriPixelClip* clip);

// The two fillers that never read the target, shared by both 32-bit
// layouts: every covered pixel gets the (filtered) texel with alpha 0xFF.
void FillTri32_T(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                 const TriColorInfo* color, const TriPixelClip* clip);
// The filtered texel's own alpha is replaced by 0xFF without any blend. Smooth samples are
// premultiplied, so a partly transparent texel comes out darker instead of letting the target show
// through.
void FillTri32_TS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                  const TriColorInfo* color, const TriPixelClip* clip);

// 32-bit ARGB targets (0x8888): writes take the target's own alpha into account.
void FillTri8888_G(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                   const TriColorInfo* color, const TriPixelClip* clip);
// The draw colour is multiplied into copies of the vertex records once per triangle, so the pixel
// loop is that of the plain Gouraud kind and the caller's vertices stay unchanged. A vertex
// channel of 255 (0xFF0000) times a draw channel of 128 becomes 0x7F8000, that is 127.5.
void FillTri8888_GC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
// Texel alpha plays no part; the opacity is (draw alpha * 255) >> 8. Draw alpha 241 gives 240 and
// stores the pixel opaque, while 240 gives 239 and still goes through the composite.
void FillTri8888_TC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
// The sample is multiplied by the draw colour and then by the draw alpha, even when the pixel is
// stored opaque: at draw alpha 241 and draw red 255, a red of 255 is stored as 239.
void FillTri8888_TCS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
// The opacity is the interpolated vertex alpha. Unlike the untextured kinds, this one has no lower
// alpha limit, so a covered pixel with a very small alpha is still composited.
void FillTri8888_TG(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
void FillTri8888_TGS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
// Shades exactly like the kind without the draw colour, because that colour is already in the
// vertex copies before the scan starts.
void FillTri8888_TGC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
void FillTri8888_TGCS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                      const TriColorInfo* color, const TriPixelClip* clip);
// Texel alpha 8 or less leaves the pixel alone, 240 or more overwrites it, and values between are
// composited. Alpha 128 with red 200 over a clear pixel gives divisor 128, so red stays 200 and
// the stored alpha is 127: dividing by the combined coverage keeps the colour unpremultiplied.
void FillTri8888_TB(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
// The sample goes into the composite as it is, since it carries its alpha weight already;
// weighting it again would darken soft edges.
void FillTri8888_TBS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
// The skip test looks at the texel alpha alone, not at its product with the draw alpha. Texel
// alpha 255 with draw alpha 8 gives an opacity of 7 and is still composited.
void FillTri8888_TBC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
// Only the draw alpha is multiplied into the colour here, because the filtered sample already
// contains the texel alpha; the opacity is the product of both.
void FillTri8888_TBCS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                      const TriColorInfo* color, const TriPixelClip* clip);
void FillTri8888_TBG(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
void FillTri8888_TBGS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                      const TriColorInfo* color, const TriPixelClip* clip);
// Three alphas meet: draw times vertex alpha once per triangle, then the interpolated result times
// texel alpha per pixel. Each step shifts right by 8, so three values of 255 end at 253, still
// above the opaque limit of 240.
void FillTri8888_TBGC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                      const TriColorInfo* color, const TriPixelClip* clip);
void FillTri8888_TBGCS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                       const TriColorInfo* color, const TriPixelClip* clip);

// 32-bit RGB targets (0x888): the target's top byte is ignored and written as 0xFF.
void FillTri888_G(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                  const TriColorInfo* color, const TriPixelClip* clip);
// Blends without a division, as the target has no alpha to weigh: opacity 128, old channel 100 and
// new channel 200 give ((100 * 127) >> 8) + ((200 * 128) >> 8) = 49 + 100 = 149.
void FillTri888_GC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                   const TriColorInfo* color, const TriPixelClip* clip);
void FillTri888_TC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                   const TriColorInfo* color, const TriPixelClip* clip);
void FillTri888_TCS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
void FillTri888_TG(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                   const TriColorInfo* color, const TriPixelClip* clip);
void FillTri888_TGS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
void FillTri888_TGC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
void FillTri888_TGCS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
// One of the kinds that qualify for the whole-span path. With vector lanes, four texels are
// skipped together only if their ORed alphas are at most 8; alphas 8 and 1 OR to 9, so that group
// is blended, and the test per pixel then leaves both pixels as they were.
void FillTri888_TB(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                   const TriColorInfo* color, const TriPixelClip* clip);
void FillTri888_TBS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
// Also qualifies for the span path. Draw colour channels must stay within 0 to 255 there, so that
// each product with a texel channel (at most 65025) fits an unsigned 16-bit lane.
void FillTri888_TBC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
void FillTri888_TBCS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
void FillTri888_TBG(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
void FillTri888_TBGS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
void FillTri888_TBGC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
void FillTri888_TBGCS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                      const TriColorInfo* color, const TriPixelClip* clip);

// 16-bit 565 targets.
void FillTri565_G(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                  const TriColorInfo* color, const TriPixelClip* clip);
// Being untextured, this kind takes the draw colour in once per triangle, as the 32-bit kinds do,
// and not per pixel like the textured 16-bit ones.
void FillTri565_GC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                   const TriColorInfo* color, const TriPixelClip* clip);
// Packing drops the low bits without rounding or dithering: 0xC86432 becomes fields 25, 25 and 6,
// stored as 0xCB26.
void FillTri565_T(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                  const TriColorInfo* color, const TriPixelClip* clip);
void FillTri565_TS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                   const TriColorInfo* color, const TriPixelClip* clip);
// The old pixel is faded in steps of 1/32: draw alpha 128 gives opacity 127 and a factor of (255 -
// 127) >> 3 = 16, half of each field. The new colour is weighted at 8 bits before it is cut to
// field width, which loses less than packing first.
void FillTri565_TC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                   const TriColorInfo* color, const TriPixelClip* clip);
// The colour is scaled by the draw alpha before packing, so the blend adds it to the faded pixel
// without weighting it a second time.
void FillTri565_TCS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
void FillTri565_TG(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                   const TriColorInfo* color, const TriPixelClip* clip);
void FillTri565_TGS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
// Draw and vertex colour are multiplied per pixel, on the full 16.16 value, and shifted by 24 at
// once: vertex red 200.5 times draw red 128 gives 100. The vertex records must therefore not be
// multiplied beforehand, or the draw colour would count twice.
void FillTri565_TGC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
void FillTri565_TGCS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
// Opacity 128 of white over white gives 14 + 15 = 29 in red and 29 + 31 = 60 in green, so
// truncation can darken a blend slightly. The sums stay within their fields and do not carry into
// the neighbouring one.
void FillTri565_TB(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                   const TriColorInfo* color, const TriPixelClip* clip);
void FillTri565_TBS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
void FillTri565_TBC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
void FillTri565_TBCS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
void FillTri565_TBG(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
void FillTri565_TBGS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
void FillTri565_TBGC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
// The sample is multiplied by the combined draw and vertex colour and then by their combined
// alpha; the texel alpha enters only the opacity, being in the sample already.
void FillTri565_TBGCS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                      const TriColorInfo* color, const TriPixelClip* clip);

// 16-bit 555 targets; bit 15 is written as 0.
void FillTri555_G(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                  const TriColorInfo* color, const TriPixelClip* clip);
void FillTri555_GC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                   const TriColorInfo* color, const TriPixelClip* clip);
// Green keeps 5 bits here, not 6: 0xC86432 becomes fields 25, 12 and 6, stored as 0x6586.
void FillTri555_T(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                  const TriColorInfo* color, const TriPixelClip* clip);
void FillTri555_TS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                   const TriColorInfo* color, const TriPixelClip* clip);
void FillTri555_TC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                   const TriColorInfo* color, const TriPixelClip* clip);
void FillTri555_TCS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
void FillTri555_TG(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                   const TriColorInfo* color, const TriPixelClip* clip);
void FillTri555_TGS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
void FillTri555_TGC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
void FillTri555_TGCS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
// The fade masks the old pixel to its three fields, so a set bit 15 in the target does not affect
// the result. A texel alpha of 8 or less writes nothing, and such a pixel keeps its bit 15.
void FillTri555_TB(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                   const TriColorInfo* color, const TriPixelClip* clip);
void FillTri555_TBS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
void FillTri555_TBC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
void FillTri555_TBCS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
void FillTri555_TBG(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                    const TriColorInfo* color, const TriPixelClip* clip);
void FillTri555_TBGS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
void FillTri555_TBGC(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                     const TriColorInfo* color, const TriPixelClip* clip);
// The texel alpha test comes before any modulation, so a nearly clear sample costs no colour
// multiplication beyond that of the draw and vertex colours.
void FillTri555_TBGCS(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                      const TriColorInfo* color, const TriPixelClip* clip);

} // namespace Korvo
