// Developer instruments: a named-section profiler on the processor's
// time-stamp counter, a stopwatch on the performance counter, a nesting
// counter and formatted debugger output. Used on the main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace Korvo {

// A stopwatch in milliseconds.
class PerfTimer {
public:
    void Start();
    // Fixes the duration when running and stops; otherwise nothing.
    void Stop();
    // Milliseconds; while running, measured up to now and the timer goes on.
    double GetDuration();

private:
    void CalcDuration();

    int64_t mStart = 0;
    double mDuration = 0;
    bool mRunning = false;
};

// Time-stamp ticks per second; 0 when there is no performance counter.
int64_t EstimateCpuClock();

// Clears the statistics and starts the total time; a begin that is not
// quiet also makes the profiler record.
void ProfilerBegin(bool quiet = false);
bool ProfilerIsActive();
// Stops recording, processes the recorded events and converts the times to
// milliseconds.
void ProfilerEnd();
// "Total Time: ..." and one line per section, in name order ignoring case.
std::string ProfilerGetResults();

// Marks the start and the end of a named section while the profiler is
// active (ignored otherwise). Nested starts of one section measure one
// interval, from the outermost start to its matching end.
void ProfilerStartSection(const char* name);
void ProfilerEndSection(const char* name);

// leave false: adds 1 and returns the new count. leave true: subtracts 1 when
// the count is above 0 and returns the count.
int UpdateNestingCounter(bool leave);

// printf-style 16-bit format; the text, narrowed, goes to the debugger output.
void OutputDebugFormat(const char16_t* format, ...);

} // namespace Korvo
