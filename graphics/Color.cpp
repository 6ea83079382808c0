#include "graphics/Color.h"

namespace Korvo {

int& Color::operator[](int index)
{
    switch (index) {
    case 0: return mRed;
    case 1: return mGreen;
    case 2: return mBlue;
    case 3: return mAlpha;
    default: break;
    }
    // One per thread so that stray writes from two threads do not race, and
    // cleared each time so a stray read never sees an earlier stray write.
    thread_local int dummy = 0;
    dummy = 0;
    return dummy;
}

int Color::operator[](int index) const
{
    switch (index) {
    case 0: return mRed;
    case 1: return mGreen;
    case 2: return mBlue;
    case 3: return mAlpha;
    default: return 0;
    }
}

} // namespace Korvo
