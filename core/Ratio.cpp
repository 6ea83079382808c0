#include "core/Ratio.h"

#include <cstdint>

namespace Korvo {

void Ratio::Set(int a, int b)
{
    // Euclid's remainder loop. Carried in 64 bits so that INT_MIN against -1
    // cannot overflow the remainder or the quotient.
    int64_t d = a;
    int64_t c = b;
    while (c != 0) {
        const int64_t r = d % c;
        d = c;
        c = r;
    }
    if (d == 0)
        return;
    mNumerator = static_cast<int>(a / d);
    mDenominator = static_cast<int>(b / d);
}

} // namespace Korvo
