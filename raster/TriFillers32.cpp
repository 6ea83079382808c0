// The fillers for 32-bit targets, all made from the one filler template.
#include "raster/TriFill.h"
#include "raster/TriFillers.h"

namespace Korvo {

using namespace tri;

// Supplies the fillers for the two 32-bit layouts and the one that draws nothing.
// InitTriangleFillers puts FillTriNone, for every format, where neither the textured nor the
// Gouraud bit is set, so an untextured drawing without vertex colours leaves the target as it was,
// even with a draw colour. The Argb8888 fillers take table entries 0 to 31, which also serve
// unrecognised format codes, and the Rgb888 ones take 32 to 63. A colourised textured drawing
// without blend, smooth or Gouraud has offset 16 + 2 = 18, giving FillTri8888_TC at entry 18 and
// FillTri888_TC at 50. FillTri32_T and FillTri32_TS stand in both families, so changing either
// affects both layouts.
void FillTriNone(const TriVertexFixed*, void*, uint32_t, const TriTextureInfo*, const TriColorInfo*,
                 const TriPixelClip*)
{
}

// Never reading the target, these are the same for both 32-bit layouts.
KORVO_FILLER(FillTri32_T, Argb8888, kTextured)
KORVO_FILLER(FillTri32_TS, Argb8888, kTextured | kSmooth)

KORVO_FILLER(FillTri8888_G, Argb8888, kGouraud)
KORVO_FILLER(FillTri8888_GC, Argb8888, kGouraud | kColorize)
KORVO_FILLER(FillTri8888_TC, Argb8888, kTextured | kColorize)
KORVO_FILLER(FillTri8888_TCS, Argb8888, kTextured | kColorize | kSmooth)
KORVO_FILLER(FillTri8888_TG, Argb8888, kTextured | kGouraud)
KORVO_FILLER(FillTri8888_TGS, Argb8888, kTextured | kGouraud | kSmooth)
KORVO_FILLER(FillTri8888_TGC, Argb8888, kTextured | kGouraud | kColorize)
KORVO_FILLER(FillTri8888_TGCS, Argb8888, kTextured | kGouraud | kColorize | kSmooth)
KORVO_FILLER(FillTri8888_TB, Argb8888, kTextured | kBlend)
KORVO_FILLER(FillTri8888_TBS, Argb8888, kTextured | kBlend | kSmooth)
KORVO_FILLER(FillTri8888_TBC, Argb8888, kTextured | kBlend | kColorize)
KORVO_FILLER(FillTri8888_TBCS, Argb8888, kTextured | kBlend | kColorize | kSmooth)
KORVO_FILLER(FillTri8888_TBG, Argb8888, kTextured | kBlend | kGouraud)
KORVO_FILLER(FillTri8888_TBGS, Argb8888, kTextured | kBlend | kGouraud | kSmooth)
KORVO_FILLER(FillTri8888_TBGC, Argb8888, kTextured | kBlend | kGouraud | kColorize)
KORVO_FILLER(FillTri8888_TBGCS, Argb8888, kTextured | kBlend | kGouraud | kColorize | kSmooth)

KORVO_FILLER(FillTri888_G, Rgb888, kGouraud)
KORVO_FILLER(FillTri888_GC, Rgb888, kGouraud | kColorize)
KORVO_FILLER(FillTri888_TC, Rgb888, kTextured | kColorize)
KORVO_FILLER(FillTri888_TCS, Rgb888, kTextured | kColorize | kSmooth)
KORVO_FILLER(FillTri888_TG, Rgb888, kTextured | kGouraud)
KORVO_FILLER(FillTri888_TGS, Rgb888, kTextured | kGouraud | kSmooth)
KORVO_FILLER(FillTri888_TGC, Rgb888, kTextured | kGouraud | kColorize)
KORVO_FILLER(FillTri888_TGCS, Rgb888, kTextured | kGouraud | kColorize | kSmooth)
KORVO_FILLER(FillTri888_TB, Rgb888, kTextured | kBlend)
KORVO_FILLER(FillTri888_TBS, Rgb888, kTextured | kBlend | kSmooth)
KORVO_FILLER(FillTri888_TBC, Rgb888, kTextured | kBlend | kColorize)
KORVO_FILLER(FillTri888_TBCS, Rgb888, kTextured | kBlend | kColorize | kSmooth)
KORVO_FILLER(FillTri888_TBG, Rgb888, kTextured | kBlend | kGouraud)
KORVO_FILLER(FillTri888_TBGS, Rgb888, kTextured | kBlend | kGouraud | kSmooth)
KORVO_FILLER(FillTri888_TBGC, Rgb888, kTextured | kBlend | kGouraud | kColorize)
KORVO_FILLER(FillTri888_TBGCS, Rgb888, kTextured | kBlend | kGouraud | kColorize | kSmooth)

} // namespace Korvo
