#include "platform/display/CardTime.h"

#include <ctime>

namespace platform {

namespace {

bool gCardMeasured = false;
// Per thread: only the thread that draws spends it, and a loading thread's
// uploads are not the frame's.
thread_local long long tCardNs = 0;

// The monotonic clock, not the thread's processor clock: the renderer's
// work waits on nothing, so the two agree, and the processor clock costs a
// system call (over a microsecond here) where this one costs tens of
// nanoseconds; read around every draw, it would weigh more than the draws.
long long NowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

} // namespace

void MeasureCardTime(bool on)
{
    gCardMeasured = on;
    tCardNs = 0;
}

double CardTimeMs() { return static_cast<double>(tCardNs) / 1.0e6; }

CardWork::CardWork()
{
    if (gCardMeasured)
        mStartNs = NowNs();
}

CardWork::~CardWork()
{
    if (mStartNs >= 0)
        tCardNs += NowNs() - mStartNs;
}

} // namespace platform
