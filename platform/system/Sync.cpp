#include "platform/system/Sync.h"

#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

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

// What settling knows of a paced worker, under the wait objects' lock.
struct PacedWorker::Record {
    enum class State {
        Busy,        // running: started, or its wait ended, and not waiting again yet
        Blocked,     // in a wait with nothing to take when it last looked
        MovingClock, // moving a virtual clock itself: waiting for time
        GivenUp,     // busy beyond the settling limit: not waited for until it waits again
        Gone,        // left its scope
    };
    State state = State::Busy;
    // The wait it is blocked in.
    Waitable* const* objects = nullptr;
    size_t count = 0;
    bool forever = true;
    int64_t deadline = 0;
    bool toldGivenUp = false; // the debug output told it was given up
};

struct WaitableAccess {
    static Waitable::State& Of(const Waitable& w) { return *w.mState; }
};

namespace {

constexpr int64_t kNsPerMs = 1000000;
// A waiter looks at the clock again at least this often, so a virtual clock
// installed or removed during a wait is noticed.
constexpr auto kLongestSleep = std::chrono::milliseconds(20);
// Settling looks at the workers again at least this often. Every change it
// waits for tells it (a worker blocks, moves the clock or leaves, an event is
// reset or a timer cancelled, the clock is moved or taken away); this is a
// safety net only.
constexpr auto kSettleLook = std::chrono::milliseconds(2);

using Paced = PacedWorker::Record;

struct SyncGlobals {
    std::mutex lock;
    std::condition_variable wake;
    // When each waiter would end its wait by itself (a timer of its set due,
    // its time-out), on the platform clock: a move of a virtual clock wakes
    // the waiters only when one of them has come due, not at every step.
    std::multiset<int64_t> dues;
    // A paced worker blocked, moved the clock, left or was let go.
    std::condition_variable settled;
    std::vector<Paced*> paced;
    std::chrono::milliseconds settleLimit{10000};
    int givenUp = 0;
};

SyncGlobals& Globals()
{
    static SyncGlobals globals;
    return globals;
}

// The paced worker the calling thread is, if any.
thread_local Paced* tPaced = nullptr;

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

// Whether settling still waits for this worker: it runs, or its wait has
// something to take (it has been woken and will run).
bool StillToSettle(const Paced& p, int64_t now)
{
    if (p.state == Paced::State::Busy)
        return true;
    if (p.state != Paced::State::Blocked)
        return false;
    for (size_t i = 0; i < p.count; ++i)
        if (Signalled(WaitableAccess::Of(*p.objects[i]), now))
            return true;
    return !p.forever && now >= p.deadline;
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
    // A paced worker this had woken may have nothing to take any more.
    g.settled.notify_all();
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
    g.settled.notify_all();
}

int WaitForAny(Waitable* const* objects, size_t count, uint32_t timeoutMs)
{
    if (count == 0 || !objects)
        return kWaitTimedOut;
    SyncGlobals& g = Globals();
    Paced* paced = tPaced;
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
                if (paced)
                    paced->state = Paced::State::Busy;
                return int(i);
            }
            if (s.kind == Waitable::State::Kind::Timer && s.armed)
                next = std::min(next, s.dueNs);
        }
        if (!forever && now >= deadline) {
            if (paced)
                paced->state = Paced::State::Busy;
            return kWaitTimedOut;
        }
        if (paced && paced->state != Paced::State::Blocked) {
            paced->state = Paced::State::Blocked;
            paced->objects = objects;
            paced->count = count;
            paced->forever = forever;
            paced->deadline = deadline;
            g.settled.notify_all();
        }
        // On the machine's clock this sleeps until the next change; on a
        // virtual clock its move wakes us once `next` has come.
        auto sleep = kLongestSleep;
        if (!VirtualClockInstalled() && next != INT64_MAX && next - now < int64_t(kLongestSleep.count()) * kNsPerMs)
            sleep = std::chrono::milliseconds(std::max<int64_t>((next - now + kNsPerMs - 1) / kNsPerMs, 1));
        const auto due = g.dues.insert(next);
        g.wake.wait_for(guard, sleep);
        g.dues.erase(due);
    }
}

bool WaitFor(Waitable& object, uint32_t timeoutMs)
{
    Waitable* one = &object;
    return WaitForAny(&one, 1, timeoutMs) == 0;
}

// --- Paced workers ------------------------------------------------------------------------------

PacedWorker::PacedWorker() : mRecord(std::make_unique<Record>())
{
    SyncGlobals& g = Globals();
    std::lock_guard<std::mutex> guard(g.lock);
    g.paced.push_back(mRecord.get());
}

PacedWorker::~PacedWorker()
{
    SyncGlobals& g = Globals();
    std::lock_guard<std::mutex> guard(g.lock);
    g.paced.erase(std::remove(g.paced.begin(), g.paced.end(), mRecord.get()), g.paced.end());
    g.settled.notify_all();
}

PacedWorker::Scope::Scope(PacedWorker& worker) : mWorker(worker)
{
    tPaced = mWorker.mRecord.get();
}

PacedWorker::Scope::~Scope()
{
    tPaced = nullptr;
    SyncGlobals& g = Globals();
    std::lock_guard<std::mutex> guard(g.lock);
    mWorker.mRecord->state = Record::State::Gone;
    g.settled.notify_all();
}

MovingTheClock::MovingTheClock() : mWorker(tPaced)
{
    if (!mWorker)
        return;
    SyncGlobals& g = Globals();
    std::lock_guard<std::mutex> guard(g.lock);
    mStateBefore = int(mWorker->state);
    mWorker->state = Paced::State::MovingClock;
    g.settled.notify_all();
}

MovingTheClock::~MovingTheClock()
{
    if (!mWorker)
        return;
    SyncGlobals& g = Globals();
    std::lock_guard<std::mutex> guard(g.lock);
    mWorker->state = Paced::State(mStateBefore);
}

void SettleWaits()
{
    if (!VirtualClockInstalled())
        return;
    SyncGlobals& g = Globals();
    std::unique_lock<std::mutex> guard(g.lock);
    if (g.paced.empty())
        return;
    const Paced* own = tPaced;
    const std::chrono::milliseconds limitMs = g.settleLimit;
    const auto limit = std::chrono::steady_clock::now() + limitMs;
    for (;;) {
        // A clock taken away meanwhile (by another thread) ends the settling:
        // on the machine's clock the workers keep pace by themselves.
        if (!VirtualClockInstalled())
            return;
        const int64_t now = PerformanceCounter();
        bool waiting = false;
        for (const Paced* p : g.paced)
            if (p != own && StillToSettle(*p, now)) {
                waiting = true;
                break;
            }
        if (!waiting)
            return;
        const auto realNow = std::chrono::steady_clock::now();
        if (realNow >= limit)
            break;
        g.settled.wait_until(guard, std::min(limit, realNow + kSettleLook));
    }
    // A worker that neither waits again nor ends (it waits for something
    // the mover holds, or runs without end) must not hang the mover: it is
    // let go until its next wait.
    const int64_t now = PerformanceCounter();
    bool tell = false;
    for (Paced* p : g.paced)
        if (p != own && StillToSettle(*p, now)) {
            p->state = Paced::State::GivenUp;
            tell = tell || !p->toldGivenUp;
            p->toldGivenUp = true;
        }
    ++g.givenUp;
    guard.unlock();
    if (tell)
        OutputDebugText("Clock: a paced worker did not wait again within " + std::to_string(limitMs.count()) +
                        " ms of real time after a move of the virtual clock; it is not waited for until its "
                        "next wait (told once a worker)\n");
}

void WakeWaiters(bool all)
{
    SyncGlobals& g = Globals();
    std::lock_guard<std::mutex> guard(g.lock);
    if (all || (!g.dues.empty() && *g.dues.begin() <= PerformanceCounter()))
        g.wake.notify_all();
    g.settled.notify_all();
}

void SetSettleLimit(std::chrono::milliseconds limit)
{
    SyncGlobals& g = Globals();
    std::lock_guard<std::mutex> guard(g.lock);
    g.settleLimit = limit;
}

int SettlesGivenUp()
{
    SyncGlobals& g = Globals();
    std::lock_guard<std::mutex> guard(g.lock);
    return g.givenUp;
}

} // namespace platform
