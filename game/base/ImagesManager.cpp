/*
 * Registers images at run time and looks them up by id. AddSpriteImage builds a record from the
 * file names and flags and stores it without loading; FindImage goes through GetImage, which may
 * load, while FindLoadedImage only looks into the map.
 */
#include "game/base/ImagesManager.h"

#include "graphics/SharedImageRef.h"

#include <memory>

ImagesManager* gImagesManager = nullptr;

ImagesManager::~ImagesManager() = default;

bool ImagesManager::AddSpriteImage(const std::string& imageFile, const std::string& alphaFile,
                                   const std::string& attributes)
{
    if (gImagesManager == nullptr)
        return true;
    // Plain substring search: "nopal nobits3d" turns mPalletize off and mPurgeBits on, and an
    // empty text leaves mPalletize on.
    auto has = [&attributes](const char* flag) { return attributes.find(flag) != std::string::npos; };

    auto res = std::make_unique<ImageRes>();
    res->mPalletize = !has("nopal");
    res->mA4R4G4B4 = has("a4r4g4b4");
    res->mDDSurface = has("ddsurface");
    // Also found inside "nobits3d" and "nobits2d": either purges in both
    // display modes.
    res->mPurgeBits = has("nobits");
    res->mA8R8G8B8 = has("a8r8g8b8");
    res->mMinimizeSubdivisions = has("minsubdivide");
    // The record has no field of its own for this flag; it is kept the way a
    // manifest element would carry it.
    if (has("noalpha"))
        res->mXMLAttributes[u"noalpha"] = u"";
    res->mPath = imageFile;
    if (!alphaFile.empty())
        res->mAlphaImage = alphaFile;
    res->mFromProgram = false;
    res->mId = imageFile;
    res->mResGroup.clear();

    // For an id already present nothing is inserted, and the new record is dropped on return.
    auto [slot, inserted] = gImagesManager->mImageMap.try_emplace(imageFile);
    if (inserted) {
        slot->second = std::move(res);
        // The map owns the record and the group lists only its address, so the group is filled
        // just for a new id: a repeat would list the record twice.
        gImagesManager->mResGroupMap[std::string()].push_back(slot->second.get());
    }
    return true;
}

Korvo::MemoryImage* ImagesManager::FindImage(const std::string& id)
{
    if (gImagesManager == nullptr)
        return nullptr;
    Korvo::SharedImageRef ref = gImagesManager->GetImage(id);
    Korvo::MemoryImage* image = ref.GetImage();
    ref.Release();
    return image;
}

Korvo::MemoryImage* ImagesManager::FindLoadedImage(const std::string& id)
{
    if (gImagesManager == nullptr)
        return nullptr;
    auto it = gImagesManager->mImageMap.find(id);
    // Looked up with find, as operator[] would add an empty entry for an unknown id.
    if (it == gImagesManager->mImageMap.end() || it->second == nullptr)
        return nullptr;
    return static_cast<ImageRes*>(it->second.get())->mImage.GetImage();
}
