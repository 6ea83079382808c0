// Texel readers of the memory blitters: the same loops serve sources held
// as 32-bit bits and sources held in the palette form.
#pragma once

#include "graphics/MemoryImage.h"

#include <cstddef>
#include <cstdint>

namespace Korvo::BlitSources {

struct Bits {
    const uint32_t* __restrict bits;
    uint32_t operator[](size_t i) const { return bits[i]; }
};

struct Palette {
    const uint8_t* __restrict indices;
    const uint32_t* __restrict palette;
    uint32_t operator[](size_t i) const { return palette[indices[i]]; }
};

inline bool HasPaletteForm(const MemoryImage* image)
{
    return image->mPalette != nullptr && image->mPaletteIndices != nullptr;
}

// Calls body with the source's reader: the palette when it holds the
// palette form (blitted through it, never expanded), else its bits.
template <typename Body>
void WithSource(MemoryImage* image, Body&& body)
{
    if (HasPaletteForm(image))
        body(Palette{image->mPaletteIndices, image->mPalette});
    else
        body(Bits{image->GetBits()});
}

} // namespace Korvo::BlitSources
