// The one clock every time value of the game comes from: the 32-bit
// millisecond tick, the nanosecond performance counter, Sleep, the processor's
// time-stamp counter, the timer-resolution requests and the local wall time.
// A test can put a VirtualClock in place of the machine's clock; then time
// moves only through SleepMs and through the test itself.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

namespace platform {

// Milliseconds, 1 ms resolution, monotonic; wraps at 2^32 (about 49.7 days).
// Callers subtract in unsigned 32-bit arithmetic. Stands for both
// timeGetTime and GetTickCount: they read the same clock.
uint32_t TickCountMs();

// A 64-bit count of nanoseconds, monotonic.
int64_t PerformanceCounter();
// Counts per second of PerformanceCounter: always 10^9.
int64_t PerformanceFrequency();

// Waits at least ms milliseconds of the clock; 0 only yields the processor.
void SleepMs(uint32_t ms);

// The processor's time-stamp counter where there is one (x86-64, real clock),
// else the nanosecond counter.
uint64_t TimeStampCounter();
// Counts per second of TimeStampCounter when known without measuring
// (10^9 while it is the nanosecond counter); 0 when it must be measured.
int64_t TimeStampRate();

// The timer-resolution requests (timeBeginPeriod / timeEndPeriod). They have
// no effect here; they are accepted and counted. Both return 0 (no error).
uint32_t BeginTimerPeriod(uint32_t ms);
uint32_t EndTimerPeriod(uint32_t ms);
struct TimerPeriodCalls {
    int begins = 0; // calls of BeginTimerPeriod since the process started
    int ends = 0;   // calls of EndTimerPeriod since the process started
};
TimerPeriodCalls GetTimerPeriodCalls();

// The local wall time (localtime of the current time).
std::tm LocalTime();

// Whether a VirtualClock is in place of the machine's clock.
bool VirtualClockInstalled();

// Runs `listener` on the advancing thread after every move of a virtual
// clock (its installation, VirtualClock::AdvanceNs and SleepMs under it), so
// that the headless mixer sees virtual time pass. Listeners run one at a time; a
// listener must not add or remove listeners, nor move the clock. Returns the
// id RemoveVirtualTimeListener takes; a listener being run finishes before
// its removal returns.
int AddVirtualTimeListener(std::function<void()> listener);
void RemoveVirtualTimeListener(int id);

// Replaces the machine's clock for its lifetime; one at a time.
// Thread-safe: other threads may read the clock and sleep while a test
// advances it. Every move (its installation, AdvanceNs, SleepMs under it)
// first lets the paced workers finish what they were woken for, moves the
// time, lets the workers it woke run until they wait again, runs the
// listeners (the headless mixer), and lets the workers their notifications
// woke run in turn (SettleWaits, platform/system/Sync.h), so that what the
// workers do lands at the virtual time it was due. A thread that holds what
// a paced worker's step takes (the sound library's lock) must not move the
// clock: the move would wait the settling limit for the worker.
class VirtualClock {
public:
    // The tick starts at startTick (a test may start just below the wrap),
    // the nanosecond counter at startNanoseconds.
    explicit VirtualClock(uint32_t startTick = 0, int64_t startNanoseconds = 0);
    ~VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    void AdvanceNs(int64_t nanoseconds);
    void AdvanceMs(uint32_t ms) { AdvanceNs(int64_t(ms) * 1000000); }

    // Fixes what LocalTime returns while this clock is installed.
    void SetLocalTime(const std::tm& time);
};

} // namespace platform
