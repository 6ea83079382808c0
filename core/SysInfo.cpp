#include "core/SysInfo.h"

#include "platform/system/OsVersion.h"

#include <atomic>

namespace Korvo {

namespace {

// -1: not known yet; otherwise 0 or 1.
std::atomic<int> gIsWin9x{-1};
std::atomic<int> gIsVistaOrLater{-1};

// The extended record first, then the basic one.
bool QueryVersion(platform::OsVersionInfo& info)
{
    return platform::GetOsVersion(info, true) || platform::GetOsVersion(info, false);
}

template <typename Test>
bool CachedAnswer(std::atomic<int>& cache, Test test)
{
    const int known = cache.load(std::memory_order_acquire);
    if (known >= 0)
        return known != 0;
    platform::OsVersionInfo info;
    if (!QueryVersion(info))
        return false; // not stored: the next call asks again
    const bool answer = test(info);
    cache.store(answer ? 1 : 0, std::memory_order_release);
    return answer;
}

} // namespace

bool IsWin9x()
{
    return CachedAnswer(gIsWin9x, [](const platform::OsVersionInfo& info) {
        return info.platformId == platform::kPlatformWin32Windows;
    });
}

bool IsWindowsVistaOrLater()
{
    return CachedAnswer(gIsVistaOrLater,
                        [](const platform::OsVersionInfo& info) { return info.majorVersion > 5; });
}

} // namespace Korvo
