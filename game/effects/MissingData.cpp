/*
 * Keeps a running total of draws that had no picture and a count for each kind, from which
 * DrawnWithoutPicture builds its copy. The total is atomic and read without the lock; the map is
 * touched only under it.
 */
#include "game/effects/MissingData.h"

#include "platform/system/DebugOutput.h"

#include <atomic>
#include <mutex>

namespace effects {

namespace {

std::atomic<uint64_t> gDrawnWithoutPicture{0};
std::mutex gDrawnWithoutPictureLock;
std::map<const char*, uint64_t>& DrawnByWhat()
{
    static std::map<const char*, uint64_t> byWhat;
    return byWhat;
}

} // namespace

void TellMissing(const std::string& effect, const std::string& what)
{
    platform::OutputDebugText(effect + ": \"" + what + "\" is missing; the effect draws nothing\n");
}

void CountDrawnWithoutPicture(const char* what)
{
    gDrawnWithoutPicture.fetch_add(1, std::memory_order_relaxed);
    const std::lock_guard<std::mutex> guard(gDrawnWithoutPictureLock);
    ++DrawnByWhat()[what != nullptr ? what : "?"];
}

std::map<std::string, uint64_t> DrawnWithoutPicture()
{
    const std::lock_guard<std::mutex> guard(gDrawnWithoutPictureLock);
    std::map<std::string, uint64_t> counts;
    // The map is keyed by address, so equal texts at two addresses have separate entries; counts
    // of 3 and 2 add up to 5 here.
    for (const auto& [what, count] : DrawnByWhat())
        counts[what] += count;
    return counts;
}

uint64_t DrawnWithoutPictureCount() { return gDrawnWithoutPicture.load(std::memory_order_relaxed); }

} // namespace effects
