// Stage files, stage lists, tileset files and tileset lists on arbitrary
// bytes: every reader finishes, every lookup answers for any index, and the
// numbering of levels across a list runs both ways.
//
// The input is split at its first NUL: the text before it is read as a stage
// file and a stage list, the text after it as a tileset file and a tileset
// list. Nothing is read from the file system.
#include "core/IniFile.h"
#include "game/catalogs/StageList.h"
#include "game/catalogs/TilesetManager.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void Parse(IniFile_t& file, const char* text, std::size_t size) { file.Parse(text, size, true); }

void CheckStage(const Stage& stage)
{
    const int probes[] = {INT_MIN, -2, -1, 0, 1, 2, 5, 48, INT_MAX};
    for (int type : {-1, 0, 1, 2, 3}) {
        const int count = stage.GetLevelCount(type);
        Check(count >= 0);
        for (int index : probes)
            Check((stage.GetLevel(index, type) != nullptr) == (index >= 0 && index < count));
    }
    Check(stage.GetLevelCount(1) == 0 && stage.GetLevelCount(2) == 0);
    Check(stage.mDialogFiles.size() == stage.mDialogNames.size());
    for (const StageGame& game : stage.mGames)
        (void)stage.GetMiniGameForLevel(game.mLevel);
    for (int position : stage.mDialogLevels) {
        Check(stage.HasDialogAtLevel(position));
        const std::string name = stage.GetDialogName(position);
        const std::string file = stage.GetDialogFile(position);
        Check(name.empty() == file.empty());
    }
    for (int position : probes) {
        (void)stage.GetMiniGameForLevel(position);
        (void)stage.GetDialogName(position);
        (void)stage.GetDialogFile(position);
    }
}

void CheckList(const StageList& list)
{
    const int total = list.GetTotalLevelCount();
    for (int global = -1; global <= total; ++global) {
        int stage = -1;
        int position = -1;
        const bool inside = list.GetStageAndPosition(global, stage, position);
        Check(inside == (global >= 0 && global < total));
        Check((list.GetLevelByGlobalIndex(global) != nullptr) == inside);
        if (inside)
            Check(list.GetGlobalLevelIndex(stage, position) == global);
        else
            Check(stage == 0 && position == 0);
    }
    Check(list.GetGlobalLevelIndex(list.GetStageCount(), 3) == total);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(data, 0, size);
    const std::size_t first = nul ? std::size_t(static_cast<const uint8_t*>(nul) - data) : size;
    const char* rest = text + first + (nul ? 1 : 0);
    const std::size_t restSize = size - first - (nul ? 1 : 0);

    IniFile_t stageFile;
    Parse(stageFile, text, first);
    Stage* stage = new Stage();
    stage->Read(stageFile);
    CheckStage(*stage);
    // The same file twice in a list: numbering over two stages.
    Stage* again = new Stage();
    again->Read(stageFile);
    StageList list;
    list.mStages.push_back(stage);
    list.mStages.push_back(again);
    CheckList(list);
    list.mGameType = 1;
    CheckList(list);
    (void)StageList::ListFiles(stageFile);

    IniFile_t tilesetFile;
    Parse(tilesetFile, rest, restSize);
    Tileset tileset;
    tileset.Read(tilesetFile);
    Check(tileset.GetFaceCount() == tilesetFile.GetSectionCount());
    for (int record : {INT_MIN, -1, 0, 5, 15, 20, 44, 48, INT_MAX}) {
        const TileFace& face = tileset.GetFace(record);
        Check(face.mImage == nullptr && face.mEffectImage == nullptr);
        if (record < 0 || record >= tileset.GetFaceCount())
            Check(face.mGroup == 0 && face.mEffectType == -1);
    }
    const std::size_t listed = TilesetManager::ListFiles(tilesetFile).size();
    Check(listed == (tilesetFile.HasSection("Tilesets")
                         ? std::size_t(tilesetFile.GetSection("Tilesets")->GetKeyCount())
                         : 0));
    return 0;
}
