#include "graphics/AppServices.h"

namespace Korvo {

AppServices* gKorvoAppBase = nullptr;

AppServices::AppServices()
{
    for (int i = 0; i < 512; ++i)
        mAddClampTable[i] = static_cast<uint8_t>(i < 256 ? i : 255);
}

} // namespace Korvo
