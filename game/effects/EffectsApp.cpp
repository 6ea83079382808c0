/*
 * Links the effects to the application's display, images manager and resource table. Names from
 * data files end up either borrowed from a lookup, a resource or a kept image, or loaded into the
 * holder. The Keep functions fill the images manager ahead of time and prepare the pictures, so
 * that ResolveImageName later finds them without reading a file. Is3D decides both which forms are
 * prepared and whether drawing may use float positions.
 */
#include "game/effects/EffectsApp.h"

#include "framework/app/KorvoAppBase.h"
#include "core/IniFile.h"
#include "game/base/ImagesManager.h"
#include "game/base/ResourceIds.h"
#include "game/effects/ImageHolder.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/display/D3DInterface.h"
#include "graphics/display/DDImage.h"
#include "graphics/display/DDInterface.h"
#include "platform/host/Host.h"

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

void PrepareForDrawing(Korvo::MemoryImage* image)
{
    if (image == nullptr || Korvo::gKorvoAppBase == nullptr)
        return;
    if (Is3D()) {
        // The 3D road's form is the picture's textures, made by the device
        // the main thread draws with.
        auto* display = dynamic_cast<Korvo::DDInterface*>(Korvo::gKorvoAppBase->GetNativeDisplay());
        const platform::Host* host = platform::CurrentHost();
        if (display != nullptr && display->mD3DInterface != nullptr && host != nullptr && host->IsMainThread())
            display->mD3DInterface->GetTextureData(image);
        // Returns even when no texture could be made: the forms built below serve the 2D road
        // only.
        return;
    }
    Korvo::NativeDisplay* display = Korvo::gKorvoAppBase->GetNativeDisplay();
    // Asking for the alpha data is what builds the display's form; without a display or that data
    // the runs are not asked for.
    if (display == nullptr || image->GetNativeAlphaData(display) == nullptr)
        return;
    // The runs serve the pictures with partial alpha.
    if (image->mHasAlpha)
        image->GetRLAlphaData();
}

void KeepImageFile(const std::string& fileName)
{
    if (fileName.empty() || gImagesManager == nullptr || Korvo::gKorvoAppBase == nullptr)
        return;
    // A picture named by several files is loaded and prepared once.
    if (FindKeptImage(fileName) != nullptr)
        return;
    // Kept as the file holds it, as a pop-up's own load would read it.
    ImagesManager::AddSpriteImage(fileName, "", "nopal");
    // A failed load may leave nothing to find here; PrepareForDrawing accepts null.
    PrepareForDrawing(ImagesManager::FindImage(fileName));
}

void LetGoKeptImage(const std::string& fileName)
{
    if (fileName.empty() || gImagesManager == nullptr)
        return;
    auto it = gImagesManager->mImageMap.find(fileName);
    // The map entry is left in place and only its resource is dropped, so pointers to the picture
    // held elsewhere must not be used afterwards.
    if (it != gImagesManager->mImageMap.end() && it->second != nullptr)
        it->second->DeleteResource();
}

void KeepImagesNamedIn(const std::string& iniFileName)
{
    IniFile_t ini;
    if (!ini.LoadFromFile(iniFileName, true))
        return;
    for (auto section = ini.SectionsBegin(); section != ini.SectionsEnd(); ++section) {
        IniSection* values = section.GetSection();
        if (values == nullptr || !values->HasKey("Image"))
            continue;
        std::string name;
        values->GetString("Image", "", name);
        if (name.empty())
            continue;
        // A resource's picture is loaded with its group already; only its
        // preparation for drawing is left to do.
        const int id = GetResourceIdByName(name);
        // A name that is no resource id comes back as RESOURCE_ID_MAX or more and is taken for a
        // file name. Ids of other kinds than images are passed over.
        if (id >= RESOURCE_ID_MAX)
            KeepImageFile(name);
        else if (IsImageId(id))
            PrepareForDrawing(GetImageById(id));
    }
}

void KeepParticleFile(const std::string& iniFileName)
{
    IniFile_t::KeepFile(iniFileName);
    KeepImagesNamedIn(iniFileName);
}

Korvo::MemoryImage* FindKeptImage(const std::string& fileName)
{
    return fileName.empty() ? nullptr : ImagesManager::FindLoadedImage(fileName);
}

namespace {
// One lookup for the whole program. Setting it affects later ResolveImageName calls only; holders
// already filled keep their picture.
ImageLookup gImageLookup = nullptr;
} // namespace

void SetImageLookup(ImageLookup lookup) { gImageLookup = lookup; }

void ResolveImageName(const std::string& name, ImageHolder& holder)
{
    Korvo::MemoryImage* image = nullptr;
    // The answer true ends the search even if the image it gave is null; the holder then borrows
    // null and no file is tried.
    if (gImageLookup != nullptr && gImageLookup(name, image)) {
        holder.Borrow(image);
        return;
    }
    const int id = GetResourceIdByName(name);
    // A resource whose group is not loaded leaves the holder with null and does not fall through
    // to a file. Only the last branch makes the holder own its picture.
    if (id < RESOURCE_ID_MAX)
        holder.Borrow(GetImageById(id));
    else if (Korvo::MemoryImage* kept = FindKeptImage(name))
        holder.Borrow(kept);
    else
        holder.Load(name);
}

void DrawPlacedImage(Korvo::Graphics& g, Korvo::MemoryImage* image, float x, float y, bool centred, bool smooth,
                     const Korvo::Rect& srcRect)
{
    // The width alone decides; a rectangle with width 0 is ignored whatever its height.
    const bool hasSrc = srcRect.mWidth != 0;
    if (centred) {
        // The half is taken in ints before the cast: a picture 25 wide at x = 100 moves to 88, not
        // 87.5.
        x -= static_cast<float>((hasSrc ? srcRect.mWidth : image->GetWidth()) / 2);
        y -= static_cast<float>((hasSrc ? srcRect.mHeight : image->GetHeight()) / 2);
    }
    // Otherwise the casts below cut toward zero, so 10.9 draws at 10 and -0.5 at 0.
    const bool useFloat = smooth && Is3D();
    if (hasSrc) {
        if (useFloat)
            g.DrawImageF(image, x, y, srcRect);
        else
            g.DrawImage(image, static_cast<int>(x), static_cast<int>(y), srcRect);
    } else {
        if (useFloat)
            g.DrawImageF(image, x, y);
        else
            g.DrawImage(image, static_cast<int>(x), static_cast<int>(y));
    }
}

} // namespace effects
