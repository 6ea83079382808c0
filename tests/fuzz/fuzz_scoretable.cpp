// The score table ("scoretable.dat") on arbitrary bytes: always ten rows,
// reading stays within the bytes, and what it read, written again, reads
// back the same.
#include "core/Buffer.h"
#include "game/profile/ScoreTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Korvo::Buffer buffer;
    buffer.SetData(data, static_cast<int>(size));
    buffer.SeekFront();
    ScoreTable table;
    table.Read(buffer);
    if (table.GetRowCount() != ScoreTable::kRows)
        std::abort();

    Korvo::Buffer out;
    table.Write(out);
    out.SeekFront();
    ScoreTable again;
    if (!again.Read(out) || !out.AtEnd())
        std::abort();
    for (int i = 0; i < table.GetRowCount(); ++i) {
        ScoreEntry row = *table.GetRow(i);
        // A name is cut at its first NUL when it is written.
        row.name = row.name.substr(0, row.name.find(u'\0'));
        if (!(*again.GetRow(i) == row))
            std::abort();
    }
    return 0;
}
