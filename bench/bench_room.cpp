// The hosted mini-games the board runs full screen or over itself, over the
// build's program folder: the game on the headless host (no logos, the
// developer's start straight onto the board), the board's first level in
// play, then the game of the benchmark's id brought in as the developer's
// keys bring it (10 and 11 are the hidden-object rooms, 9 the jewels game).
// Once the game runs and its cover has gone, one 1024 x 768 frame is the
// board's update (which steps the game), the whole screen drawn and
// presented; the tick is the board's update alone.
#include "bench/BenchGame.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/board/BoardWidjet.h"
#include "game/effects/EffectsApp.h"
#include "game/minigames/ISpy/ISpyWidget.h"
#include "game/minigames/ISpy/Item.h"
#include "platform/host/HeadlessHost.h"
#include "platform/system/Process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {


// The game on the headless host with the board in play; a mini-game is
// brought in on request. board is null when the program folder is missing
// or the board never gets to play.
struct RunningRoomGame {
    RunningRoomGame()
    {
        if (!std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/properties/resources.xml"))
            return;
        folder = std::make_unique<BenchGameFolder>("bench-room");
        static const char* args[] = {"bench_room"};
        platform::SetCommandLineArgs(1, args);
        host = std::make_unique<platform::HeadlessHost>();
        current = std::make_unique<platform::ScopedCurrentHost>(host.get());
        // The game's own drawing choice (3D where the display offers it), as
        // the campaign run and the player have it.
        app = std::make_unique<BenchGameApp>("Tessaline Room Bench", "TessalineRoomBench");
        app->Init();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (std::chrono::steady_clock::now() < limit) {
            app->UpdateAppStep();
            board = dynamic_cast<BoardWidjet_t*>(app->Screen<ScreenRole::Board>());
            if (board != nullptr && board->GetBoardState() == BoardWidjet_t::kPlay)
                return;
        }
        board = nullptr;
    }

    ~RunningRoomGame()
    {
        if (app != nullptr)
            app->Shutdown();
        app.reset();
        current.reset();
        host.reset();
        folder.reset();
    }

    // The game of that id running on the board with its cover gone; false
    // when it never gets there.
    bool Host(int id)
    {
        if (board == nullptr)
            return false;
        if (board->HostedGame().Id() == id && board->GetBoardState() == BoardWidjet_t::kMiniGame && board->HostedGame().Cover() == nullptr)
            return true;
        board->HostMiniGame(id);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < limit) {
            app->UpdateAppStep();
            if (board->HostedGame().Id() == id && board->GetBoardState() == BoardWidjet_t::kMiniGame &&
                board->HostedGame().Cover() == nullptr && board->HostedGame().Game() != nullptr)
                return true;
        }
        return false;
    }

    std::unique_ptr<BenchGameFolder> folder;
    std::unique_ptr<platform::HeadlessHost> host;
    std::unique_ptr<platform::ScopedCurrentHost> current;
    std::unique_ptr<BenchGameApp> app;
    BoardWidjet_t* board = nullptr;
};

RunningRoomGame& RoomGame()
{
    static RunningRoomGame running;
    return running;
}

// The running game with the mini-game of the bench's argument on the board;
// null, the bench told why, when it never gets there.
RunningRoomGame* HostedGame(benchmark::State& state)
{
    RunningRoomGame& running = RoomGame();
    if (!running.Host(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the mini-game never ran (build the targets program_folder and tessaline-mahjong)");
        return nullptr;
    }
    return &running;
}

void BM_MiniGameFrame(benchmark::State& state)
{
    RunningRoomGame* hosted = HostedGame(state);
    if (hosted == nullptr)
        return;
    RunningRoomGame& running = *hosted;
    BoardWidjet_t& board = *running.board;
    Korvo::WidgetManager& widgets = *running.app->mWidgetManager;
    int drawn = 0;
    for (auto _ : state) {
        board.Update();
        board.MarkDirty();
        drawn += widgets.DrawScreen() ? 1 : 0;
        // The host's present, as every drawn frame of the game has it.
        running.app->Redraw(nullptr);
    }
    state.counters["drawn"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
    state.counters["3d"] = effects::Is3D() ? 1 : 0;
}
BENCHMARK(BM_MiniGameFrame)->Arg(10)->Arg(11)->Arg(9)->Unit(benchmark::kMillisecond);

// A hidden-object room while the player finds its items: one item found
// every kRoomFindEvery frames (its flight, its sparkles and its name's
// stroke play on as the next ones start), and the room's items back unfound
// before the last would clear it.
constexpr int kRoomFindEvery = 20;

void BM_RoomInPlay(benchmark::State& state)
{
    RunningRoomGame& running = RoomGame();
    const int id = static_cast<int>(state.range(0));
    auto* spy = running.Host(id) ? dynamic_cast<ISpyWidget*>(running.board->HostedGame().Game()) : nullptr;
    if (spy == nullptr || spy->room == nullptr) {
        state.SkipWithError("no hidden-object room ran (build the targets program_folder and tessaline-mahjong)");
        return;
    }
    BoardWidjet_t& board = *running.board;
    Korvo::WidgetManager& widgets = *running.app->mWidgetManager;
    Room& room = *spy->room;
    int frame = 0;
    size_t flights = 0;
    for (auto _ : state) {
        if (++frame % kRoomFindEvery == 0) {
            if (room.CountRemaining() <= 1)
                room.ClearFound();
            for (const auto& item : room.items) {
                if (item->IsActive() && item->listed && !item->found) {
                    item->found = true;
                    spy->OnItemFound(item.get(), 0);
                    break;
                }
            }
        }
        board.Update();
        board.MarkDirty();
        widgets.DrawScreen();
        running.app->Redraw(nullptr);
        flights += static_cast<size_t>(spy->effects.GetCount());
    }
    state.counters["flights"] = benchmark::Counter(static_cast<double>(flights), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RoomInPlay)->Arg(10)->Arg(11)->Unit(benchmark::kMillisecond);

void BM_MiniGameTick(benchmark::State& state)
{
    RunningRoomGame* hosted = HostedGame(state);
    if (hosted == nullptr)
        return;
    RunningRoomGame& running = *hosted;
    BoardWidjet_t& board = *running.board;
    for (auto _ : state)
        board.Update();
}
BENCHMARK(BM_MiniGameTick)->Arg(10)->Arg(11)->Arg(9)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
