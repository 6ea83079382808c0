// Stretched blits into memory: nearest-pixel and filtered resampling.
#include "graphics/MemoryImage.h"

namespace Korvo {

void MemoryImage::StretchBlit(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}
bool MemoryImage::ClipStretchRects(const Rect&, const Rect&, const Rect&, FRect&, Rect&) { return false; }
void MemoryImage::FastStretchBlit(Image*, const Rect&, const FRect&, const Color&, int) {}
void MemoryImage::SlowStretchBlit(Image*, const Rect&, const FRect&, const Color&, int) {}

} // namespace Korvo
