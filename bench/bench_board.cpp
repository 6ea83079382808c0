// The board in play, over the build's program folder: the game itself runs
// on the headless host (no logos, the developer's start straight onto the
// board), its first level played on the folder's largest layout (144
// tiles), and once the tiles are dealt and the clock runs, one 1024 x 768
// frame is the board's update and the whole screen drawn (background,
// tiles, jewels, frame, labels and buttons, and the pairs' effects), and the
// tick is the board's update alone. A pair is removed every 20 frames so
// that its effects are always playing, and the pairs are taken back before
// the board falls below 136 tiles.
#include "bench/BenchGame.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/board/BoardWidjet.h"
#include "game/layout/Layout.h"
#include "game/catalogs/StageList.h"
#include "game/profile/ProfileManager.h"
#include "platform/host/HeadlessHost.h"
#include "platform/system/Process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

class BenchApp : public BenchGameApp {
public:
    BenchApp() : BenchGameApp("Tessaline Board Bench", "TessalineBoardBench") { mAutoEnable3D = false; }
};

// The game on the headless host, run until its board is in play; null when
// the program folder is missing or the board never gets there.
struct RunningBoard {
    RunningBoard()
    {
        if (!std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/properties/resources.xml"))
            return;
        // Private folders for the settings and the players, and the board at once.
        folder = std::make_unique<BenchGameFolder>("bench-board");
        static const char* args[] = {"bench_board"};
        platform::SetCommandLineArgs(1, args);
        host = std::make_unique<platform::HeadlessHost>();
        current = std::make_unique<platform::ScopedCurrentHost>(host.get());
        app = std::make_unique<BenchApp>();
        app->Init();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        if (!RunUntilInPlay(limit))
            return;
        // The first level's layout is a small one: the layout of the
        // program folder that deals the most tiles (144 where one does) is
        // played on it instead, by a player of the bench's own.
        ProfileManager& profiles = ProfileManager::Instance();
        if (profiles.GetCurrentUser() == nullptr)
            profiles.AddUser(std::make_unique<UserProfile>(u"Bench"));
        ProgressRecord* progress = profiles.GetProgress();
        Stage* stage = gStagesAdventure != nullptr ? gStagesAdventure->GetStage(0) : nullptr;
        StageLevel* level = stage != nullptr ? stage->GetLevel(0, 0) : nullptr;
        if (progress == nullptr || level == nullptr) {
            board = nullptr;
            return;
        }
        progress->stageIndex = 0;
        progress->levelPosition = 0;
        // KORVO_BENCH_LAYOUT (a layout file's name) plays that layout instead
        // of the largest.
        const char* chosen = std::getenv("KORVO_BENCH_LAYOUT");
        std::string largest = chosen != nullptr ? chosen : "";
        int most = 0;
        for (const auto& entry : std::filesystem::directory_iterator(std::string(KORVO_PROGRAM_DIR) + "/Layouts")) {
            const std::string name = entry.path().filename().string();
            if (chosen != nullptr || entry.path().extension() != ".lay" || name.rfind("mem", 0) == 0)
                continue;
            level->mLayout = name;
            if (board->StartLevel(true) && board->CurrentLayout()->GetItemCount() > most) {
                most = board->CurrentLayout()->GetItemCount();
                largest = name;
            }
        }
        level->mLayout = largest;
        // The level starts as the board starts one when it opens.
        board->Activate();
        const bool full = !largest.empty();
        if (!full || !RunUntilInPlay(limit))
            board = nullptr;
    }

    bool RunUntilInPlay(std::chrono::steady_clock::time_point limit)
    {
        while (std::chrono::steady_clock::now() < limit) {
            app->UpdateAppStep();
            board = dynamic_cast<BoardWidjet_t*>(app->Screen<ScreenRole::Board>());
            if (board != nullptr && board->GetBoardState() == BoardWidjet_t::kPlay)
                return true;
        }
        board = nullptr;
        return false;
    }
    ~RunningBoard()
    {
        if (app != nullptr)
            app->Shutdown();
        app.reset();
        current.reset();
        host.reset();
        folder.reset();
    }

    // Clicks both tiles of the first free pair; the board scores it and
    // starts its effects.
    void RemovePair() const
    {
        Layout_t* layout = board->CurrentLayout();
        if (layout->mPairs.empty())
            return;
        const LayoutPair pair = layout->mPairs.front();
        for (int index : {pair.first, pair.second}) {
            const LayoutCell& cell = layout->Item(index)->First();
            layout->MouseMove(static_cast<int>(cell.x), static_cast<int>(cell.y));
            layout->MouseDown(static_cast<int>(cell.x), static_cast<int>(cell.y));
        }
    }

    // A pair off the board, or, below 136 tiles, the pairs taken back.
    void NextPair() const
    {
        Layout_t* layout = board->CurrentLayout();
        if (layout->CountActive() >= 136) {
            RemovePair();
            return;
        }
        for (int step = 0; step < 8 && !layout->mUndoSteps.empty(); ++step)
            layout->Undo();
    }

    std::unique_ptr<BenchGameFolder> folder;
    std::unique_ptr<platform::HeadlessHost> host;
    std::unique_ptr<platform::ScopedCurrentHost> current;
    std::unique_ptr<BenchApp> app;
    BoardWidjet_t* board = nullptr;
};

RunningBoard& Board()
{
    static RunningBoard running;
    return running;
}

void Counters(benchmark::State& state, const RunningBoard& running)
{
    Layout_t* layout = running.board->CurrentLayout();
    state.counters["tiles"] = layout->CountActive();
    state.counters["jewels"] = static_cast<double>(running.board->Jewels().OnBoard().jewels.size());
    state.counters["effects"] = running.board->Effects().Tiles().GetCount() + running.board->Effects().Overlay().GetCount();
}

void BM_BoardFrame(benchmark::State& state)
{
    RunningBoard& running = Board();
    if (running.board == nullptr) {
        state.SkipWithError("no board in play (build the targets program_folder and tessaline-mahjong)");
        return;
    }
    BoardWidjet_t& board = *running.board;
    Korvo::WidgetManager& widgets = *running.app->mWidgetManager;
    int frame = 0;
    int drawn = 0;
    for (auto _ : state) {
        if (++frame % 20 == 0)
            running.NextPair();
        board.Update();
        board.MarkDirty();
        drawn += widgets.DrawScreen() ? 1 : 0;
    }
    Counters(state, running);
    state.counters["drawn"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMillisecond);

void BM_BoardTick(benchmark::State& state)
{
    RunningBoard& running = Board();
    if (running.board == nullptr) {
        state.SkipWithError("no board in play (build the targets program_folder and tessaline-mahjong)");
        return;
    }
    BoardWidjet_t& board = *running.board;
    int tick = 0;
    for (auto _ : state) {
        if (++tick % 20 == 0)
            running.NextPair();
        board.Update();
    }
    Counters(state, running);
}
BENCHMARK(BM_BoardTick)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
