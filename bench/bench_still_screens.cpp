// Still screens: the game opened on each screen and pop-up in turn, in its
// own window on a private X server, left alone, and its share of one core
// (the processor time of all its threads over the time that passed) beside
// the floor of two minimal SDL2 programs that open the same window on the
// same renderer: one that presents one frame 100 times a second, one that
// only polls its events 100 times a second. The game and the floors run
// pinned to one core; the X server is not pinned (its share is not counted).
//
//     bench_still_screens [--road=2d|3d|both] [--seconds=N] [--settle=N] [--core=N] [--only=NAME]
//                         [--program=PATH] [--before=PATH] [--load=quiet|busy|both] [--perf=DIR]
//
// --seconds: how long each screen is measured (10); --settle: how long it is
// left first, past its switch and fade-in (3); "changed" is how much of the
// window differs (per mille) between a grab at the start of the span and one
// at its end (--keep=DIR keeps both grabs); --only: the screens whose
// name holds the text; --program: another build's tessaline-mahjong (to compare
// with the one beside this build); --before: another build's program measured
// on each screen just before this one, in the same run (same core and load),
// its figure printed beside; --load: each screen on a quiet core, beside a
// loop that spins on the same core (busy, as other work on a loaded machine
// takes it), or both (the default); --perf: a profile of each screen
// (perf record --call-graph dwarf, on the quiet core, apart from the measure) into the
// folder, one file a screen. The 3D road on a machine without a graphics card
// (Xvfb) is SDL's software renderer doing the card's work: the goal holds
// for the 3D road on a card only.
//
// It is not a Google Benchmark: each screen is one measure. A
// --benchmark_filter that does not match "StillScreens" skips it, as the
// other benchmarks skip theirs.
#include "bench/BenchWindow.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/SaveFiles.h"
#include "platform/files/Registry.h"
#include "tests/support/SandboxWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <SDL.h>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testsupport;

constexpr double kStillGoalPercent = 10.0;
std::string kProgram = std::string(KORVO_PROGRAM_DIR) + "/tessaline-mahjong";
const std::string kTitle = "Tessaline Mahjong - 1.0";
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// --- The floors: minimal SDL2 programs ------------------------------------------

// A window and its renderer; with `present`, one frame filled into a
// streaming texture and presented 100 times a second, else presented once
// and then only the events polled 100 times a second. Runs until the window
// is closed or the process stopped.
int RunFloor(bool present)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window =
        SDL_CreateWindow("Still floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
    SDL_Renderer* renderer = window != nullptr ? SameRenderer(window) : nullptr;
    SDL_Texture* texture = renderer != nullptr ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                                   SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                               : nullptr;
    if (texture == nullptr)
        return 1;
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[size_t(y) * kWidth + size_t(x)] = 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8;
    auto show = [&] {
        void* texels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &texels, &pitch) == 0) {
            for (int y = 0; y < kHeight; ++y)
                std::memcpy(static_cast<uint8_t*>(texels) + size_t(y) * size_t(pitch),
                            pixels.data() + size_t(y) * kWidth, size_t(kWidth) * 4);
            SDL_UnlockTexture(texture);
        }
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    };
    show();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::printf("Floor ready on the %s renderer\n", info.name != nullptr ? info.name : "?");
    std::fflush(stdout);
    uint64_t next = SDL_GetTicks64();
    for (;;) {
        next += 10;
        if (present)
            show();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT)
                return 0;
        const uint64_t now = SDL_GetTicks64();
        if (next > now)
            SDL_Delay(uint32_t(next - now));
        else
            next = now;
    }
}

// --- Measuring a process ------------------------------------------------------------

// The processor time all threads of the process have had, in nanoseconds.
double ProcessCpuNs(pid_t pid)
{
    double total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        double ns = 0;
        if (in >> ns)
            total += ns;
    }
    return total;
}

// Every thread of the process on the one core (threads made later inherit it).
void PinProcess(pid_t pid, int core)
{
    if (core < 0)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        sched_setaffinity(static_cast<pid_t>(std::atoi(task.path().filename().c_str())), sizeof one, &one);
}

// The share of a core the process took over `seconds`, in per cent.
double CoreShare(pid_t pid, double seconds)
{
    const auto start = std::chrono::steady_clock::now();
    const double before = ProcessCpuNs(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double after = ProcessCpuNs(pid);
    const double wall =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return wall > 0 ? 100.0 * (after - before) / wall : 0.0;
}

struct Options {
    double seconds = 10;
    double settle = 3;
    int core = -1;
    bool road2d = true;
    bool road3d = false;
    std::string only;
    std::string keep; // a folder for each screen's grabs, "" for none
    std::string before; // another build's program measured beside, "" for none
    bool quiet = true;  // measured on the core alone
    bool loaded = true;  // measured beside a busy loop on the core
    std::string perf;   // a folder for a profile of each screen, "" for none
};

double FloorShare(const Options& options, const std::string& display, const std::string& mode)
{
    TempDir dir;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    SandboxWindow floor(dir, display, self, {"--floor=" + mode}, "Still floor", kWidth, kHeight);
    if (!floor.Program().Started() || !floor.Program().WaitToSay("Floor ready")) {
        std::fprintf(stderr, "the %s floor did not start:\n%s\n", mode.c_str(), floor.Output().c_str());
        return -1;
    }
    PinProcess(floor.Program().Pid(), options.core);
    std::this_thread::sleep_for(std::chrono::duration<double>(options.settle));
    return CoreShare(floor.Program().Pid(), options.seconds);
}

// --- The game on one screen -----------------------------------------------------------

struct Screen {
    std::string name;
    std::string switchVariable; // "NAME=value", or "" for the main menu
    std::string ready;          // what the debug output says once it is up
    std::string keys = {};      // pressed once it is up (xdotool key names), "" none
    std::string gameVariable = {}; // a second "NAME=value" (a mini-game hosted on the board), "" none
};

const std::vector<Screen>& Screens()
{
    static const std::vector<Screen> screens = {
        {"menu", "", "Screen switch: code 13 done"},
        {"map", "KORVO_START_SCREEN=map", "Start-up: developer start screen"},
        {"list", "KORVO_START_SCREEN=list", "Start-up: developer start screen"},
        {"board", "KORVO_START_SCREEN=board-simple", "Board: score 0, pairs"},
        {"clothes", "KORVO_START_SCREEN=clothes", "Start-up: developer start screen"},
        {"popup options", "KORVO_POPUP=options", "Popup options in place"},
        {"popup pause", "KORVO_POPUP=pause", "Popup pause in place"},
        {"popup in-game menu", "KORVO_POPUP=menu", "Popup menu in place"},
        {"popup players", "KORVO_POPUP=players", "Popup players in place"},
        {"popup message", "KORVO_POPUP=message1", "Popup message1 in place"},
        // The board's own pop-ups, opened by its keys: over its shadow, the
        // board paused beneath.
        {"board menu", "KORVO_START_SCREEN=board-simple", "Board: score 0, pairs", "Escape"},
        {"board pause", "KORVO_START_SCREEN=board-simple", "Board: score 0, pairs", "space"},
        // The mini-games hosted on the board, left alone.
        {"game puzzle", "KORVO_START_SCREEN=board", "MiniGame 0 started", "", "KORVO_MINIGAME=0"},
        {"game fifteen", "KORVO_START_SCREEN=board", "MiniGame 2 started", "", "KORVO_MINIGAME=2"},
        {"game pieces", "KORVO_START_SCREEN=board", "MiniGame 5 started", "", "KORVO_MINIGAME=5"},
        {"game great tree", "KORVO_START_SCREEN=board", "MiniGame 4 started", "", "KORVO_MINIGAME=4"},
        {"game jewels", "KORVO_START_SCREEN=board", "MiniGame 9 started", "", "KORVO_MINIGAME=9"},
        {"game room", "KORVO_START_SCREEN=board", "MiniGame 10 started", "", "KORVO_MINIGAME=10"},
        {"game memory", "KORVO_START_SCREEN=board", "MiniGame 12 started", "", "KORVO_MINIGAME=12"},
    };
    return screens;
}

void WriteSettings(const TempDir& dir, int is3D)
{
    ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    std::filesystem::create_directories(dir / "config");
    platform::ResetRegistryCache();
    platform::RegistryKey* key = platform::CreateRegistryKey("SOFTWARE\\Tessaline");
    if (key == nullptr)
        return;
    auto dword = [&](const char* name, uint32_t value) {
        const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        platform::SetRegistryValue(key, name, platform::reg::kDword, bytes, 4);
    };
    dword("ScreenMode", 0); // a window
    if (is3D >= 0)
        dword("Is3D", uint32_t(is3D));
    platform::CloseRegistryKey(key);
    platform::ResetRegistryCache();
}

// One player, Ann, half-way through the first stage with the first levels of
// the list open, every tip read: no story, tip or first-time help stands in
// front of a screen.
void WritePlayer(const TempDir& dir)
{
    const std::string saves = dir / "data/Orvane/Tessaline Mahjong/";
    std::filesystem::create_directories(saves);
    ProfileManager profiles;
    profiles.Load(saves + "users.dat");
    profiles.AddUser(std::make_unique<UserProfile>(u"Ann"));
    UserProfile& ann = *profiles.GetCurrentUser();
    ann.progress[UserProfile::kAdventure].levelPosition = 1;
    ann.progress[UserProfile::kAdventure].gameStarted = true;
    ann.progress[UserProfile::kSimple].gameStarted = true;
    for (int level = 0; level < 8; ++level)
        ann.progress[UserProfile::kSimple].levelRecords.push_back(
            LevelRecord{level, 4000 + 100 * level, 1000 * level, false});
    // Every tip and help page read: none stands over the board.
    for (int tip = 0; tip <= 21; ++tip)
        profiles.MarkTipSeen(tip);
    profiles.SaveCurrentUser();
    savefiles::Finish();
}

std::unique_ptr<SandboxWindow> StartGame(const TempDir& dir, const std::string& display, const Screen& screen)
{
    std::vector<std::string> environment = {"KORVO_DEBUG_OUTPUT=1"};
    if (!screen.switchVariable.empty())
        environment.push_back(screen.switchVariable);
    if (!screen.gameVariable.empty())
        environment.push_back(screen.gameVariable);
    return std::make_unique<SandboxWindow>(dir, display, kProgram, std::vector<std::string>{}, kTitle, kWidth,
                                           kHeight, environment);
}

// The game on the screen, its share of a core; -1 when it did not get there.
double ScreenShare(const Options& options, const std::string& display, const Screen& screen, bool road3d,
                   std::string* road, int* changed)
{
    TempDir dir;
    WritePlayer(dir);
    if (road3d) {
        // The first start tests the 3D device and keeps its findings; the
        // 3D road chosen by hand then holds at the next start.
        WriteSettings(dir, -1);
        auto probe = StartGame(dir, display, Screens().front());
        probe->Program().WaitToSay(Screens().front().ready);
        probe.reset();
    }
    WriteSettings(dir, road3d ? 1 : 0);
    auto game = StartGame(dir, display, screen);
    if (!game->Program().Started())
        return -1;
    PinProcess(game->Program().Pid(), options.core);
    if (!game->Program().WaitToSay(screen.ready)) {
        std::fprintf(stderr, "%s did not come up:\n%s\n", screen.name.c_str(), game->Output().c_str());
        return -1;
    }
    PinProcess(game->Program().Pid(), options.core);
    if (!screen.keys.empty() && !game->PressKeys(game->Window(), screen.keys))
        std::fprintf(stderr, "%s: the keys %s were not pressed\n", screen.name.c_str(), screen.keys.c_str());
    // The pointer off the window, so that nothing lights up under it.
    game->Xdotool("mousemove 0 0");
    std::this_thread::sleep_for(std::chrono::duration<double>(options.settle));
    const Shot first = game->Grab();
    const double share = CoreShare(game->Program().Pid(), options.seconds);
    const Shot last = game->Grab();
    *road = road3d ? "3d" : "2d";
    if (!options.perf.empty()) {
        // Profiled apart from the measure, for as long: the profiler's own
        // work is not in the figure.
        std::string name = screen.name + "-" + *road;
        std::replace(name.begin(), name.end(), ' ', '-');
        std::filesystem::create_directories(options.perf);
        const std::string command = "perf record -q -F 999 --call-graph dwarf,16384 -o " +
                                    ShellQuote(options.perf + "/" + name + ".data") + " -p " +
                                    std::to_string(game->Program().Pid()) + " -- sleep " +
                                    std::to_string(options.seconds) + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "perf record failed on %s\n", name.c_str());
    }
    // How much of the window changed over the span (per mille).
    *changed = first.width == kWidth && last.width == kWidth
                   ? ChangedPerMille(first, last, Box{0, 0, kWidth, kHeight}, 0)
                   : -1;
    if (!options.keep.empty()) {
        std::string name = screen.name + "-" + *road;
        std::replace(name.begin(), name.end(), ' ', '-');
        KeepShot(options.keep, name + "-first.ppm", first);
        KeepShot(options.keep, name + "-last.ppm", last);
    }
    return share;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--floor=present" || arg == "--floor=poll")
            return RunFloor(arg == "--floor=present");
        if (arg.rfind("--seconds=", 0) == 0)
            options.seconds = std::max(1.0, std::atof(arg.c_str() + 10));
        else if (arg.rfind("--settle=", 0) == 0)
            options.settle = std::max(0.0, std::atof(arg.c_str() + 9));
        else if (arg.rfind("--core=", 0) == 0)
            options.core = std::atoi(arg.c_str() + 7);
        else if (arg.rfind("--program=", 0) == 0)
            kProgram = arg.substr(10);
        else if (arg.rfind("--before=", 0) == 0)
            options.before = arg.substr(9);
        else if (arg.rfind("--keep=", 0) == 0)
            options.keep = arg.substr(7);
        else if (arg.rfind("--only=", 0) == 0)
            options.only = arg.substr(7);
        else if (arg.rfind("--perf=", 0) == 0)
            options.perf = arg.substr(7);
        else if (arg == "--load=quiet" || arg == "--load=busy" || arg == "--load=both")
            options.quiet = arg != "--load=busy", options.loaded = arg != "--load=quiet";
        else if (arg == "--road=3d")
            options.road2d = false, options.road3d = true;
        else if (arg == "--road=both")
            options.road3d = true;
    }
    if (!BenchSelected(argc, argv, "StillScreens"))
        return 0;
    if (!std::filesystem::exists(kProgram) || !ToolInstalled("Xvfb")) {
        std::printf("StillScreens: skipped (no program folder at %s, or no Xvfb)\n", kProgram.c_str());
        return 0;
    }
    if (options.core < 0)
        options.core = LastAllowedCore(-1);
    TempDir serverDir;
    XServer server(serverDir);
    if (server.Display().empty()) {
        std::printf("StillScreens: skipped (Xvfb did not start)\n");
        return 0;
    }
    std::printf("Still screens: share of core %d over %.0f s after %.0f s, the X server apart; quiet: the game "
                "alone on its core, busy: beside a loop that spins on it\n",
                options.core, options.seconds, options.settle);
    std::vector<bool> loads;
    if (options.quiet)
        loads.push_back(false);
    if (options.loaded)
        loads.push_back(true);
    double floorPresent[2] = {-1, -1};
    for (bool loaded : loads) {
        std::unique_ptr<BusyLoop> busy = loaded ? std::make_unique<BusyLoop>(options.core) : nullptr;
        floorPresent[loaded] = FloorShare(options, server.Display(), "present");
        const double floorPoll = FloorShare(options, server.Display(), "poll");
        std::printf("  SDL2 floor, %-5s: presenting 100/s %5.1f %%, only polling %5.1f %%; goal for a still screen "
                    "%.0f %%\n",
                    loaded ? "busy" : "quiet", floorPresent[loaded], floorPoll, kStillGoalPercent);
    }
    std::printf("  %-20s %-5s %-6s %8s %10s %8s %10s\n", "screen", "road", "core", "core %", "/ present", "goal",
                "changed");
    for (bool road3d : {false, true}) {
        if ((road3d && !options.road3d) || (!road3d && !options.road2d))
            continue;
        for (const Screen& screen : Screens()) {
            if (!options.only.empty() && screen.name.find(options.only) == std::string::npos)
                continue;
            for (bool loaded : loads) {
                std::unique_ptr<BusyLoop> busy = loaded ? std::make_unique<BusyLoop>(options.core) : nullptr;
                std::string road;
                int changed = -1;
                double before = -1;
                if (!options.before.empty()) {
                    const std::string program = kProgram;
                    kProgram = options.before;
                    Options other = options;
                    other.keep.clear();
                    other.perf.clear();
                    int beforeChanged = -1;
                    before = ScreenShare(other, server.Display(), screen, road3d, &road, &beforeChanged);
                    kProgram = program;
                }
                Options self = options;
                if (loaded)
                    self.perf.clear(); // one profile of each screen, on the quiet core
                const double share = ScreenShare(self, server.Display(), screen, road3d, &road, &changed);
                const char* load = loaded ? "busy" : "quiet";
                if (share < 0) {
                    std::printf("  %-20s %-5s %-6s %8s\n", screen.name.c_str(), road3d ? "3d" : "2d", load,
                                "failed");
                    continue;
                }
                const double floor = floorPresent[loaded];
                std::printf("  %-20s %-5s %-6s %8.1f %9.2fx %8s %8d ‰", screen.name.c_str(), road.c_str(), load,
                            share, floor > 0 ? share / floor : 0.0, share <= kStillGoalPercent ? "met" : "MISSED",
                            changed);
                if (!options.before.empty())
                    std::printf("   before %5.1f %%", before);
                std::printf("\n");
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
