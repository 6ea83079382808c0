#include "platform/files/FileReads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

namespace platform {

namespace {

std::atomic<uint64_t> gFilesRead{0};

// The names are only for telling which files were read: a lock taken once
// per file opened costs nothing next to the open.
struct RecentNames {
    std::mutex lock;
    std::array<std::string, kRecentFileNames> names; // by count modulo the size
    uint64_t counted = 0;
};

RecentNames& Recent()
{
    static RecentNames recent;
    return recent;
}

} // namespace

uint64_t FilesOpenedForReading()
{
    return gFilesRead.load(std::memory_order_relaxed);
}

std::string LastFileOpenedForReading()
{
    std::vector<std::string> last = RecentFilesOpenedForReading(1);
    return last.empty() ? std::string() : last.front();
}

std::vector<std::string> RecentFilesOpenedForReading(std::size_t count)
{
    RecentNames& recent = Recent();
    std::lock_guard<std::mutex> hold(recent.lock);
    count = std::min<std::size_t>({count, kRecentFileNames, static_cast<std::size_t>(recent.counted)});
    std::vector<std::string> names;
    names.reserve(count);
    for (uint64_t n = recent.counted - count; n < recent.counted; ++n)
        names.push_back(recent.names[n % kRecentFileNames]);
    return names;
}

void CountFileOpenedForReading(std::string_view name)
{
    RecentNames& recent = Recent();
    std::lock_guard<std::mutex> hold(recent.lock);
    recent.names[recent.counted % kRecentFileNames].assign(name);
    ++recent.counted;
    // Counted under the lock, so a reader that sees the count finds the names.
    gFilesRead.fetch_add(1, std::memory_order_relaxed);
}

} // namespace platform
