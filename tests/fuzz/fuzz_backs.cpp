// The backgrounds file on arbitrary bytes: the reader finishes, every record
// is found under its name, and a point read whole is the point read as the
// game reads it. Nothing is read from the file system.
#include "core/IniFile.h"
#include "core/StringUtil.h"
#include "game/catalogs/BacksTable.h"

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
    BacksTable table;
    table.Read(file, "backs.txt");
    for (IniIterator it = file.SectionsBegin(); it != file.SectionsEnd(); ++it) {
        const BackRecord* record = table.Find(it.GetName());
        Check(record != nullptr);
        std::string points;
        it.GetSection()->GetString("Points", "", points);
        std::vector<std::string> pieces;
        Korvo::SplitString(points.c_str(), ';', pieces);
        Check(record->mPoints.size() <= pieces.size());
        for (const std::string& piece : pieces) {
            Korvo::Point whole, game;
            const bool readWhole = ReadBackPoint(piece, whole, true);
            const bool readGame = ReadBackPoint(piece, game, false);
            Check(!readWhole || (readGame && whole == game));
        }
    }
    Check(table.mRecords.size() <= std::size_t(file.GetSectionCount()));
    return 0;
}
