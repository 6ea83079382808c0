// The display's pixel format, the base of the display interface. Image code
// converts between 32-bit ARGB and the screen's format with it. Every field
// is zero until the display fills it.
#pragma once

#include <cstdint>

namespace Korvo {

class NativeDisplay {
public:
    NativeDisplay() = default;
    virtual ~NativeDisplay() = default;

    // From a channel mask: the shift is the index of its lowest set bit, the
    // bit count the span from the lowest to the highest set bit (holes in
    // the mask still count). Both are 0 for an empty mask.
    static void GetMaskShiftAndBitCount(uint32_t mask, int& shift, int& bitCount);

    // Stores the depth and the three masks and derives the shifts and bit
    // counts from them.
    void SetPixelFormat(int bitsPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask);

    int mBitsPerPixel = 0;
    int mRedMask = 0;
    int mGreenMask = 0;
    int mBlueMask = 0;
    int mRedBitCount = 0;
    int mGreenBitCount = 0;
    int mBlueBitCount = 0;
    int mRedShift = 0;
    int mGreenShift = 0;
    int mBlueShift = 0;
};

} // namespace Korvo
