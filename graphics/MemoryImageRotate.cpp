// Rotated and sub-pixel blits into memory with bilinear filtering.
#include "graphics/MemoryImage.h"

namespace Korvo {

void MemoryImage::BlitRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double, float, float) {}
bool MemoryImage::GetRotatedBounds(float, float, const Rect&, const Rect&, double, FRect&, float, float) { return false; }

} // namespace Korvo
