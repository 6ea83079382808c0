// Stand-ins until the screenshot and the image dump are in place.

#include "framework/KorvoAppBase.h"

namespace Korvo {

void KorvoAppBase::TakeScreenshot() {}

void KorvoAppBase::DumpImages() {}

} // namespace Korvo
