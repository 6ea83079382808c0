/*
 * Measures named sections with time stamps and turns them into a text report. ProfilerStartSection
 * and ProfilerEndSection append events to a buffer; FlushEvents later replays them in order
 * through ProcessEvent, which keeps the sums per section. They share one ProfilerState. The calls
 * belong in the order ProfilerBegin, sections, ProfilerEnd, ProfilerGetResults, since the report
 * reads milliseconds that ProfilerEnd computes. PerfTimer, the nesting counter and the debug
 * output stand apart from this.
 */
#include "core/Profiler.h"

#include "core/StringUtil.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <map>
#include <vector>

namespace Korvo {

namespace {

struct ProfilerEvent {
    // A copy, so the caller's text may change or go away before the events are processed.
    std::string name;
    uint64_t timeStamp;
    bool begin;
};

struct SectionStats {
    uint64_t start = 0;
    uint64_t totalTicks = 0;
    double totalMs = 0;
    double longest = 0; // ticks until ProfilerEnd, then milliseconds
    int depth = 0;
    int calls = 0;
};

// Pending events are processed in one pass when the buffer fills and at the
// end, and the time that takes is kept out of the total.
constexpr std::size_t kEventBufferSize = 4096;

struct ProfilerState {
    bool active = false;
    uint64_t start = 0;
    uint64_t overhead = 0;
    double totalTime = 0;
    // Kept across ProfilerBegin, so the rate is found out once.
    int64_t clock = 0;
    std::vector<ProfilerEvent> events;
    std::map<std::string, SectionStats, StrILess> stats;
};

ProfilerState& Profiler()
{
    static ProfilerState state;
    return state;
}

int gNestingCount = 0;

// Only the outermost pair is timed. Starts at 100 and 150 and ends at 200 and 300 take the depth
// through 1, 2, 1, 0 and add 300 - 100 = 200 ticks once, while calls counts 2.
void ProcessEvent(ProfilerState& p, const ProfilerEvent& e)
{
    if (e.begin) {
        SectionStats& s = p.stats[e.name];
        ++s.calls;
        if (s.depth++ == 0)
            s.start = e.timeStamp;
        return;
    }
    auto it = p.stats.find(e.name);
    if (it == p.stats.end())
        return;
    SectionStats& s = it->second;
    if (s.depth-- == 1) {
        uint64_t elapsed = e.timeStamp - s.start;
        s.totalTicks += elapsed;
        if (double(elapsed) > s.longest)
            s.longest = double(elapsed);
    }
}

void FlushEvents(ProfilerState& p)
{
    uint64_t flushStart = platform::TimeStampCounter();
    for (const ProfilerEvent& e : p.events)
        ProcessEvent(p, e);
    p.events.clear();
    p.overhead += platform::TimeStampCounter() - flushStart;
}

void RecordEvent(const char* name, bool begin)
{
    ProfilerState& p = Profiler();
    if (!p.active || !name)
        return;
    // Flushed before the new stamp is taken, so a section that starts here does not include the
    // flush.
    if (p.events.size() >= kEventBufferSize)
        FlushEvents(p);
    p.events.push_back(ProfilerEvent{name, platform::TimeStampCounter(), begin});
}

std::string Format(const char* format, ...)
{
    char small[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    if (n < 0)
        return {};
    if (std::size_t(n) < sizeof(small))
        return std::string(small, std::size_t(n));
    std::string text(std::size_t(n) + 1, '\0');
    // The first pass used up the argument list, so it is started again.
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(std::size_t(n));
    return text;
}

} // namespace

void PerfTimer::Start()
{
    mRunning = true;
    mStart = platform::PerformanceCounter();
}

void PerfTimer::CalcDuration()
{
    // Scaled before the division: 5000 ticks at 10000000 per second give 5000000 / 10000000 = 0.5
    // ms.
    int64_t ticks = (platform::PerformanceCounter() - mStart) * 1000;
    mDuration = double(ticks) / double(platform::PerformanceFrequency());
}

void PerfTimer::Stop()
{
    if (mRunning) {
        CalcDuration();
        mRunning = false;
    }
}

double PerfTimer::GetDuration()
{
    if (mRunning)
        CalcDuration();
    return mDuration;
}

int64_t EstimateCpuClock()
{
    int64_t frequency = platform::PerformanceFrequency();
    if (frequency <= 0)
        return 0;
    // Where the counter's rate is known there is nothing to measure.
    if (int64_t rate = platform::TimeStampRate(); rate > 0)
        return rate;
    // Spins for a hundredth of a second and multiplies by 100, so 30000000 stamps counted in that
    // time mean 3000000000 per second.
    int64_t target = platform::PerformanceCounter() + frequency / 100;
    uint64_t first = platform::TimeStampCounter();
    while (platform::PerformanceCounter() < target) {
    }
    uint64_t second = platform::TimeStampCounter();
    return int64_t(second - first) * 100;
}

void ProfilerBegin(bool quiet)
{
    ProfilerState& p = Profiler();
    p.stats.clear();
    p.events.clear();
    p.overhead = 0;
    // A quiet begin leaves active as it was; it does not stop a running profiler.
    if (!quiet)
        p.active = true;
    p.start = platform::TimeStampCounter();
}

bool ProfilerIsActive()
{
    return Profiler().active;
}

void ProfilerEnd()
{
    ProfilerState& p = Profiler();
    uint64_t end = platform::TimeStampCounter();
    FlushEvents(p);
    p.active = false;
    if (p.clock <= 0) {
        p.clock = EstimateCpuClock();
        if (p.clock <= 0)
            p.clock = 1;
    }
    double clock = double(p.clock);
    p.totalTime = double(end - p.overhead - p.start) * 1000.0 / clock;
    for (auto& [name, s] : p.stats) {
        s.totalMs = double(s.totalTicks) * 1000.0 / clock;
        // Converted in place, so a second ProfilerEnd without a new begin would scale it again.
        s.longest = s.longest * 1000.0 / clock;
    }
}

std::string ProfilerGetResults()
{
    const ProfilerState& p = Profiler();
    std::string text = Format("Total Time: %.2f\n", p.totalTime);
    for (const auto& [name, s] : p.stats) {
        // The average can be formed because calls is at least 1: an entry is made only by a start
        // event.
        text += Format("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", name.c_str(),
                       s.calls, s.totalMs / p.totalTime * 100.0, s.totalMs, s.totalMs / s.calls, s.longest);
    }
    return text;
}

void ProfilerStartSection(const char* name)
{
    RecordEvent(name, true);
}

void ProfilerEndSection(const char* name)
{
    RecordEvent(name, false);
}

int UpdateNestingCounter(bool leave)
{
    if (!leave)
        return ++gNestingCount;
    if (gNestingCount > 0)
        --gNestingCount;
    return gNestingCount;
}

void OutputDebugFormat(const char16_t* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    std::u16string text = VWStrFormat(format, args);
    va_end(args);
    // A unit above 255 makes the narrowed text empty, and then nothing of the message is left.
    platform::OutputDebugText(WStringToString(text));
}

} // namespace Korvo
