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

// The most pixels of a palette source expanded for the row kernels at once.
inline constexpr int kWordSpan = 256;

// Calls body(offset, words, n) over the count pixels of a source row from
// index at, in pieces the row kernels can read as 32-bit words: the bits
// themselves in one piece, or the palette entries of at most kWordSpan
// pixels at a time, written into buffer (kWordSpan words).
template <typename Body>
void ForWordSpans(const Bits& src, size_t at, int count, uint32_t*, Body&& body)
{
    body(0, src.bits + at, count);
}

template <typename Body>
void ForWordSpans(const Palette& src, size_t at, int count, uint32_t* buffer, Body&& body)
{
    for (int offset = 0; offset < count; offset += kWordSpan) {
        const int n = count - offset < kWordSpan ? count - offset : kWordSpan;
        const size_t from = at + static_cast<size_t>(offset);
        for (int k = 0; k < n; ++k)
            buffer[k] = src[from + static_cast<size_t>(k)];
        body(offset, static_cast<const uint32_t*>(buffer), n);
    }
}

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
