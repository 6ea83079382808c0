// The characters "data/Pers.txt" on arbitrary bytes: one record a section,
// each with its pictures' names made from the section's name and its places
// read as numbers, and every record found again by its name. Nothing is read
// from outside the scratch folder.
#include "game/catalogs/PersCatalog.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const fuzzscratch::Folder& Scratch()
{
    static const fuzzscratch::Folder folder("pers");
    return folder;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = Scratch() / "Pers.txt";
    if (!fuzzscratch::WriteBytes(path, data, size))
        return 0;
    PersCatalog catalog;
    catalog.Load(path);
    for (const PersRecord& record : catalog.mRecords) {
        Check(record.mPortrait == "images/pers/" + record.mName);
        Check(record.mMapImage == "images/map/" + record.mName);
        const PersRecord* found = catalog.FindByName(record.mName);
        Check(found != nullptr && found->mName == record.mName);
    }
    Check(catalog.FindByName("\x01no such character") == nullptr || !catalog.mRecords.empty());
    // Read again, the catalog is replaced, not added to.
    const std::size_t count = catalog.mRecords.size();
    catalog.Load(path);
    Check(catalog.mRecords.size() == count);
    fuzzscratch::Remove(path);
    catalog.Load(path);
    Check(catalog.mRecords.empty());
    return 0;
}
