// The campaign's frames, screen by screen: the end-to-end runner's own route
// (tests/e2e: a first start, every adventure level with its hosted games, the
// game over, the high scores, then every level of the list), played headless
// on the virtual clock with every frame drawn, as the real game draws them.
// For each screen it reports the heaviest frame's processing (the heaviest
// update since the frame before plus the draw, in the main thread's
// processor time: the idle wait is not in it) and the 99th percentile,
// against the goal of 4 ms; frames that load a screen or a level are counted
// apart. Below the table: the start to the main menu (the median of the
// starts, each on one core alone, with the processor time the process used
// meanwhile) and the run's peak memory, headless; tools/footprint.sh gives
// the real window's.
//
//     bench_campaign [--road=3d] [--draw-every=N] [--explain=N] [--explain-screen=NAME] [--start-runs=N]
//
// --start-runs=N times N starts and leaves the route out.
//
// It is not a Google Benchmark: one run of the route is the measure. A
// --benchmark_filter that does not match "Campaign" skips it, as the other
// benchmarks skip theirs.
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"

#include "framework/widgets/WidgetManager.h"
#include "platform/display/CardTime.h"
#include "platform/files/Registry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Every screen's frame: the goal, measured here and never asserted.
constexpr double kCampaignFrameGoalMs = 4.0;
constexpr double kCampaignMenuGoalMs = 2000.0;
constexpr double kCampaignMemoryGoalMb = 200.0;

struct CampaignBenchResult {
    std::map<std::string, campaign::FrameStats> stats;
    double startToMenuMs = 0.0;
    // The processor time of every thread of the process over the same span.
    double startToMenuCpuMs = 0.0;
    std::vector<double> startRunsMs;
    std::vector<double> startRunsCpuMs;
    // The core the start ran on alone, or -1 when it could not be pinned.
    int startCore = -1;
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
// start; the 3D road is the game's own choice on a first start on a
// machine with 3D hardware.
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
// With --explain-screen=NAME, only the frames counted for that screen (a
// name of the table: "list", "mini-game 9") are explained.
std::string gCampaignExplainScreen;
// With --pace-ms=N the player waits N ms of game time after each pair, as a
// person does; by default it takes the next pair as soon as the board lets it,
// which piles up far more effects than a person's play ever shows at once.
int gCampaignPaceMs = 0;
// With --card-apart (3D road) the frames are counted without the work SDL's
// software renderer does in a graphics card's place; the card's total is
// printed apart.
bool gCampaignCardApart = false;
double gCampaignCardMs = 0.0;
std::vector<std::pair<double, std::string>> gCampaignHeaviest;
// And the heaviest of each screen, when it is not among them.
std::map<std::string, std::pair<double, std::string>> gCampaignHeaviestOfScreen;

std::string CampaignFrameContext(campaign::Campaign& c, double update, double draw)
{
    // The frame's end on the monotonic clock, for `perf record -k CLOCK_MONOTONIC`
    // and `perf script --time` to show where that one frame went.
    const double end = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    char head[128];
    std::snprintf(head, sizeof head, "%7.2f ms (update %.2f, draw %.2f) ended %.6f ", update + draw, update, draw,
                  end);
    std::string what(head);
    what += c.FrameScreen();
    if (auto* board = dynamic_cast<BoardWidjet_t*>(c.mApp->Screen<ScreenRole::Board>());
        board != nullptr && c.FrameScreen() == "board") {
        what += " state " + std::to_string(board->GetBoardState()) + " game " + std::to_string(board->HostedGame().Id());
        if (Layout_t* layout = board->CurrentLayout())
            what += " " + layout->mLayoutName + " " + std::to_string(layout->CountActive()) + " tiles";
        // The active effects by kind, each manager apart.
        for (const auto& [name, manager] : {std::pair<const char*, ObjectsManager*>{"tile", &board->Effects().Tiles()},
                                            {"overlay", &board->Effects().Overlay()},
                                            {"clothes", &board->Jewels().Flights()},
                                            {"hint", &board->Effects().Hints()}}) {
            std::map<std::string, int> kinds;
            for (const auto& entry : manager->mEntries)
                if (entry->active && entry->object != nullptr)
                    ++kinds[typeid(*entry->object).name()];
            if (kinds.empty())
                continue;
            what += std::string(" ") + name + "[";
            for (const auto& [kind, count] : kinds)
                what += kind + "x" + std::to_string(count) + " ";
            what += "]";
        }
    }
    what += " dialogs";
    for (Korvo::Dialog* dialog : c.mApp->mDialogList)
        what.append(" ").append(std::to_string(dialog->mId));
    // How the frame was drawn: whole, or by areas (how many, their pixels).
    const Korvo::WidgetManager& manager = *c.mApp->mWidgetManager;
    long long pixels = 0;
    for (const Korvo::Rect& area : manager.mDrawnAreas)
        pixels += static_cast<long long>(area.mWidth) * area.mHeight;
    what += manager.mDrewWhole ? " drawn whole" : "";
    if (!manager.mDrawnAreas.empty())
        what += " areas " + std::to_string(manager.mDrawnAreas.size()) + " of " + std::to_string(pixels) + " px";
    return what;
}

// Adds the explaining look to the driver's own count of each frame (at
// each start, which makes a new application); with --card-apart, the
// software card's work of the frame is taken out of its draw first.
void WatchCampaignFrames(campaign::Campaign& c)
{
    if (gCampaignExplain == 0 && !gCampaignCardApart)
        return;
    auto counted = c.mApp->mOnFrame;
    auto cardBefore = std::make_shared<double>(platform::CardTimeMs());
    c.mApp->mOnFrame = [&c, counted, cardBefore](double update, double draw, bool loading) {
        if (gCampaignCardApart) {
            const double card = platform::CardTimeMs() - *cardBefore;
            *cardBefore += card;
            gCampaignCardMs += card;
            const double fromDraw = std::min(card, draw);
            draw -= fromDraw;
            update = std::max(0.0, update - (card - fromDraw));
        }
        if (!loading && c.StartedUp() && gCampaignExplain > 0) {
            const double ms = update + draw;
            const std::string screen = c.CountedScreen();
            if (!gCampaignExplainScreen.empty() && screen != gCampaignExplainScreen) {
                counted(update, draw, loading);
                return;
            }
            auto& ofScreen = gCampaignHeaviestOfScreen[screen];
            const bool heaviestOfScreen = ms > ofScreen.first;
            const bool amongHeaviest =
                gCampaignHeaviest.size() < gCampaignExplain || ms > gCampaignHeaviest.back().first;
            // Told once, for either list, and only for a frame one keeps.
            const std::string context =
                heaviestOfScreen || amongHeaviest ? CampaignFrameContext(c, update, draw) : std::string();
            if (heaviestOfScreen)
                ofScreen = {ms, context};
            if (amongHeaviest) {
                gCampaignHeaviest.emplace_back(ms, context);
                std::sort(gCampaignHeaviest.begin(), gCampaignHeaviest.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
                if (gCampaignHeaviest.size() > gCampaignExplain)
                    gCampaignHeaviest.pop_back();
            }
        }
        counted(update, draw, loading);
    };
}

// The start runs on one core, as the goal asks: the loading thread and the
// main thread share it, as on a one-core machine, and the wall time is
// theirs alone. Pinned to the last core the process may use; the route
// after it runs on them all again.
class CampaignOneCore {
public:
    CampaignOneCore()
    {
        if (sched_getaffinity(0, sizeof mAll, &mAll) != 0)
            return;
        for (int core = CPU_SETSIZE - 1; core >= 0; --core) {
            if (!CPU_ISSET(core, &mAll))
                continue;
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(core, &one);
            if (sched_setaffinity(0, sizeof one, &one) == 0)
                mCore = core;
            return;
        }
    }
    // Every thread made meanwhile (the sound worker among them) gets all
    // the cores back too.
    ~CampaignOneCore()
    {
        if (mCore < 0)
            return;
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
            sched_setaffinity(static_cast<pid_t>(std::atoi(task.path().filename().c_str())), sizeof mAll, &mAll);
        sched_setaffinity(0, sizeof mAll, &mAll);
    }
    CampaignOneCore(const CampaignOneCore&) = delete;
    CampaignOneCore& operator=(const CampaignOneCore&) = delete;
    int Core() const { return mCore; }

private:
    cpu_set_t mAll{};
    int mCore = -1;
};

int gCampaignStartRuns = 0;

double CampaignMedian(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double CampaignProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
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
    campaign::Campaign c("Ann", 0, gCampaign3D ? campaign::Road::ThreeD : campaign::Road::TwoD);
    c.mDrawEveryOnceStarted = gCampaignDrawEvery;
    ChooseCampaignRoad();
    CampaignStatsKeeper keeper{c};
    campaign::CampaignPlayer player(c);
    player.mPairPauseMs = gCampaignPaceMs;
    c.mOnNewApp = WatchCampaignFrames;

    {
        // Threads made from here on (the loading thread) keep the one core.
        CampaignOneCore oneCore;
        gCampaignBench.startCore = oneCore.Core();
        const double cpuStart = CampaignProcessCpuMs();
        const auto start = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(c.Start());
        gCampaignBench.startToMenuMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        gCampaignBench.startToMenuCpuMs = CampaignProcessCpuMs() - cpuStart;
    }
    // With --start-runs=N the route is left out: each of the N starts is a
    // process of its own (below), and their median is reported.
    if (gCampaignStartRuns > 0) {
        gCampaignBench.finished = true;
        return;
    }
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    ASSERT_NO_FATAL_FAILURE(player.BeginAdventure());
    ASSERT_NO_FATAL_FAILURE(player.PlayAdventureLevels(1));
    ASSERT_NO_FATAL_FAILURE(player.QuitMidLevelAndResume());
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
    if (gCampaignPaceMs > 0)
        std::printf("a pair every %d ms of game time or more (a player's pace)\n", gCampaignPaceMs);
    else
        std::printf("pairs taken as fast as the board lets them (the test's pace; --pace-ms=N for a player's)\n");
    if (gCampaignCardApart)
        std::printf("without the software card's work (SDL's renderer in a graphics card's place: %.0f ms in all)\n",
                    gCampaignCardMs);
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
    // The starts apart ran in child processes: the largest of theirs.
    getrusage(gCampaignStartRuns > 0 ? RUSAGE_CHILDREN : RUSAGE_SELF, &usage);
    const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::printf("start to the main menu, headless (logos skipped): %.0f ms (goal %.0f ms)\n",
                gCampaignBench.startToMenuMs, kCampaignMenuGoalMs);
    // What that figure is: the application made, its first frame, the click
    // that skips the logos, the title while the loading thread loads, the
    // hand-over to the menu and the menu's first frame, with the game's
    // pictures decoded and prepared as in the real program; not in it: the
    // process's own start, the window and the screen's presentation (the
    // headless host draws into memory). tools/footprint.sh times the real
    // window from the process's start.
    if (gCampaignBench.startRunsMs.size() > 1)
        for (size_t run = 0; run < gCampaignBench.startRunsMs.size(); ++run)
            std::printf("  start %zu: %.0f ms, processor time %.0f ms\n", run + 1, gCampaignBench.startRunsMs[run],
                        gCampaignBench.startRunsCpuMs[run]);
    if (gCampaignBench.startCore >= 0)
        std::printf("  on core %d alone (main and loading thread share it); processor time of the process "
                    "meanwhile: %.0f ms\n",
                    gCampaignBench.startCore, gCampaignBench.startToMenuCpuMs);
    else
        std::printf("  NOT pinned to one core (the loading thread may have had a core of its own); processor "
                    "time meanwhile: %.0f ms\n",
                    gCampaignBench.startToMenuCpuMs);
    std::printf("peak memory of the %s, headless: %.0f MB (goal %.0f MB)\n",
                gCampaignStartRuns > 0 ? "starts" : "whole route", peakMb, kCampaignMemoryGoalMb);
    for (const auto& [ms, what] : gCampaignHeaviest)
        std::printf("heavy frame: %s\n", what.c_str());
    for (const auto& [screen, heaviest] : gCampaignHeaviestOfScreen)
        if (std::none_of(gCampaignHeaviest.begin(), gCampaignHeaviest.end(),
                         [&](const auto& listed) { return listed.second == heaviest.second; }))
            std::printf("heaviest of %s: %s\n", screen.c_str(), heaviest.second.c_str());
    std::printf("route %s; the real window's start-up and peak memory through a level: tools/footprint.sh\n",
                !gCampaignBench.finished ? "NOT finished (see the errors above)"
                : gCampaignStartRuns > 0 ? "left out (--start-runs)"
                                         : "played to its end");
}

// Each start in a process of its own, as a player's start is: a second
// start in the same process would find the first one's memory ready and
// its files' pages mapped.
int CampaignStartsInFreshProcesses()
{
    const int runs = gCampaignStartRuns;
    gCampaignStartRuns = 1;
    int failed = 0;
    for (int run = 0; run < runs; ++run) {
        int ends[2];
        if (pipe(ends) != 0)
            return 1;
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0)
            return 1;
        if (child == 0) {
            close(ends[0]);
            const int result = RUN_ALL_TESTS();
            char line[96];
            const int length = std::snprintf(line, sizeof line, "%f %f %d\n", gCampaignBench.startToMenuMs,
                                             gCampaignBench.startToMenuCpuMs,
                                             gCampaignBench.finished ? gCampaignBench.startCore : -2);
            if (write(ends[1], line, static_cast<size_t>(length)) != length)
                _exit(1);
            _exit(result);
        }
        close(ends[1]);
        char line[96] = {};
        const ssize_t got = read(ends[0], line, sizeof line - 1);
        close(ends[0]);
        int status = 0;
        waitpid(child, &status, 0);
        double ms = 0.0, cpuMs = 0.0;
        int core = -2;
        if (got <= 0 || std::sscanf(line, "%lf %lf %d", &ms, &cpuMs, &core) != 3 || core == -2 ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failed = 1;
            continue;
        }
        gCampaignBench.startRunsMs.push_back(ms);
        gCampaignBench.startRunsCpuMs.push_back(cpuMs);
        gCampaignBench.startCore = core;
    }
    gCampaignBench.startToMenuMs = CampaignMedian(gCampaignBench.startRunsMs);
    gCampaignBench.startToMenuCpuMs = CampaignMedian(gCampaignBench.startRunsCpuMs);
    gCampaignBench.finished = failed == 0;
    return failed;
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
        else if (std::string(argv[i]).rfind("--start-runs=", 0) == 0)
            gCampaignStartRuns = std::max(1, std::atoi(argv[i] + 13));
        else if (std::string(argv[i]) == "--card-apart")
            gCampaignCardApart = true;
        else if (std::string(argv[i]).rfind("--pace-ms=", 0) == 0)
            gCampaignPaceMs = std::max(0, std::atoi(argv[i] + 10));
        else if (std::string(argv[i]).rfind("--explain=", 0) == 0)
            gCampaignExplain = static_cast<size_t>(std::max(0, std::atoi(argv[i] + 10)));
        else if (std::string(argv[i]).rfind("--explain-screen=", 0) == 0)
            gCampaignExplainScreen = argv[i] + 17;
    if (gCampaignCardApart)
        platform::MeasureCardTime(true);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
    listeners.Append(new CampaignFailurePrinter);

    std::fflush(stdout);
    const int keptStdout = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (keptStdout >= 0 && devNull >= 0)
        dup2(devNull, STDOUT_FILENO);
    const int failed = gCampaignStartRuns > 0 ? CampaignStartsInFreshProcesses() : RUN_ALL_TESTS();
    std::fflush(stdout);
    if (keptStdout >= 0 && devNull >= 0) {
        dup2(keptStdout, STDOUT_FILENO);
        close(devNull);
        close(keptStdout);
    }
    PrintCampaignTable();
    return failed;
}
