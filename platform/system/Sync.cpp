#include "platform/system/Sync.h"

#include "platform/system/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

// Every wait object's state is guarded by one lock, and every change that may
// end a wait (a set event, a moved virtual clock) wakes all waiters, who look
// again. The sets are small and changes are rare, so one lock costs nothing
// and makes a wait over any number of objects simple and exact.
struct Waitable::State {
    enum class Kind { Event, Timer };
    Kind kind = Kind::Event;
    bool manualReset = false;
    bool set = false;        // an event's signal
    bool armed = false;      // a timer that will signal
    int64_t dueNs = 0;       // a timer's next signal, on the platform clock
    int64_t periodNs = 0;    // 0: signals once
    bool valid = true;
};

namespace {

constexpr int64_t kNsPerMs = 1000000;
// A waiter looks at the clock again at least this often, so a virtual clock
// installed or removed during a wait is noticed.
constexpr auto kLongestSleep = std::chrono::milliseconds(20);

struct SyncGlobals {
    std::mutex lock;
    std::condition_variable wake;
};

SyncGlobals& Globals()
{
    static SyncGlobals globals;
    return globals;
}

// Waiters are woken when a virtual clock moves, once a wait has been made.
void ListenToTheClockOnce()
{
    static const int id = AddVirtualTimeListener([] {
        SyncGlobals& g = Globals();
        std::lock_guard<std::mutex> guard(g.lock);
        g.wake.notify_all();
    });
    (void)id;
}

std::atomic<int> gFailedCreations{0};

bool Signalled(const Waitable::State& s, int64_t now)
{
    if (s.kind == Waitable::State::Kind::Event)
        return s.set;
    return s.armed && now >= s.dueNs;
}

// The wait that saw the object signalled takes the signal.
void Consume(Waitable::State& s, int64_t now)
{
    if (s.kind == Waitable::State::Kind::Event) {
        if (!s.manualReset)
            s.set = false;
        return;
    }
    if (s.periodNs <= 0) {
        s.armed = false;
        return;
    }
    // Periods missed meanwhile merge into this one signal.
    int64_t missed = (now - s.dueNs) / s.periodNs;
    s.dueNs += (missed + 1) * s.periodNs;
}

} // namespace

Waitable::Waitable() : mState(std::make_unique<State>())
{
    int left = gFailedCreations.load();
    while (left > 0 && !gFailedCreations.compare_exchange_weak(left, left - 1)) {
    }
    if (left > 0)
        mState->valid = false;
}

bool Waitable::Valid() const
{
    return mState->valid;
}

void InjectWaitableCreateFailure(int count)
{
    gFailedCreations.store(count > 0 ? count : 0);
}
Waitable::~Waitable() = default;

Event::Event(bool manualReset, bool initiallySet)
{
    State& s = GetState();
    s.kind = State::Kind::Event;
    s.manualReset = manualReset;
    s.set = initiallySet;
}

void Event::Set()
{
    SyncGlobals& g = Globals();
    std::lock_guard<std::mutex> guard(g.lock);
    GetState().set = true;
    g.wake.notify_all();
}

void Event::Reset()
{
    SyncGlobals& g = Globals();
    std::lock_guard<std::mutex> guard(g.lock);
    GetState().set = false;
}

bool Event::IsSet() const
{
    SyncGlobals& g = Globals();
    std::lock_guard<std::mutex> guard(g.lock);
    return GetState().set;
}

WaitableTimer::WaitableTimer()
{
    GetState().kind = State::Kind::Timer;
}

void WaitableTimer::Start(uint32_t firstDueMs, uint32_t periodMs)
{
    int64_t now = PerformanceCounter();
    SyncGlobals& g = Globals();
    std::lock_guard<std::mutex> guard(g.lock);
    State& s = GetState();
    s.armed = true;
    s.dueNs = now + int64_t(firstDueMs) * kNsPerMs;
    s.periodNs = int64_t(periodMs) * kNsPerMs;
    g.wake.notify_all();
}

void WaitableTimer::Cancel()
{
    SyncGlobals& g = Globals();
    std::lock_guard<std::mutex> guard(g.lock);
    GetState().armed = false;
}

int WaitForAny(Waitable* const* objects, size_t count, uint32_t timeoutMs)
{
    if (count == 0 || !objects)
        return kWaitTimedOut;
    ListenToTheClockOnce();
    SyncGlobals& g = Globals();
    const bool forever = timeoutMs == kWaitInfinite;
    const int64_t deadline = PerformanceCounter() + int64_t(timeoutMs) * kNsPerMs;
    std::unique_lock<std::mutex> guard(g.lock);
    for (;;) {
        int64_t now = PerformanceCounter();
        // The earliest moment something here changes by itself.
        int64_t next = forever ? INT64_MAX : deadline;
        for (size_t i = 0; i < count; ++i) {
            Waitable::State& s = *objects[i]->mState;
            if (Signalled(s, now)) {
                Consume(s, now);
                return int(i);
            }
            if (s.kind == Waitable::State::Kind::Timer && s.armed)
                next = std::min(next, s.dueNs);
        }
        if (!forever && now >= deadline)
            return kWaitTimedOut;
        // On the machine's clock this sleeps until the next change; on a
        // virtual clock the clock's listener wakes us when it moves.
        auto sleep = kLongestSleep;
        if (next != INT64_MAX && next - now < int64_t(kLongestSleep.count()) * kNsPerMs)
            sleep = std::chrono::milliseconds(std::max<int64_t>((next - now + kNsPerMs - 1) / kNsPerMs, 1));
        g.wake.wait_for(guard, sleep);
    }
}

bool WaitFor(Waitable& object, uint32_t timeoutMs)
{
    Waitable* one = &object;
    return WaitForAny(&one, 1, timeoutMs) == 0;
}

} // namespace platform
