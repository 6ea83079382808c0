// Row kernels of the memory blitters for 32-bit sources. They are written
// branch-free so that the compiler vectorises them, and on x86-64 each gets
// a clone for AVX2 picked at load time. Every kernel gives exactly the
// result of the plain per-pixel arithmetic it replaces.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Korvo::BlitKernels {

// True when every pixel of the row has alpha 255.
bool RowIsOpaque(const uint32_t* row, int n);

// Additive blit rows: d = min(255, d + t) per channel, alpha kept.
void AddWhite(uint32_t* d, const uint32_t* s, int n);                  // t = S
void AddWhiteAlpha(uint32_t* d, const uint32_t* s, int n);             // t = S x Sa >> 8
void AddTinted(uint32_t* d, const uint32_t* s, int n, uint32_t kr, uint32_t kg, uint32_t kb);
void AddTintedAlpha(uint32_t* d, const uint32_t* s, int n, uint32_t kr, uint32_t kg, uint32_t kb);

// Normal blit rows onto a row whose pixels are all opaque (N = 255, w = a).
void OverOpaqueWhite(uint32_t* d, const uint32_t* s, int n);
void OverOpaqueGrey(uint32_t* d, const uint32_t* s, int n, uint32_t k, uint32_t colorAlpha);
void OverOpaqueTinted(uint32_t* d, const uint32_t* s, int n, uint32_t cr, uint32_t cg, uint32_t cb,
                      uint32_t colorAlpha);

// The normal white blit onto 16-bit pixels of a 565 or 555 surface from
// native source values (colour premultiplied, alpha in the top byte):
// d = (s & 0xFFFF) + fold(spread(d) x ((256 - a) >> 3) >> 5), with spread
// and fold through spreadMask (0x07E0F81F or 0x03E07C1F). It holds for every
// alpha: an opaque value replaces d, and a transparent one, whose colour
// bits are 0, leaves it as it is.
void OverWhite16(uint16_t* d, const uint32_t* s, int n, uint32_t spreadMask);

// The normal blits onto a 32-bit surface row (8-bit channels at 16, 8 and
// 0) from native source values whose colour is premultiplied (no channel
// above the alpha): each pixel alone, those of alpha 0 left as they are.
// White: d = s + d x (256 - a) >> 8 per channel, the alpha byte a.
void OverNativeWhite32(uint32_t* d, const uint32_t* s, int n);
// Every word of a 32-bit surface row set to v.
void Fill32(uint32_t* d, int n, uint32_t v);
// The translucent fill of a 32-bit surface row (8-bit channels at 16, 8 and
// 0): d = term + (d x keep >> 8) per channel, the alpha byte 0, where term
// holds the colour's share of each channel (no carry between them) and
// keep <= 256.
void FillOver32(uint32_t* d, int n, uint32_t term, uint32_t keep);
// In a colour (k per channel, alpha A): d = (d x w + s x k) >> 8 per channel
// in 16 bits, the alpha byte 0, where w = 256 - a x A / 255, or 0 for an
// opaque pixel in an opaque colour.
void OverNativeColour32(uint32_t* d, const uint32_t* s, int n, uint32_t kr, uint32_t kg, uint32_t kb,
                        uint32_t colorAlpha);
// The nearest stretch's blend in a colour (f per channel: the colour's
// channel x A / 255, A its alpha): d = (d x (256 - k) + s x f) >> 8 per
// channel, the alpha byte 0, where k = a x A / 255; a pixel whose k is 0
// keeps d as it is.
void OverNativeTint32(uint32_t* d, const uint32_t* s, int n, const uint32_t (&f)[3], uint32_t colorAlpha);
// The additive blits onto 8-bit channels at 16, 8 and 0, the alpha byte 0:
// each channel d + s, or d + f x s / 256 in a colour (f per channel: the
// colour's channel x its alpha / 255), at most 255.
void AddWhite32(uint32_t* d, const uint32_t* s, int n);
void AddTint32(uint32_t* d, const uint32_t* s, int n, const uint32_t (&f)[3]);
// The same, except that a pixel whose source word is 0 is left whole (its
// top byte too): the nearest stretch's additive blends.
void AddWhiteKeepBlank32(uint32_t* d, const uint32_t* s, int n);
void AddTintKeepBlank32(uint32_t* d, const uint32_t* s, int n, const uint32_t (&f)[3]);
// The same blends of a picture in the palette form: s = table[index].
void OverIndexedWhite32(uint32_t* d, const uint8_t* indices, const uint32_t* table, int n);
void OverIndexedColour32(uint32_t* d, const uint8_t* indices, const uint32_t* table, int n, uint32_t kr, uint32_t kg,
                         uint32_t kb, uint32_t colorAlpha);
// The same blends of a white picture held as an alpha mask (one byte a
// pixel), whose native values on a display of 8-bit channels are a in every
// byte: the solid-colour blits of glyphs.
void OverMaskWhite32(uint32_t* d, const uint8_t* mask, int n);
void OverMaskColour32(uint32_t* d, const uint8_t* mask, int n, uint32_t kr, uint32_t kg, uint32_t kb,
                      uint32_t colorAlpha);
// The same over a rectangle of rows rows of n pixels (a glyph at a time):
// row k of the target at d + k x pitch, of the mask at mask + k x maskPitch.
// Each row is followed by at least room (>= 0) more pixels and mask bytes
// that may be read; those pixels may be written back unchanged.
void OverMaskWhite32Rect(uint32_t* d, ptrdiff_t pitch, const uint8_t* mask, ptrdiff_t maskPitch, int n, int rows,
                         int room);
void OverMaskColour32Rect(uint32_t* d, ptrdiff_t pitch, const uint8_t* mask, ptrdiff_t maskPitch, int n, int rows,
                          int room, uint32_t kr, uint32_t kg, uint32_t kb, uint32_t colorAlpha);

// The nearest-pixel stretch blend onto an opaque row: texel n is s[n], or
// srcRow[cols[n]] for the picking form.
void StretchOverOpaque(uint32_t* d, const uint32_t* s, int n);
void StretchPickOverOpaque(uint32_t* d, const uint32_t* srcRow, const int* cols, int n);

// The filtered stretch, general form. Cells are four int32 sums each (blue,
// green, red, alpha).
// Reduction: cell c = sum over k < taps of texels[tapJ[k x cw + c]] x
// tapW[k x cw + c].
void ReduceRow(int32_t* cells, const uint32_t* texels, const int32_t* tapJ, const int32_t* tapW, int cw,
               int taps);
// Enlargement: cell n = row[left[n]] x weight[n] + row[right[n]] x (257 - weight[n]).
void EnlargeRow(int32_t* cells, const uint32_t* row, const int32_t* left, const int32_t* right,
                const int32_t* weight, int cw);
// acc[k] += from[k] x w for count ints.
void AccumulateRow(int32_t* acc, const int32_t* from, int count, int32_t w);
// Blends n finished cells (sums of 16 fraction bits) over the pixels at d.
void FilteredBlendRow(uint32_t* d, const int32_t* cells, int n);

// The filtered stretch in 16-bit cells: four uint16 sums per cell (blue,
// green, red, alpha), rows of cells padded to a multiple of four cells. It
// holds whenever every horizontal weight is >= 0 with the weights of a cell
// summing to at most 257, and every vertical weight is >= 0 with the weights
// of a destination row summing to at most 256: then no sum leaves its 16
// bits and the results are those of the general form.
//
// Reduction, the columns of each cell being consecutive: cell c = sum over
// m < 4 x blocks of texels[first[c] + m] x weights[4 x (4 x blocks x c + m)]
// (each weight is held four times, once per channel), for cells a multiple
// of 4; texels must hold first[c] + 4 x blocks words for every cell.
void ReduceRow16(uint16_t* out, const uint32_t* texels, const int32_t* first, const uint16_t* weights, int cells,
                 int blocks);
// Enlargement: cell n = row[left[n]] x w + row[right[n]] x (257 - w) with
// w = weight[4 x n] (held four times, once per channel), for cells a
// multiple of 4.
void EnlargeRow16(uint16_t* out, const uint32_t* row, const int32_t* left, const int32_t* right,
                  const uint16_t* weight, int cells);
// The vertical pass and the blend of one destination row of n pixels at d:
// value = (sum over k < taps of rows[k][cell] x weights[k]) >> 16.
void FilteredRow16(uint32_t* d, const uint16_t* const* rows, const uint16_t* weights, int taps, int n);

} // namespace Korvo::BlitKernels
