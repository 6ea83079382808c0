// Elapsed-time measurement in seconds for the sound library. gTimer is the
// process-wide timer its worker thread laps every tick. While any Timer_t
// exists the system timer resolution is held at 1 ms.
#pragma once

#include <cstdint>

class ITimer_t {
public:
    // Remembers the current clock reading as the start.
    virtual void Start() = 0;
    // Seconds since the start; the start is kept.
    virtual double Elapsed() const = 0;
    // Seconds since the start, and the start moves to now, so that
    // consecutive laps add up to the whole time without loss.
    virtual double Lap() = 0;
    virtual ~ITimer_t() = default;
};

// Over the performance counter.
class ExactTimer_t : public ITimer_t {
public:
    void Start() override;
    double Elapsed() const override;
    double Lap() override;

private:
    int64_t mStart = 0;
};

// Over the 32-bit millisecond tick; differences are taken in unsigned 32-bit
// arithmetic, so the tick's wrap does not disturb a measurement.
class SimpleTimer_t : public ITimer_t {
public:
    void Start() override;
    double Elapsed() const override;
    double Lap() override;

private:
    uint32_t mStart = 0;
};

class Timer_t {
public:
    // Raises the timer resolution when it is the first living Timer_t, then
    // makes and starts an ExactTimer_t when the performance counter is
    // usable, else a SimpleTimer_t.
    Timer_t();
    virtual ~Timer_t();
    Timer_t(const Timer_t&) = delete;
    Timer_t& operator=(const Timer_t&) = delete;

    // The owned timer, through which users start, read and lap it.
    ITimer_t* GetTimer() const { return mTimer; }
    ITimer_t* operator->() const { return mTimer; }

private:
    ITimer_t* mTimer;
};

extern Timer_t gTimer;

// The state all timers share, set up on first use. Timers are created and
// destroyed on one thread, so it is not locked.
struct TimerSharedState_t {
    bool initialised = false;
    bool usePerformanceCounter = false;
    int64_t frequency = 0;   // counts per second of the performance counter
    int livingTimers = 0;    // Timer_t objects alive
};
TimerSharedState_t& TimerSharedState();
