// Row kernels of the memory blitters for 32-bit sources. They are written
// branch-free so that the compiler vectorises them, and on x86-64 each gets
// a clone for AVX2 picked at load time. Every kernel gives exactly the
// result of the plain per-pixel arithmetic it replaces.
#pragma once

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

// The nearest-pixel stretch blend onto an opaque row: texel n is s[n], or
// srcRow[cols[n]] for the picking form.
void StretchOverOpaque(uint32_t* d, const uint32_t* s, int n);
void StretchPickOverOpaque(uint32_t* d, const uint32_t* srcRow, const int* cols, int n);

// The filtered stretch. Cells are four int32 sums each (blue, green, red,
// alpha).
// Reduction: cell c = sum over k < taps of texels[tapJ[k x cw + c]] x
// tapW[k x cw + c]. The packed form needs every weight >= 0 and the weights
// of each cell to sum to at most 257, so that each channel sum fits 16 bits;
// rb and ag are scratch rows of cw words.
void ReduceRow(int32_t* cells, const uint32_t* texels, const int32_t* tapJ, const int32_t* tapW, int cw,
               int taps);
void ReduceRowPacked(int32_t* cells, const uint32_t* texels, const int32_t* tapJ, const int32_t* tapW, int cw,
                     int taps, uint32_t* rb, uint32_t* ag);
// Enlargement: cell n = row[left[n]] x weight[n] + row[right[n]] x (257 - weight[n]).
void EnlargeRow(int32_t* cells, const uint32_t* row, const int32_t* left, const int32_t* right,
                const int32_t* weight, int cw);
// acc[k] += from[k] x w for count ints.
void AccumulateRow(int32_t* acc, const int32_t* from, int count, int32_t w);
// Blends n finished cells (sums of 16 fraction bits) over the pixels at d.
void FilteredBlendRow(uint32_t* d, const int32_t* cells, int n);

} // namespace Korvo::BlitKernels
