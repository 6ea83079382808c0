#include "platform/system/Clock.h"

#include "platform/system/Sync.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace platform {

namespace {

constexpr int64_t kNsPerMs = 1000000;

struct VirtualState {
    std::atomic<bool> installed{false};
    std::atomic<int64_t> elapsedNs{0};  // since the virtual clock was installed
    std::atomic<uint32_t> startTick{0};
    std::atomic<int64_t> startNs{0};
    std::mutex timeLock;                // guards the fixed local time
    bool haveLocalTime = false;
    std::tm localTime{};
};

VirtualState& Virtual()
{
    static VirtualState state;
    return state;
}

struct TimeListeners {
    std::mutex lock; // held while listeners run, so a removal waits for them
    int nextId = 1;
    std::vector<std::pair<int, std::function<void()>>> entries;
};

TimeListeners& Listeners()
{
    static TimeListeners listeners;
    return listeners;
}

void RunListeners()
{
    TimeListeners& l = Listeners();
    std::lock_guard<std::mutex> guard(l.lock);
    for (auto& entry : l.entries)
        entry.second();
}

// One move of the virtual clock by `nanoseconds` (0: its installation). In
// order: what paced workers were woken for before the move (an event set
// meanwhile) is done at the time before it; the time moves; the workers whose
// timers came due or whose time-outs passed do their step at the new time;
// the listeners (the headless mixer) run; the workers the mixer's
// notifications woke do theirs. On the machine's clock the workers keep pace
// by themselves; here they would lag behind a test racing through time.
void MoveVirtualTime(int64_t nanoseconds)
{
    MovingTheClock moving;
    SettleWaits();
    if (nanoseconds > 0)
        Virtual().elapsedNs.fetch_add(nanoseconds);
    WakeWaiters(nanoseconds == 0);
    SettleWaits();
    RunListeners();
    SettleWaits();
}

std::atomic<int> gPeriodBegins{0};
std::atomic<int> gPeriodEnds{0};

int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

uint32_t TickCountMs()
{
    VirtualState& v = Virtual();
    if (v.installed.load(std::memory_order_acquire)) {
        uint64_t ms = uint64_t(v.elapsedNs.load() / kNsPerMs);
        return uint32_t(v.startTick.load() + ms);
    }
    return uint32_t(uint64_t(SteadyNs() / kNsPerMs));
}

int64_t PerformanceCounter()
{
    VirtualState& v = Virtual();
    if (v.installed.load(std::memory_order_acquire))
        return v.startNs.load() + v.elapsedNs.load();
    return SteadyNs();
}

int64_t PerformanceFrequency()
{
    return 1000000000;
}

void SleepMs(uint32_t ms)
{
    VirtualState& v = Virtual();
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    if (v.installed.load(std::memory_order_acquire)) {
        MoveVirtualTime(int64_t(ms) * kNsPerMs);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint64_t TimeStampCounter()
{
#if defined(__x86_64__)
    if (!Virtual().installed.load(std::memory_order_acquire))
        return __rdtsc();
#endif
    return uint64_t(PerformanceCounter());
}

int64_t TimeStampRate()
{
#if defined(__x86_64__)
    if (!Virtual().installed.load(std::memory_order_acquire))
        return 0;
#endif
    return PerformanceFrequency();
}

uint32_t BeginTimerPeriod(uint32_t /*ms*/)
{
    gPeriodBegins.fetch_add(1);
    return 0;
}

uint32_t EndTimerPeriod(uint32_t /*ms*/)
{
    gPeriodEnds.fetch_add(1);
    return 0;
}

TimerPeriodCalls GetTimerPeriodCalls()
{
    TimerPeriodCalls calls;
    calls.begins = gPeriodBegins.load();
    calls.ends = gPeriodEnds.load();
    return calls;
}

std::tm LocalTime()
{
    VirtualState& v = Virtual();
    if (v.installed.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(v.timeLock);
        if (v.haveLocalTime)
            return v.localTime;
    }
    std::time_t now = std::time(nullptr);
    std::tm result{};
    localtime_r(&now, &result);
    return result;
}

VirtualClock::VirtualClock(uint32_t startTick, int64_t startNanoseconds)
{
    VirtualState& v = Virtual();
    assert(!v.installed.load() && "only one virtual clock at a time");
    v.startTick.store(startTick);
    v.startNs.store(startNanoseconds);
    v.elapsedNs.store(0);
    {
        std::lock_guard<std::mutex> guard(v.timeLock);
        v.haveLocalTime = false;
    }
    v.installed.store(true, std::memory_order_release);
    // Time jumped to the virtual clock's start.
    MoveVirtualTime(0);
}

VirtualClock::~VirtualClock()
{
    Virtual().installed.store(false, std::memory_order_release);
    // Waits look at the machine's clock at once, and a move settling on
    // another thread ends.
    WakeWaiters(true);
}

void VirtualClock::AdvanceNs(int64_t nanoseconds)
{
    if (nanoseconds > 0)
        MoveVirtualTime(nanoseconds);
}

bool VirtualClockInstalled()
{
    return Virtual().installed.load(std::memory_order_acquire);
}

int AddVirtualTimeListener(std::function<void()> listener)
{
    TimeListeners& l = Listeners();
    std::lock_guard<std::mutex> guard(l.lock);
    int id = l.nextId++;
    l.entries.emplace_back(id, std::move(listener));
    return id;
}

void RemoveVirtualTimeListener(int id)
{
    TimeListeners& l = Listeners();
    std::lock_guard<std::mutex> guard(l.lock);
    for (size_t i = 0; i < l.entries.size(); ++i)
        if (l.entries[i].first == id) {
            l.entries.erase(l.entries.begin() + std::ptrdiff_t(i));
            return;
        }
}

void VirtualClock::SetLocalTime(const std::tm& time)
{
    VirtualState& v = Virtual();
    std::lock_guard<std::mutex> guard(v.timeLock);
    v.localTime = time;
    v.haveLocalTime = true;
}

} // namespace platform
