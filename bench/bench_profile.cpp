// Saving a player during play: a player file whose adventure record holds a
// saved board of 144 tiles with 30 undo steps (about 1.3 KB). Written on the
// spot through the atomic writer (temporary file, flush, rename), as a save
// that waits for the disk would cost the frame; and handed to the players'
// save writer, which is what the game's frame pays. The first decides
// whether saves need their own thread: more than 2 ms says they do.
#include "core/Buffer.h"
#include "game/board/layout/LayoutState.h"
#include "game/profile/SaveFiles.h"
#include "game/profile/UserProfile.h"
#include "platform/files/Files.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

UserProfile PlayerWithBoard()
{
    LayoutState board;
    board.layerCount = 2;
    board.rowCount = 16;
    board.colCount = 24;
    for (int i = 0; i < 144; ++i)
        board.tiles.push_back(LayoutStateTile{i >= 60, i / 4 % 36 + 1, 0, (i % 12) * 2, (i / 12 % 8) * 2, i / 96});
    for (int s = 0; s < 30; ++s)
        board.steps.push_back({LayoutStateEntry{2 * s, s % 36 + 1, 0}, LayoutStateEntry{2 * s + 1, s % 36 + 1, 0}});
    Korvo::Buffer buffer;
    layoutstate::Write(board, buffer);

    UserProfile user(u"Bench");
    ProgressRecord& record = user.progress[UserProfile::kAdventure];
    record.gameStarted = record.levelSaved = true;
    record.levelOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    record.shownDialogs = {"intro", "meeting", "market"};
    record.savedBoard.assign(buffer.GetDataPtr(), buffer.GetDataPtr() + buffer.GetDataLen());
    return user;
}

std::string Folder()
{
    const auto folder = std::filesystem::temp_directory_path() / "korvo-bench-profile";
    std::filesystem::create_directories(folder);
    return folder.string();
}

void BM_PlayerSaveWaitingForTheDisk(benchmark::State& state)
{
    const UserProfile user = PlayerWithBoard();
    const std::string path = Folder() + "/sync.player";
    for (auto _ : state) {
        Korvo::Buffer file;
        user.Write(file);
        if (!platform::WriteFileAtomic(path, file.GetDataPtr(), static_cast<std::size_t>(file.GetDataLen())))
            state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_PlayerSaveWaitingForTheDisk)->Unit(benchmark::kMicrosecond);

void BM_PlayerSaveHandedToTheWriter(benchmark::State& state)
{
    const UserProfile user = PlayerWithBoard();
    const std::string path = Folder() + "/handed.player";
    int n = 0;
    for (auto _ : state) {
        Korvo::Buffer file;
        user.Write(file);
        savefiles::Write(path, file);
        // A save after every few pairs, not hundreds in a row: let the disk
        // catch up now and then, outside the time.
        if (++n % 16 == 0) {
            state.PauseTiming();
            savefiles::Flush();
            state.ResumeTiming();
        }
    }
    savefiles::Finish();
}
BENCHMARK(BM_PlayerSaveHandedToTheWriter)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
