/*
 * Loads ddraw.dll on construction and frees it on destruction unless the pointer is null.
 */
#include "graphics/display/DisplayApp.h"

#include "platform/system/Modules.h"

namespace Korvo {

DisplayApp::DisplayApp() : mDDrawModule(platform::LoadModule("ddraw.dll")) {}

DisplayApp::~DisplayApp()
{
    if (mDDrawModule != nullptr)
        platform::FreeModule(mDDrawModule);
}

} // namespace Korvo
