/*
 * Measures elapsed seconds over one of two clocks. Each Timer_t picks its clock in its
 * constructor, from the shared state, and hands callers the started ITimer_t. The shared state
 * also counts living Timer_t objects, so the first one begins the 1 ms period and the last one
 * ends it.
 */
#include "core/Timer.h"

#include "platform/system/Clock.h"

TimerSharedState_t& TimerSharedState()
{
    // A function-local static is built on the first call, so gTimer can use it while static
    // objects are still being constructed.
    static TimerSharedState_t state;
    if (!state.initialised) {
        state.initialised = true;
        state.frequency = platform::PerformanceFrequency();
        state.usePerformanceCounter = state.frequency > 0;
    }
    return state;
}

void ExactTimer_t::Start()
{
    mStart = platform::PerformanceCounter();
}

double ExactTimer_t::Elapsed() const
{
    int64_t now = platform::PerformanceCounter();
    return double(now - mStart) / double(TimerSharedState().frequency);
}

double ExactTimer_t::Lap()
{
    int64_t now = platform::PerformanceCounter();
    double seconds = double(now - mStart) / double(TimerSharedState().frequency);
    mStart = now;
    return seconds;
}

void SimpleTimer_t::Start()
{
    mStart = platform::TickCountMs();
}

double SimpleTimer_t::Elapsed() const
{
    uint32_t now = platform::TickCountMs();
    // A start of 0xFFFFFFF0 read again at 0x10 gives 0x20, which is 32 ms or 0.032 s.
    return double(uint32_t(now - mStart)) * 0.001;
}

double SimpleTimer_t::Lap()
{
    uint32_t now = platform::TickCountMs();
    double seconds = double(uint32_t(now - mStart)) * 0.001;
    mStart = now;
    return seconds;
}

Timer_t::Timer_t()
{
    TimerSharedState_t& shared = TimerSharedState();
    if (shared.livingTimers++ == 0)
        platform::BeginTimerPeriod(1);
    if (shared.usePerformanceCounter)
        mTimer = new ExactTimer_t;
    else
        mTimer = new SimpleTimer_t;
    mTimer->Start();
}

Timer_t::~Timer_t()
{
    delete mTimer;
    TimerSharedState_t& shared = TimerSharedState();
    if (--shared.livingTimers == 0)
        platform::EndTimerPeriod(1);
}

Timer_t gTimer;
