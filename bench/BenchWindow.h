// What a bench that measures the real program in a window beside a minimal
// SDL2 program needs: the renderer the game's window takes, the filter that
// selects the bench among the others, and the core it pins to by default.
#pragma once

#include "platform/host/SdlX11.h"

#include <SDL.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <regex>
#include <string>

// The renderer the game's window takes (platform/host/SdlHost.cpp): SDL's
// software renderer where the X server offers no direct rendering, else an
// accelerated one.
inline SDL_Renderer* SameRenderer(SDL_Window* window)
{
    if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER) && platform::X11OffersNoDirectRendering(window)) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    return renderer != nullptr ? renderer : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// Whether the bench of this name runs: a --benchmark_filter that does not
// match it skips it, as the Google Benchmarks skip theirs.
inline bool BenchSelected(int argc, char** argv, const char* name)
{
    const std::string filter = "--benchmark_filter=";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(filter, 0) == 0)
            return std::regex_search(name, std::regex(arg.substr(filter.size())));
    }
    return true;
}

// The last core this process may run on (the one a bench pins to unless
// told otherwise), or `none` when the system does not say.
inline int LastAllowedCore(int none)
{
    cpu_set_t all;
    if (sched_getaffinity(0, sizeof all, &all) != 0)
        return none;
    for (int core = CPU_SETSIZE - 1; core >= 0; --core)
        if (CPU_ISSET(core, &all))
            return core;
    return none;
}

// A loop that spins on one core while it lives, as other work on a loaded
// machine takes the game's core.
class BusyLoop {
public:
    explicit BusyLoop(int core)
    {
        mPid = fork();
        if (mPid == 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(core, &one);
            sched_setaffinity(0, sizeof one, &one);
            volatile uint64_t n = 0;
            for (;;)
                n = n + 1;
        }
    }
    ~BusyLoop()
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    BusyLoop(const BusyLoop&) = delete;
    BusyLoop& operator=(const BusyLoop&) = delete;

private:
    pid_t mPid = -1;
};
