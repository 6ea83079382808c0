// Waitable objects in place of the system's events and waitable timers, and a
// wait for any of a set of them with no limit on its size. Time-outs and
// timer periods run on the platform clock (platform/system/Clock.h), so a wait
// under a virtual clock ends when the test advances it.
//
// A worker thread that serves such waits (a loop over WaitForAny, as the
// sound library's) can be paced: under a virtual clock every move of the
// clock lets each paced worker it woke finish what it was woken for before
// the move returns, so the worker's steps land at the virtual time they were
// due however slowly the machine runs it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

constexpr uint32_t kWaitInfinite = 0xFFFFFFFFu;
// WaitForAny's answer when the time-out passed first.
constexpr int kWaitTimedOut = -1;

class Waitable {
public:
    virtual ~Waitable();
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;

    // False for an object whose making failed (only ever injected, see
    // InjectWaitableCreateFailure); the caller treats it as the system's
    // failed CreateEvent or CreateWaitableTimer. It still works as an object.
    bool Valid() const;

    // The object's kind and signal state, behind the one process-wide lock of
    // the wait objects; opaque outside the implementation.
    struct State;

protected:
    Waitable();
    State& GetState() const { return *mState; }

private:
    friend int WaitForAny(Waitable* const* objects, size_t count, uint32_t timeoutMs);
    friend struct WaitableAccess;
    std::unique_ptr<State> mState;
};

// Manual reset: stays set until Reset. Auto reset: the wait that sees it set
// clears it again, so exactly one waiter wakes.
class Event : public Waitable {
public:
    Event(bool manualReset, bool initiallySet);
    void Set();
    void Reset();
    bool IsSet() const;
};

// Signals first `firstDueMs` from now, then every `periodMs` (0: once). An
// auto-reset timer: a wait that sees it signalled clears it. Ticks missed
// while nobody waited collapse into one.
class WaitableTimer : public Waitable {
public:
    WaitableTimer();
    void Start(uint32_t firstDueMs, uint32_t periodMs);
    void Cancel();
};

// The index of a signalled object (the lowest when several are), or
// kWaitTimedOut. Any number of objects; an empty set times out at once.
int WaitForAny(Waitable* const* objects, size_t count, uint32_t timeoutMs);
// True when the object was signalled within the time-out.
bool WaitFor(Waitable& object, uint32_t timeoutMs);

// For tests: the next `count` events or timers made report !Valid().
void InjectWaitableCreateFailure(int count);

// A paced worker. Made by the thread that starts the worker, before it
// starts it, so that the worker counts as busy from its start to its first
// wait; destroyed once the worker thread has ended (or when it never
// started). The worker holds a PacedWorker::Scope over its whole run.
//
// A paced worker is busy from the moment its wait ends (or it starts) until
// it is blocked in a wait again with nothing to take, or leaves its scope;
// while it moves the clock itself it counts as waiting for time. On the
// machine's clock nothing of this changes what any thread does.
class PacedWorker {
public:
    PacedWorker();
    ~PacedWorker();
    PacedWorker(const PacedWorker&) = delete;
    PacedWorker& operator=(const PacedWorker&) = delete;

    // Held by the worker thread: its waits are the worker's from here on.
    class Scope {
    public:
        explicit Scope(PacedWorker& worker);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        PacedWorker& mWorker;
    };

    struct Record; // behind the wait objects' lock

private:
    std::unique_ptr<Record> mRecord;
};

// A virtual clock moved: the waits whose timer or time-out came due look at
// the clock again (`all`: every wait, as when a clock is put in or taken
// away), and settling looks at the workers again.
void WakeWaiters(bool all = false);
// Under a virtual clock: waits (in real time) until no paced worker but the
// caller's own is busy or blocked in a wait it could take. At most the
// settling limit: a worker that does not wait again (it needs something the
// caller holds, or never ends its step) is given up until its next wait, and
// the debug output tells it (once a worker). Returns at once on the machine's
// clock. The moves of a virtual clock settle before and after they move it
// and after their listeners ran; the headless mixer settles between the
// blocks it mixes, so that the notifications of each block are handled
// before the next is mixed.
void SettleWaits();
// The settling limit (by default 10 s of real time); for tests.
void SetSettleLimit(std::chrono::milliseconds limit);
// How many times settling was given up since the process started.
int SettlesGivenUp();

// Held by a thread while it moves a virtual clock: a paced worker moving it
// counts as waiting for time, not as busy (Clock.cpp).
class MovingTheClock {
public:
    MovingTheClock();
    ~MovingTheClock();
    MovingTheClock(const MovingTheClock&) = delete;
    MovingTheClock& operator=(const MovingTheClock&) = delete;

private:
    PacedWorker::Record* mWorker = nullptr; // the mover's own, if it is one
    int mStateBefore = 0;
};

} // namespace platform
