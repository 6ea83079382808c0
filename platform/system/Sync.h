// Waitable objects in place of the system's events and waitable timers, and a
// wait for any of a set of them with no limit on its size. Time-outs and
// timer periods run on the platform clock (platform/system/Clock.h), so a wait
// under a virtual clock ends when the test advances it.
#pragma once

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

} // namespace platform
