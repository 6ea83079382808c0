#include "game/effects/EffectsApp.h"

#include "framework/KorvoAppBase.h"
#include "graphics/display/DDImage.h"

namespace effects {

bool Is3D()
{
    return Korvo::gKorvoAppBase != nullptr && Korvo::gKorvoAppBase->Is3DAccelerated();
}

Korvo::MemoryImage* LoadImageFile(const std::string& fileName)
{
    if (Korvo::gKorvoAppBase == nullptr)
        return nullptr;
    return Korvo::gKorvoAppBase->GetImage(fileName, true);
}

} // namespace effects
