#include "platform/display/CardTime.h"

#include <ctime>

namespace platform {

namespace {

bool gCardMeasured = false;
// Per thread: only the thread that draws spends it, and a loading thread's
// uploads are not the frame's.
thread_local long long tCardNs = 0;

long long ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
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
        mStartNs = ThreadCpuNs();
}

CardWork::~CardWork()
{
    if (mStartNs >= 0)
        tCardNs += ThreadCpuNs() - mStartNs;
}

} // namespace platform
