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

    // True when this ratio is narrower than the other, comparing with
    // truncating integer division both ways, so a 4 : 3 buffer is narrower
    // than a 16 : 10 screen.
    bool operator<(const Ratio& other) const;

    int mNumerator = 1;
    int mDenominator = 1;
};

} // namespace Korvo
