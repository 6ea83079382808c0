// The fillers for 16-bit targets, all made from the one filler template.
#include "raster/TriFill.h"
#include "raster/TriFillers.h"

namespace Korvo {

using namespace tri;

// Instantiates one triangle filler for each drawing mode of the two 16-bit layouts, with the mode
// fixed by the kind bits given here rather than tested while drawing. InitTriangleFillers copies
// these functions from kFamilies into gTriangleFillers, 565 at entries 64 to 95 and 555 at 96 to
// 127. The kind bits must agree with a filler's place in that family table, since the rasterizer
// picks by index alone. A smooth Gouraud textured drawing on 565 also gets the blend bit, so its
// index is 64 + 16 + 8 + 4 + 1 = 93, which is textured[13], FillTri565_TBGS. Untextured fillers
// have no smooth or blend variants because the table ignores those bits without a texture.
KORVO_FILLER(FillTri565_G, Rgb565, kGouraud)
KORVO_FILLER(FillTri565_GC, Rgb565, kGouraud | kColorize)
KORVO_FILLER(FillTri565_T, Rgb565, kTextured)
KORVO_FILLER(FillTri565_TS, Rgb565, kTextured | kSmooth)
KORVO_FILLER(FillTri565_TC, Rgb565, kTextured | kColorize)
KORVO_FILLER(FillTri565_TCS, Rgb565, kTextured | kColorize | kSmooth)
KORVO_FILLER(FillTri565_TG, Rgb565, kTextured | kGouraud)
KORVO_FILLER(FillTri565_TGS, Rgb565, kTextured | kGouraud | kSmooth)
KORVO_FILLER(FillTri565_TGC, Rgb565, kTextured | kGouraud | kColorize)
KORVO_FILLER(FillTri565_TGCS, Rgb565, kTextured | kGouraud | kColorize | kSmooth)
KORVO_FILLER(FillTri565_TB, Rgb565, kTextured | kBlend)
KORVO_FILLER(FillTri565_TBS, Rgb565, kTextured | kBlend | kSmooth)
KORVO_FILLER(FillTri565_TBC, Rgb565, kTextured | kBlend | kColorize)
KORVO_FILLER(FillTri565_TBCS, Rgb565, kTextured | kBlend | kColorize | kSmooth)
KORVO_FILLER(FillTri565_TBG, Rgb565, kTextured | kBlend | kGouraud)
KORVO_FILLER(FillTri565_TBGS, Rgb565, kTextured | kBlend | kGouraud | kSmooth)
KORVO_FILLER(FillTri565_TBGC, Rgb565, kTextured | kBlend | kGouraud | kColorize)
KORVO_FILLER(FillTri565_TBGCS, Rgb565, kTextured | kBlend | kGouraud | kColorize | kSmooth)

KORVO_FILLER(FillTri555_G, Rgb555, kGouraud)
KORVO_FILLER(FillTri555_GC, Rgb555, kGouraud | kColorize)
KORVO_FILLER(FillTri555_T, Rgb555, kTextured)
KORVO_FILLER(FillTri555_TS, Rgb555, kTextured | kSmooth)
KORVO_FILLER(FillTri555_TC, Rgb555, kTextured | kColorize)
KORVO_FILLER(FillTri555_TCS, Rgb555, kTextured | kColorize | kSmooth)
KORVO_FILLER(FillTri555_TG, Rgb555, kTextured | kGouraud)
KORVO_FILLER(FillTri555_TGS, Rgb555, kTextured | kGouraud | kSmooth)
KORVO_FILLER(FillTri555_TGC, Rgb555, kTextured | kGouraud | kColorize)
KORVO_FILLER(FillTri555_TGCS, Rgb555, kTextured | kGouraud | kColorize | kSmooth)
KORVO_FILLER(FillTri555_TB, Rgb555, kTextured | kBlend)
KORVO_FILLER(FillTri555_TBS, Rgb555, kTextured | kBlend | kSmooth)
KORVO_FILLER(FillTri555_TBC, Rgb555, kTextured | kBlend | kColorize)
KORVO_FILLER(FillTri555_TBCS, Rgb555, kTextured | kBlend | kColorize | kSmooth)
KORVO_FILLER(FillTri555_TBG, Rgb555, kTextured | kBlend | kGouraud)
KORVO_FILLER(FillTri555_TBGS, Rgb555, kTextured | kBlend | kGouraud | kSmooth)
KORVO_FILLER(FillTri555_TBGC, Rgb555, kTextured | kBlend | kGouraud | kColorize)
KORVO_FILLER(FillTri555_TBGCS, Rgb555, kTextured | kBlend | kGouraud | kColorize | kSmooth)

} // namespace Korvo
