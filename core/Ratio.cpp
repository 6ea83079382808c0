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

bool Ratio::operator<(const Ratio& other) const
{
    const int64_t an = mNumerator, ad = mDenominator, bn = other.mNumerator, bd = other.mDenominator;
    if (ad == 0 || bd == 0)
        return an * bd < bn * ad; // a ratio with no height cannot be divided by
    return an * bd / ad < bn || an < bn * ad / bd;
}

} // namespace Korvo
