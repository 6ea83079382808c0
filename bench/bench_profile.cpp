// Saving a player during play: a player file whose adventure record holds a
// saved board of 144 tiles with 30 undo steps (about 1.3 KB). Written on the
// spot through the atomic writer (temporary file, flush, rename), as a save
// that waits for the disk would cost the frame; and handed to the players'
// save writer, which is what the game's frame pays. The first decides
// whether saves need their own thread: more than 2 ms says they do.
//
// Reading the players at the start: a player list of 1,000 or 20,000 names
// and the current player's file (the player above), through
// ProfileManager::Load, beside a plain read of the same files' bytes (an
// open and one read each, the floor).
#include "core/Buffer.h"
#include "core/StringUtil.h"
#include "game/layout/LayoutState.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/SaveFiles.h"
#include "game/profile/UserProfile.h"
#include "platform/files/Files.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

// A list of count players named "Player 1", "Player 2", ..., the last one
// current, with the player above's file under that name; the list's path.
std::string PlayersFolder(int count)
{
    const std::string folder = Folder() + "/players-" + std::to_string(count);
    std::filesystem::create_directories(folder);
    const std::string usersPath = folder + "/users.dat";
    ProfileManager players;
    players.SetBoardLayout(nullptr);
    Korvo::Buffer list;
    list.WriteLong(count);
    list.WriteLong(count - 1);
    for (int i = 1; i <= count; ++i)
        list.WriteString("Player " + std::to_string(i));
    platform::WriteFileAtomic(usersPath, list.GetDataPtr(), static_cast<std::size_t>(list.GetDataLen()));
    UserProfile user = PlayerWithBoard();
    user.name = u"Player " + Korvo::StringToWString(std::to_string(count));
    Korvo::Buffer file;
    user.Write(file);
    players.Load(usersPath);
    platform::WriteFileAtomic(players.PlayerFilePath(user.name), file.GetDataPtr(),
                              static_cast<std::size_t>(file.GetDataLen()));
    return usersPath;
}

void BM_LoadPlayers(benchmark::State& state)
{
    const std::string usersPath = PlayersFolder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto players = std::make_unique<ProfileManager>();
        if (!players->Load(usersPath))
            state.SkipWithError("the players did not load");
        benchmark::DoNotOptimize(players->GetUserCount());
        // Letting them go is not loading them.
        state.PauseTiming();
        players.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadPlayers)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_PlainReadOfThePlayersFiles(benchmark::State& state)
{
    const std::string usersPath = PlayersFolder(static_cast<int>(state.range(0)));
    ProfileManager players;
    players.Load(usersPath);
    const std::string playerPath = players.PlayerFilePath(players.GetCurrentUser()->name);
    std::vector<char> bytes;
    for (auto _ : state) {
        for (const std::string& path : {usersPath, playerPath}) {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            if (f == nullptr) {
                state.SkipWithError("a file did not open");
                return;
            }
            std::fseek(f, 0, SEEK_END);
            bytes.resize(static_cast<std::size_t>(std::ftell(f)));
            std::fseek(f, 0, SEEK_SET);
            benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
            std::fclose(f);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainReadOfThePlayersFiles)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
