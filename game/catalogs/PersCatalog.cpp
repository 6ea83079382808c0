/*
 * Reads one character per section and builds both picture paths from the section name, so a
 * section's name must match its picture files. Lookups scan the records in file-reader order.
 */
#include "game/catalogs/PersCatalog.h"

#include "core/IniFile.h"

PersCatalog gPersCatalog;

void PersCatalog::Load(const std::string& fileName)
{
    Clear();
    IniFile_t file;
    if (!file.LoadFromFile(fileName, true))
        return;
    for (IniIterator s = file.SectionsBegin(); s != file.SectionsEnd(); ++s) {
        const IniSection& section = *s.GetSection();
        PersRecord record;
        record.mName = s.GetName();
        record.mPortrait = "images/pers/";
        record.mPortrait += record.mName;
        record.mMapImage = "images/map/";
        record.mMapImage += record.mName;
        // A position key that is left out puts that coordinate at 0.
        record.mX = section.GetInt("X", 0);
        record.mY = section.GetInt("Y", 0);
        record.mMapX = section.GetInt("MapX", 0);
        record.mMapY = section.GetInt("MapY", 0);
        mRecords.push_back(std::move(record));
    }
}

// The pointer leads into mRecords and is good only until the next Load or Clear.
const PersRecord* PersCatalog::FindByName(const std::string& name) const
{
    for (const PersRecord& record : mRecords)
        if (record.mName == name)
            return &record;
    return nullptr;
}
