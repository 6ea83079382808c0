#include "graphics/NativeDisplay.h"

namespace Korvo {

void NativeDisplay::GetMaskShiftAndBitCount(uint32_t mask, int& shift, int& bitCount)
{
    shift = 0;
    bitCount = 0;
    if (mask == 0)
        return;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    // The largest k for which mask >> (shift + k - 1) is non-zero. Shifts of
    // 32 or more leave nothing (and are not done, as C++ leaves them undefined).
    for (int k = 1; k <= 32 && shift + k - 1 < 32; ++k) {
        if ((mask >> (shift + k - 1)) != 0)
            bitCount = k;
    }
}

void NativeDisplay::SetPixelFormat(int bitsPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask)
{
    mBitsPerPixel = bitsPerPixel;
    mRedMask = static_cast<int>(redMask);
    mGreenMask = static_cast<int>(greenMask);
    mBlueMask = static_cast<int>(blueMask);
    GetMaskShiftAndBitCount(redMask, mRedShift, mRedBitCount);
    GetMaskShiftAndBitCount(greenMask, mGreenShift, mGreenBitCount);
    GetMaskShiftAndBitCount(blueMask, mBlueShift, mBlueBitCount);
}

} // namespace Korvo
