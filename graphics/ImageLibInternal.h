// Shared by the decoders of ImageLib.
#pragma once

#include "graphics/ImageLib.h"

namespace Korvo::ImageLib::detail {

// A picture of that size with every pixel 0; null when the size is not
// positive, exceeds kMaxImagePixels, or memory runs out. Never throws, so it
// may be called where a decoding library long-jumps. While the calling
// thread decodes into a PixelTarget, the pixels are the target's.
Image* NewImage(int64_t width, int64_t height);

} // namespace Korvo::ImageLib::detail
