/*
 * Stores each start-up step in memory and echoes it to the debug output, and to standard error on
 * request. The lock covers only the list, so slow output never holds up the other thread; echoed
 * lines of two threads may therefore appear in another order than the stored ones.
 */
#include "game/app/StartupRecord.h"

#include "platform/system/DebugOutput.h"
#include "platform/system/Process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void StartupRecord::Add(const std::string& step)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mLines.push_back(step);
    }
    std::string line = "Start-up: ";
    line += step;
    line += "\n";
    platform::OutputDebugText(line);
    // Read once: the environment does not change while the game runs.
    static const bool times = [] {
        const char* value = std::getenv("KORVO_STARTUP_TIMES");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    if (times)
        std::fprintf(stderr, "Start-up time: %.1f ms, thread %.1f ms: %s\n", platform::ProcessAgeMs(),
                     platform::CurrentThreadCpuMs(), step.c_str());
}

std::vector<std::string> StartupRecord::Lines()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mLines;
}
