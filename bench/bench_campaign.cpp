// The campaign's frames, screen by screen: the end-to-end runner's own route
// (tests/e2e: a first start, every adventure level with its hosted games, the
// game over, the high scores, then every level of the list), played headless
// on the virtual clock with every frame drawn, as the real game draws them.
// For each screen it reports the heaviest frame's processing (the heaviest
// update since the frame before plus the draw, in the main thread's
// processor time: the idle wait is not in it) and the 99th percentile,
// against the goal of 4 ms; frames that load a screen or a level are counted
// apart. Below the table: the start to the main menu and the run's peak
// memory, headless; tools/footprint.sh gives the real window's.
//
//     bench_campaign [--road=3d] [--draw-every=N] [--explain=N]
//
// It is not a Google Benchmark: one run of the route is the measure. A
// --benchmark_filter that does not match "Campaign" skips it, as the other
// benchmarks skip theirs.
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"

#include "platform/files/Registry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// Every screen's frame: the goal, measured here and never asserted.
constexpr double kCampaignFrameGoalMs = 4.0;
constexpr double kCampaignMenuGoalMs = 2000.0;
constexpr double kCampaignMemoryGoalMb = 300.0;

struct CampaignBenchResult {
    std::map<std::string, campaign::FrameStats> stats;
    double startToMenuMs = 0.0;
    bool finished = false;
};

CampaignBenchResult gCampaignBench;
int gCampaignDrawEvery = 1;
// The drawing road: the display's own 2D drawing, or (--road=3d) the 3D
// device, which headless draws with SDL's software renderer: on a machine
// with a graphics card that work is the card's, so its times are the
// headless renderer's more than the game's.
bool gCampaign3D = false;

// The 2D road is the player's stored choice, written before the first
// start; the 3D road is the game's own choice on a first start, as the
// runner has it.
void ChooseCampaignRoad()
{
    if (gCampaign3D)
        return;
    const std::string key = "SOFTWARE\\Tessaline";
    platform::RegistryKey* settings = platform::CreateRegistryKey(key);
    if (settings == nullptr)
        return;
    const uint8_t is3D[4] = {0, 0, 0, 0};
    platform::SetRegistryValue(settings, "Is3D", platform::reg::kDword, is3D, 4);
    platform::CloseRegistryKey(settings);
}
// With --explain=N, the N heaviest frames that load nothing, each with what
// showed: where to look for what makes a frame heavy.
size_t gCampaignExplain = 0;
std::vector<std::pair<double, std::string>> gCampaignHeaviest;

std::string CampaignFrameContext(campaign::Campaign& c, double update, double draw)
{
    char head[96];
    std::snprintf(head, sizeof head, "%7.2f ms (update %.2f, draw %.2f) ", update + draw, update, draw);
    std::string what(head);
    what += c.FrameScreen();
    if (auto* board = dynamic_cast<BoardWidjet_t*>(c.mApp->mBoardScreen); board != nullptr && c.FrameScreen() == "board") {
        what += " state " + std::to_string(board->mState) + " game " + std::to_string(board->mMiniGameId);
        if (Layout_t* layout = board->CurrentLayout())
            what += " " + layout->mLayoutName + " " + std::to_string(layout->CountActive()) + " tiles";
    }
    what += " dialogs";
    for (Korvo::Dialog* dialog : c.mApp->mDialogList)
        what.append(" ").append(std::to_string(dialog->mId));
    return what;
}

// Adds the explaining look to the driver's own count of each frame (again
// after each start, which makes a new application).
void WatchCampaignFrames(campaign::Campaign& c)
{
    if (gCampaignExplain == 0)
        return;
    auto counted = c.mApp->mOnFrame;
    c.mApp->mOnFrame = [&c, counted](double update, double draw, bool loading) {
        if (!loading) {
            const double ms = update + draw;
            if (gCampaignHeaviest.size() < gCampaignExplain || ms > gCampaignHeaviest.back().first) {
                gCampaignHeaviest.emplace_back(ms, CampaignFrameContext(c, update, draw));
                std::sort(gCampaignHeaviest.begin(), gCampaignHeaviest.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
                if (gCampaignHeaviest.size() > gCampaignExplain)
                    gCampaignHeaviest.pop_back();
            }
        }
        counted(update, draw, loading);
    };
}

// Keeps the frames counted however far the route got: it goes before the
// campaign it looks at.
struct CampaignStatsKeeper {
    campaign::Campaign& c;
    ~CampaignStatsKeeper() { gCampaignBench.stats = c.mStats; }
};

TEST(CampaignBench, EveryScreensFramesAlongTheRoute)
{
    if (!std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/termins.txt"))
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    campaign::Campaign c("Ann");
    c.mDrawEveryOnceStarted = gCampaignDrawEvery;
    ChooseCampaignRoad();
    CampaignStatsKeeper keeper{c};
    campaign::CampaignPlayer player(c);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(c.Start());
    gCampaignBench.startToMenuMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    WatchCampaignFrames(c);
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    ASSERT_NO_FATAL_FAILURE(player.BeginAdventure());
    ASSERT_NO_FATAL_FAILURE(player.PlayAdventureLevels(1));
    ASSERT_NO_FATAL_FAILURE(player.QuitMidLevelAndResume());
    WatchCampaignFrames(c);
    ASSERT_NO_FATAL_FAILURE(player.PlayAdventureLevels(-1));
    ASSERT_NO_FATAL_FAILURE(player.FinishGame());
    ASSERT_NO_FATAL_FAILURE(player.PlayLevelList());
    gCampaignBench.finished = true;
}

// The route's own lines go to /dev/null while it runs; what fails is told on
// the error stream.
class CampaignFailurePrinter : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (result.failed())
            std::fprintf(stderr, "%s:%d: %s\n", result.file_name() != nullptr ? result.file_name() : "?",
                         result.line_number(), result.summary());
    }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        if (info.result()->Skipped())
            std::fprintf(stderr, "Campaign bench skipped: no program folder at %s\n", KORVO_PROGRAM_DIR);
    }
};

double CampaignPercentile(std::vector<double> ms, double share)
{
    if (ms.empty())
        return 0.0;
    std::sort(ms.begin(), ms.end());
    const size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(ms.size())));
    return ms[std::min(ms.size(), std::max<size_t>(rank, 1)) - 1];
}

void PrintCampaignTable()
{
    std::printf("Campaign frames, headless, %s road, one frame in %d drawn (processing = update + draw, main "
                "thread processor time)\n",
                gCampaign3D ? "3D (SDL's software renderer)" : "2D", gCampaignDrawEvery);
    std::printf("%-18s %8s %11s %8s %8s  %s\n", "screen", "frames", "heaviest ms", "p99 ms", "mean ms",
                "goal 4 ms");
    for (const auto& [screen, stats] : gCampaignBench.stats) {
        const bool loading = screen == "start-up" || screen.find("(loading)") != std::string::npos;
        const double p99 = CampaignPercentile(stats.frameMs, 0.99);
        const char* verdict = loading ? "loads (not held to it)"
                              : stats.heaviestMs <= kCampaignFrameGoalMs ? "met"
                              : p99 <= kCampaignFrameGoalMs             ? "p99 met, heaviest over"
                                                                        : "over";
        std::printf("%-18s %8d %11.2f %8.2f %8.3f  %s\n", screen.c_str(), stats.frames, stats.heaviestMs, p99,
                    stats.frames > 0 ? stats.totalMs / stats.frames : 0.0, verdict);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::printf("start to the main menu, headless (logos skipped): %.0f ms (goal %.0f ms)\n",
                gCampaignBench.startToMenuMs, kCampaignMenuGoalMs);
    std::printf("peak memory of the whole route, headless: %.0f MB (goal %.0f MB)\n", peakMb, kCampaignMemoryGoalMb);
    for (const auto& [ms, what] : gCampaignHeaviest)
        std::printf("heavy frame: %s\n", what.c_str());
    std::printf("route %s; the real window's start-up and peak memory through a level: tools/footprint.sh\n",
                gCampaignBench.finished ? "played to its end" : "NOT finished (see the errors above)");
}

bool CampaignBenchSelected(int argc, char** argv)
{
    const std::string filter = "--benchmark_filter=";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(filter, 0) == 0)
            return std::regex_search("Campaign", std::regex(arg.substr(filter.size())));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!CampaignBenchSelected(argc, argv))
        return 0;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--draw-every=", 0) == 0)
            gCampaignDrawEvery = std::max(1, std::atoi(argv[i] + 13));
        else if (std::string(argv[i]) == "--road=3d")
            gCampaign3D = true;
        else if (std::string(argv[i]).rfind("--explain=", 0) == 0)
            gCampaignExplain = static_cast<size_t>(std::max(0, std::atoi(argv[i] + 10)));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
    listeners.Append(new CampaignFailurePrinter);

    std::fflush(stdout);
    const int keptStdout = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (keptStdout >= 0 && devNull >= 0)
        dup2(devNull, STDOUT_FILENO);
    const int failed = RUN_ALL_TESTS();
    std::fflush(stdout);
    if (keptStdout >= 0 && devNull >= 0) {
        dup2(keptStdout, STDOUT_FILENO);
        close(devNull);
        close(keptStdout);
    }
    PrintCampaignTable();
    return failed;
}
