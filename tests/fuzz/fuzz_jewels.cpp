// The jewel kinds file on arbitrary bytes, and a level's jewels placed from
// it: the reader finishes, every kind is found under its name, and the
// jewels placed with the file's names (and some it does not hold) are of
// known kinds, sit on the points, and run their appearance and clicks
// without fault. Nothing is read from the file system.
#include "core/IniFile.h"
#include "game/catalogs/JewelCatalog.h"
#include "game/board/JewelsOnBoard.h"
#include "graphics/MemoryImage.h"
#include "platform/system/CRand.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    IniFile_t file;
    file.Parse(reinterpret_cast<const char*>(data), size, true);
    JewelCatalog catalog;
    catalog.Read(file);
    Check(catalog.mTypes.size() == std::size_t(file.GetSectionCount()));

    static Korvo::MemoryImage* picture = [] {
        auto* image = new Korvo::MemoryImage(nullptr);
        image->Create(9, 7);
        return image;
    }();
    std::vector<std::string> names = {"", "missing"};
    for (std::size_t i = 0; i < catalog.mTypes.size(); ++i) {
        JewelType& type = catalog.mTypes[i];
        Check(type.mIndex == int(i));
        Check(catalog.Find(type.mName) != nullptr);
        if (i % 2 == 0)
            type.mImage.Borrow(picture);
        names.push_back(type.mName);
    }

    platform::CSRand(static_cast<uint32_t>(size));
    const std::vector<Korvo::Point> points = {{100, 100}, {0, 0}, {-5, 700}};
    JewelsOnBoard jewels;
    const int counted = int(size % 7);
    jewels.Place(int(size % 5), counted, points, names, catalog);
    // Every name the catalog knows gives a kind, also where the file holds a
    // section named like one of the names it does not hold.
    std::size_t known = 0;
    for (const std::string& name : names)
        known += catalog.Find(name) != nullptr ? 1 : 0;
    Check(jewels.Kinds().size() == known);
    Check(jewels.jewels.size() == (catalog.mTypes.empty() ? 0u : std::size_t(size % 5 + size % 7)));
    int countedSeen = 0;
    for (const JewelOnBoard& jewel : jewels.jewels) {
        Check(jewel.typeIndex >= 0 && std::size_t(jewel.typeIndex) < jewels.Kinds().size());
        countedSeen += jewel.counted;
    }
    Check(jewels.jewels.empty() || countedSeen == counted);

    jewels.appearCountdown = 1;
    jewels.minDelay = 0;
    jewels.maxDelay = 0;
    for (int tick = 0; tick < 600; ++tick)
        jewels.Update();
    for (const Korvo::Point& p : points)
        (void)jewels.HitTest(p.mX, p.mY);
    return 0;
}
