// Start-up as a player meets it: the real program in a window on a private X
// server, pinned to one core, on a quiet core and on one that a busy loop
// shares; the window's own pixels are read as fast as the X server gives them
// (from another core). For each run:
//
//   first frame   the first frame that is not black (the first logo fading in)
//   first-fade    the same without the logo's own fade-in from alpha 0: the
//                 updates (2.55 of alpha each, 10 ms) the first logo takes
//                 before any of its pixels can show other than black, from
//                 its brightest channel at full alpha (which the click shows
//                 at once). A run that shows nothing of the fade's first
//                 frames gets only that time taken out, not the unseen ones
//   title         the title's first frame, after the logos clicked away at once
//                 (the click goes as soon as the first logo shows)
//   menu          the main menu's first frame
//   click         when the game took the click (its record of the skip, read
//                 as the bench polls while the click is being sent), so that
//                 the time the click tool takes to start and to end counts
//                 neither way
//   logos gap     the longest wait for a new picture while the logos fade
//                 out after the click (unclicked: the first fade-in), with
//                 loading behind them
//
// beside a minimal SDL2 program (this bench started again) that opens the same
// window on the same renderer and presents one frame: its first frame is the
// floor. The goals: the first frame, its fade-in taken out, within 1.5 x the
// floor; the title within
// 0.5 s of the start, the logos' span taken out (their fade-out after the
// click and the dark pause after it are the logos' own fixed times); the menu
// within 1 s of the click. Those fixed times are 100 updates, 1.0 s, after the
// click, so "menu-logos" also gives what comes after them: the menu's wait
// from the end of the logos. One run of each kind also leaves the logos alone,
// for their span (it must stay as it is).
//
//     bench_startup [--runs=N] [--core=N] [--program=PATH] [--before=PATH] [--quiet-only]
//                   [--loaded-only] [--no-logos-span] [--times]
//
// --before=PATH measures another build of the program (its program folder's
// executable) in the same runs, turn about with this one, so that a change is
// told apart from the machine's moods: its rows are marked "before". --times
// prints the game's start-up steps after each run (KORVO_STARTUP_TIMES: ms
// since the process began, and the processor time of the step's thread).
//
// It is not a Google Benchmark: each run is one measure. A --benchmark_filter
// that does not match "Startup" skips it, as the other benchmarks skip theirs.
#include "bench/BenchWindow.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/SaveFiles.h"
#include "platform/files/Registry.h"
#include "tests/support/SandboxWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
#include <functional>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace testsupport;
using Clock = std::chrono::steady_clock;

std::string kProgram = std::string(KORVO_PROGRAM_DIR) + "/tessaline-mahjong";
// Another build measured in the same runs (--before), none when empty.
std::string kBefore;
// --times: the game's own start-up steps with their times after each run.
bool kTimes = false;
const std::string kTitle = "Tessaline Mahjong - 1.0";
const std::string kFloorTitle = "Startup floor";
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kLimitS = 40.0;

// --- The floor: a minimal SDL2 program ---------------------------------------------

// A window, its renderer, one frame filled into a streaming texture and
// presented; then only its events, until it is closed or stopped.
int RunFloor()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow(kFloorTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kWidth, kHeight, 0);
    SDL_Renderer* renderer = window != nullptr ? SameRenderer(window) : nullptr;
    SDL_Texture* texture = renderer != nullptr ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                                   SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                               : nullptr;
    if (texture == nullptr)
        return 1;
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &texels, &pitch) == 0) {
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + size_t(y) * size_t(pitch));
            for (int x = 0; x < kWidth; ++x)
                row[x] = 0xFF000000u | uint32_t((x & 0xFF) | 1) << 16 | uint32_t(y & 0xFF) << 8;
        }
        SDL_UnlockTexture(texture);
    }
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT)
                return 0;
        SDL_Delay(10);
    }
}

// --- The window's pixels, straight from the X server -----------------------------------

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

class Watcher {
public:
    explicit Watcher(const std::string& display)
    {
        mDisplay = XOpenDisplay(display.c_str());
        XSetErrorHandler(IgnoreXErrors);
    }
    ~Watcher()
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }
    bool Open() const { return mDisplay != nullptr; }

    // The viewable top-level window of that title, 0 when there is none yet.
    Window Find(const std::string& title)
    {
        Window root = DefaultRootWindow(mDisplay), parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(mDisplay, root, &root, &parent, &children, &count) == 0)
            return 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            char* name = nullptr;
            if (XFetchName(mDisplay, children[i], &name) != 0 && name != nullptr) {
                XWindowAttributes attributes;
                if (title == name && XGetWindowAttributes(mDisplay, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable)
                    found = children[i];
                XFree(name);
            }
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

    // The window's pixels (0x00RRGGBB), empty when it could not be read.
    std::vector<uint32_t> Grab(Window window)
    {
        std::vector<uint32_t> pixels;
        XImage* image = XGetImage(mDisplay, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (image == nullptr)
            return pixels;
        if (image->bits_per_pixel == 32) {
            pixels.resize(size_t(kWidth) * kHeight);
            for (int y = 0; y < kHeight; ++y)
                std::memcpy(&pixels[size_t(y) * kWidth], image->data + size_t(y) * size_t(image->bytes_per_line),
                            size_t(kWidth) * 4);
            for (uint32_t& p : pixels)
                p &= 0xFFFFFFu;
        }
        XDestroyImage(image);
        return pixels;
    }

private:
    Display* mDisplay = nullptr;
};

bool NotBlack(const std::vector<uint32_t>& pixels)
{
    return std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; });
}

// The brightest channel of any pixel.
int BrightestChannel(const std::vector<uint32_t>& pixels)
{
    uint32_t most = 0;
    for (uint32_t p : pixels)
        most = std::max({most, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF});
    return int(most);
}

// The logo fades in by 2.55 of alpha an update of 10 ms. The time until a
// picture whose brightest channel is that shows any pixel other than black
// (blended at the update's whole alpha, rounded down).
double LogoFadeInUntilVisible(int brightest)
{
    if (brightest <= 0)
        return -1;
    for (int update = 1; update <= 100; ++update)
        if (brightest * int(2.55 * update) / 256 >= 1)
            return update * 0.010;
    return 1.0;
}

// The share of sampled pixels that differ by more than a little.
double Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 1.0;
    size_t changed = 0, all = 0;
    for (size_t i = 0; i < a.size(); i += 7, ++all) {
        int worst = 0;
        for (int shift = 0; shift < 24; shift += 8)
            worst = std::max(worst, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
        changed += worst > 24;
    }
    return double(changed) / double(all);
}

// --- One core, and a busy loop on it ------------------------------------------------------

// The cores the bench was started on (taskset): it keeps off the others.
cpu_set_t gGiven;

void PinSelf(int core)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (core >= 0) {
        CPU_SET(core, &set);
    } else {
        // Every given core but the game's.
        set = gGiven;
        CPU_CLR(-core - 1, &set);
        if (CPU_COUNT(&set) == 0)
            set = gGiven;
    }
    sched_setaffinity(0, sizeof set, &set);
}

// Children made while it lives start on the one core.
struct OnCore {
    OnCore(int core, int away) : mAway(away) { PinSelf(core); }
    ~OnCore() { PinSelf(-mAway - 1); }
    int mAway;
};

// --- The game's settings: a window, the 2D road, a player who has seen the tips ----------

void WriteSettings(const TempDir& dir)
{
    ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    std::filesystem::create_directories(dir / "config");
    platform::ResetRegistryCache();
    if (platform::RegistryKey* key = platform::CreateRegistryKey("SOFTWARE\\Tessaline")) {
        for (const char* name : {"ScreenMode", "Is3D"}) {
            const uint8_t zero[4] = {0, 0, 0, 0};
            platform::SetRegistryValue(key, name, platform::reg::kDword, zero, 4);
        }
        platform::CloseRegistryKey(key);
    }
    platform::ResetRegistryCache();
}

void WritePlayer(const TempDir& dir)
{
    const std::string saves = dir / "data/Orvane/Tessaline Mahjong/";
    std::filesystem::create_directories(saves);
    ProfileManager profiles;
    profiles.Load(saves + "users.dat");
    profiles.AddUser(std::make_unique<UserProfile>(u"Ann"));
    for (int tip = 0; tip <= 21; ++tip)
        profiles.MarkTipSeen(tip);
    profiles.SaveCurrentUser();
    savefiles::Finish();
}

// --- The runs ---------------------------------------------------------------------------

struct Run {
    double firstFrame = -1; // s from the start
    // The logo's own fade-in up to the first frame of it that can be other
    // than black (s), at its fixed pace.
    double fadeIn = -1;
    double click = -1;
    double title = -1;
    double menu = -1;
    double logosEnd = -1; // when the game's record said the logos had finished
    double logosSpan = -1; // from the game's own record: logos shown to logos finished
    // The longest wait for a new picture while the logos fade (loading runs
    // behind them): the fade-out after the click, or the first fade-in.
    double logosGap = -1;
    bool ok = false;
};

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// When each of the lines first appeared on the program's output (s from the
// start), read as the bench polls.
struct Lines {
    std::vector<std::string> wanted;
    std::vector<double> at;
    void Poll(const SandboxWindow& window, double now)
    {
        if (at.size() != wanted.size())
            at.assign(wanted.size(), -1);
        const std::string out = window.Output();
        for (size_t i = 0; i < wanted.size(); ++i)
            if (at[i] < 0 && out.find(wanted[i]) != std::string::npos)
                at[i] = now;
    }
};

Run FloorRun(const std::string& display, Watcher& watcher, int core, int away)
{
    Run run;
    TempDir dir;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::unique_ptr<SandboxWindow> floor;
    const auto start = Clock::now();
    {
        OnCore pinned(core, away);
        floor = std::make_unique<SandboxWindow>(dir, display, self, std::vector<std::string>{"--floor"}, kFloorTitle,
                                                kWidth, kHeight);
    }
    Window window = 0;
    while (Since(start) < kLimitS) {
        if (window == 0)
            window = watcher.Find(kFloorTitle);
        if (window != 0 && NotBlack(watcher.Grab(window))) {
            run.firstFrame = Since(start);
            run.ok = true;
            break;
        }
    }
    return run;
}

// The game from its start: the first frame; with clickAway the logos clicked
// away as soon as the first shows, then the title's and the menu's first
// frames. Without, the logos' span from the game's own record.
Run GameRun(const std::string& program, const std::string& display, Watcher& watcher, int core, int away,
            bool clickAway)
{
    Run run;
    TempDir dir;
    WriteSettings(dir);
    WritePlayer(dir);
    std::unique_ptr<SandboxWindow> game;
    const auto start = Clock::now();
    {
        OnCore pinned(core, away);
        game = std::make_unique<SandboxWindow>(dir, display, program, std::vector<std::string>{}, kTitle, kWidth,
                                               kHeight,
                                               kTimes ? std::vector<std::string>{"KORVO_DEBUG_OUTPUT=1",
                                                                                 "KORVO_STARTUP_TIMES=1"}
                                                      : std::vector<std::string>{"KORVO_DEBUG_OUTPUT=1"});
    }
    Lines lines{{"Start-up: logos\n", "Start-up: logos finished", "Start-up: title shown",
                 "Screen switch: code 13 done", "Start-up: logos skipped"},
                {}};
    std::future<bool> clicking;
    enum Phase { kSeekWindow, kSeekFirst, kSeekDark, kSeekTitle, kSeekMenu, kFinished } phase = kSeekWindow;
    Window window = 0;
    std::vector<uint32_t> titleShot, lastShot;
    double lastChange = -1;
    // The brightest the first logo was seen (the click shows it at full
    // alpha).
    int brightest = -1;
    while (phase != kFinished && Since(start) < kLimitS) {
        if (phase == kSeekWindow) {
            window = watcher.Find(kTitle);
            phase = window != 0 ? kSeekFirst : kSeekWindow;
            continue;
        }
        const std::vector<uint32_t> shot = watcher.Grab(window);
        const double now = Since(start);
        lines.Poll(*game, now);
        if (shot.empty())
            continue;
        // The logos' frames: every update of a fade is a new picture.
        const bool fading = clickAway ? phase == kSeekDark : phase == kSeekDark && now - run.firstFrame < 1.0;
        if (fading && shot != lastShot) {
            if (lastChange >= 0)
                run.logosGap = std::max(run.logosGap, now - lastChange);
            lastChange = now;
        }
        if (phase == kSeekFirst || fading)
            lastShot = shot;
        if (phase == kSeekFirst && NotBlack(shot))
            lastChange = now;
        if (phase == kSeekDark)
            brightest = std::max(brightest, BrightestChannel(shot));
        switch (phase) {
        case kSeekFirst:
            if (!NotBlack(shot))
                break;
            run.firstFrame = now;
            if (!clickAway) {
                phase = kSeekDark;
                break;
            }
            // Sent beside the watching, which goes on: the game's record of
            // the skip tells when it took the click.
            run.click = Since(start);
            clicking = std::async(std::launch::async, [&game, window] {
                return game->Xdotool("mousemove --window " + std::to_string(window) + " 512 384 click 1");
            });
            // The fade-out's frames are timed from the first after the click.
            lastChange = -1;
            phase = kSeekDark;
            break;
        case kSeekDark:
            // Until the logos have gone (faded out, and the dark pause).
            if (clickAway ? !NotBlack(shot) : lines.at[1] >= 0)
                phase = kSeekTitle;
            break;
        case kSeekTitle:
            if (NotBlack(shot) || lines.at[2] >= 0) {
                run.title = NotBlack(shot) ? now : lines.at[2];
                if (lines.at[2] >= 0)
                    run.title = std::min(run.title, lines.at[2]);
                titleShot = shot;
                phase = kSeekMenu;
            }
            break;
        case kSeekMenu:
            // The menu: after the title's hand-over, a picture other than the title's.
            if (lines.at[3] >= 0 && Changed(titleShot, shot) > 0.3) {
                run.menu = now;
                phase = kFinished;
            }
            break;
        default:
            break;
        }
    }
    lines.Poll(*game, Since(start));
    if (clicking.valid())
        clicking.wait();
    if (lines.at[4] >= 0)
        run.click = lines.at[4];
    run.logosEnd = lines.at[1];
    run.fadeIn = LogoFadeInUntilVisible(brightest);
    if (lines.at[0] >= 0 && lines.at[1] >= 0)
        run.logosSpan = lines.at[1] - lines.at[0];
    run.ok = phase == kFinished;
    if (kTimes) {
        std::printf("    bench: first %s, fade-in %s, click %s, title %s, menu %s\n",
                    std::to_string(run.firstFrame * 1000).c_str(), std::to_string(run.fadeIn * 1000).c_str(),
                    std::to_string(run.click * 1000).c_str(), std::to_string(run.title * 1000).c_str(),
                    std::to_string(run.menu * 1000).c_str());
        const std::string out = game->Output();
        for (size_t at = out.find("Start-up time:"); at != std::string::npos; at = out.find("Start-up time:", at + 1))
            std::printf("    %s\n", out.substr(at, out.find('\n', at) - at).c_str());
    }
    if (!run.ok)
        std::fprintf(stderr, "a run did not reach the menu (phase %d):\n%s\n", int(phase), game->Output().c_str());
    return run;
}

double Median(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }), values.end());
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Ms(double s) { return s < 0 ? "   -" : std::to_string(int(s * 1000 + 0.5)); }

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    int core = -1;
    bool quiet = true, loaded = true, span = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--floor")
            return RunFloor();
        if (arg.rfind("--runs=", 0) == 0)
            runs = std::max(1, std::atoi(arg.c_str() + 7));
        else if (arg.rfind("--core=", 0) == 0)
            core = std::atoi(arg.c_str() + 7);
        else if (arg.rfind("--program=", 0) == 0)
            kProgram = arg.substr(10);
        else if (arg.rfind("--before=", 0) == 0)
            kBefore = arg.substr(9);
        else if (arg == "--quiet-only")
            loaded = false;
        else if (arg == "--loaded-only")
            quiet = false;
        else if (arg == "--times")
            kTimes = true;
        else if (arg == "--no-logos-span")
            span = false;
    }
    if (!BenchSelected(argc, argv, "Startup"))
        return 0;
    if (sched_getaffinity(0, sizeof gGiven, &gGiven) != 0) {
        CPU_ZERO(&gGiven);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            CPU_SET(c, &gGiven);
    }
    if (!kBefore.empty() && !std::filesystem::exists(kBefore)) {
        std::printf("Startup: no program at %s (--before)\n", kBefore.c_str());
        return 1;
    }
    if (!std::filesystem::exists(kProgram) || !ToolInstalled("Xvfb") || !ToolInstalled("xdotool")) {
        std::printf("Startup: skipped (no program folder at %s, or no Xvfb or xdotool)\n", kProgram.c_str());
        return 0;
    }
    if (core < 0)
        core = LastAllowedCore(0);
    TempDir serverDir;
    XServer server(serverDir);
    Watcher watcher(server.Display());
    if (server.Display().empty() || !watcher.Open()) {
        std::printf("Startup: skipped (Xvfb did not start)\n");
        return 0;
    }
    // The bench itself reads the window from the other cores.
    PinSelf(-core - 1);
    std::printf("Start-up on core %d, %d runs each, medians in ms from the start of the process\n", core, runs);
    std::printf("  %-13s %8s %8s %8s %8s %10s %8s %8s %8s %11s %11s %11s %11s %10s %9s\n", "core", "floor", "first",
                "/ floor", "fade-in", "first-fade", "/ floor", "click", "title", "title-logos", "title-click",
                "menu-click", "menu-logos", "logos span", "logos gap");
    struct Measured {
        std::string label, program;
        std::vector<double> floors, firsts, fadeIns, firstsNoFade, clicks, titles, titleNoLogos, titleClick, menuClick, menuLogos, spans,
            gaps;
    };
    for (bool load : {false, true}) {
        if ((load && !loaded) || (!load && !quiet))
            continue;
        std::unique_ptr<BusyLoop> busy = load ? std::make_unique<BusyLoop>(core) : nullptr;
        std::vector<Measured> builds;
        auto measured = [](std::string label, std::string program) {
            Measured m;
            m.label = std::move(label);
            m.program = std::move(program);
            return m;
        };
        if (!kBefore.empty())
            builds.push_back(measured("before", kBefore));
        builds.push_back(measured(kBefore.empty() ? "" : "after", kProgram));
        const char* mode = load ? "loaded" : "quiet";
        for (int r = 0; r < runs; ++r) {
            for (Measured& m : builds) {
                m.floors.push_back(FloorRun(server.Display(), watcher, core, core).firstFrame);
                const Run run = GameRun(m.program, server.Display(), watcher, core, core, true);
                m.firsts.push_back(run.firstFrame);
                m.fadeIns.push_back(run.fadeIn);
                m.firstsNoFade.push_back(run.firstFrame >= 0 && run.fadeIn >= 0 ? run.firstFrame - run.fadeIn : -1);
                m.clicks.push_back(run.click);
                m.titles.push_back(run.title);
                m.titleNoLogos.push_back(run.title >= 0 && run.logosSpan >= 0 ? run.title - run.logosSpan : -1);
                m.titleClick.push_back(run.title >= 0 ? run.title - run.click : -1);
                m.menuClick.push_back(run.menu >= 0 ? run.menu - run.click : -1);
                m.menuLogos.push_back(run.menu >= 0 && run.logosEnd >= 0 ? run.menu - run.logosEnd : -1);
                m.gaps.push_back(run.logosGap);
                std::printf("  run %d %-6s %-6s floor %s, first %s (fade-in %s, without it %s), click %s, title %s, "
                            "menu %s, logos %s, logos gap %s\n",
                            r + 1, mode, m.label.c_str(), Ms(m.floors.back()).c_str(), Ms(run.firstFrame).c_str(),
                            Ms(run.fadeIn).c_str(), Ms(m.firstsNoFade.back()).c_str(),
                            Ms(run.click).c_str(), Ms(run.title).c_str(), Ms(run.menu).c_str(),
                            Ms(run.logosSpan).c_str(), Ms(run.logosGap).c_str());
                std::fflush(stdout);
            }
        }
        for (Measured& m : builds) {
            if (span) {
                const Run whole = GameRun(m.program, server.Display(), watcher, core, core, false);
                m.spans.push_back(whole.logosSpan);
                std::printf("  unclicked %-6s %-6s logos %s, logos gap in the first fade-in %s\n", mode,
                            m.label.c_str(), Ms(whole.logosSpan).c_str(), Ms(whole.logosGap).c_str());
            }
        }
        for (Measured& m : builds) {
            const double floor = Median(m.floors), first = Median(m.firsts), noFade = Median(m.firstsNoFade);
            const std::string row = m.label.empty() ? std::string(mode) : std::string(mode) + " " + m.label;
            std::printf("  %-13s %8s %8s %7.2fx %8s %10s %7.2fx %8s %8s %11s %11s %11s %11s %10s %9s\n", row.c_str(),
                        Ms(floor).c_str(), Ms(first).c_str(), floor > 0 ? first / floor : 0.0,
                        Ms(Median(m.fadeIns)).c_str(), Ms(noFade).c_str(),
                        floor > 0 && noFade >= 0 ? noFade / floor : 0.0,
                        Ms(Median(m.clicks)).c_str(), Ms(Median(m.titles)).c_str(), Ms(Median(m.titleNoLogos)).c_str(),
                        Ms(Median(m.titleClick)).c_str(), Ms(Median(m.menuClick)).c_str(),
                        Ms(Median(m.menuLogos)).c_str(), Ms(Median(m.spans)).c_str(), Ms(Median(m.gaps)).c_str());
        }
        std::fflush(stdout);
    }
    std::printf("  goals: first-fade <= 1.5x floor (first-fade: the first frame that is not black less the logo's own "
                "fade-in until it can show a pixel, at its fixed 2.55 of alpha an update of 10 ms); title-logos <= 500; menu-click <= 1000, of which the logos' own quick "
                "fade-out and dark pause after the click take 100 updates (1000), so menu-logos is what the game "
                "adds; the logos' span as the game's record gives it unclicked (8470); logos gap: the longest wait "
                "for a new picture while the logos fade, loading behind them (a frame is 10 ms)\n");
    return 0;
}
