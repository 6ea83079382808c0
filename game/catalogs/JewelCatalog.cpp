/*
 * Reads the jewel kinds into one list in section order and attaches their pictures in a second
 * step. ResolveImages must follow Load or Read, since both replace the list and start its kinds
 * without pictures.
 */
#include "game/catalogs/JewelCatalog.h"

#include "core/IniFile.h"
#include "game/base/ResourceIds.h"

JewelCatalog gJewelCatalog;

void JewelCatalog::Load(const std::string& fileName)
{
    Clear();
    IniFile_t file;
    if (file.LoadFromFile(fileName, true))
        Read(file);
}

void JewelCatalog::Read(IniFile_t& file)
{
    Clear();
    for (IniIterator it = file.SectionsBegin(); it != file.SectionsEnd(); ++it) {
        JewelType type;
        type.mName = it.GetName();
        it.GetSection()->GetString("Image", "", type.mImageName);
        // The size before the append is the index the kind is about to get.
        type.mIndex = static_cast<int>(mTypes.size());
        mTypes.push_back(std::move(type));
    }
}

void JewelCatalog::ResolveImages()
{
    for (JewelType& type : mTypes) {
        const int id = GetResourceIdByName(type.mImageName);
        if (id < RESOURCE_ID_MAX)
            type.mImage.Borrow(GetImageById(id));
        else
            type.mImage.Load(kImageFolder + type.mImageName);
    }
}

const JewelType* JewelCatalog::Find(const std::string& name) const
{
    // The result points into mTypes and is invalid once the catalog is cleared or read again.
    for (const JewelType& type : mTypes)
        if (type.mName == name)
            return &type;
    return nullptr;
}
