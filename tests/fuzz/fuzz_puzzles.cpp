// The picture list "data/puzzles.txt": any text read as the list, then every
// entry asked for by the factory's numbers and a board built from each.
#include "core/IniFile.h"
#include "game/minigames/puzzles/P15Board.h"
#include "game/minigames/puzzles/PuzzleBoard.h"
#include "game/minigames/puzzles/PuzzleInfoList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IniFile_t file;
    file.Parse(reinterpret_cast<const char*>(data), size, true);
    PuzzleInfoList list;
    list.Read(file, "data/puzzles.txt");
    for (int entry : {0, 1, 2, 3, 4, 5, 6, 7}) {
        const PuzzleInfo* info = list.GetAt(entry);
        if (info == nullptr)
            break;
        (void)info->PreviewName();
        P15Board slide;
        slide.Build(nullptr, info->rows, info->cols, info->rotate, true);
        PuzzleBoard swap;
        swap.Build(nullptr, info->rows, info->cols, info->rotate, true);
    }
    return 0;
}
