// A reduced fraction, used for screen aspect ratios.
#pragma once

namespace Korvo {

class Ratio {
public:
    Ratio() = default; // 1 : 1

    // a : b reduced by their greatest common divisor, so (1024, 768) gives
    // 4 : 3 and (1280, 0) gives 1 : 0. (0, 0) has no ratio and leaves this
    // one as it was.
    void Set(int a, int b);

    int mNumerator = 1;
    int mDenominator = 1;
};

} // namespace Korvo
