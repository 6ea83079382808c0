/*
 * Keeps a table of live memory blocks and prints those still in it as leaks. A static object opens
 * tracking while the program starts and closes it at exit; in between, adds and removes keep the
 * table current. The public functions take the tracker's one lock before touching it, and the
 * report writer runs with that lock already held.
 */
#include "core/LeakReport.h"

#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/files/Files.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace Korvo {

namespace {

struct LeakRecord {
    int size;
    // An own copy, so the record does not depend on the caller's string staying alive.
    std::string file;
    int line;
};

struct LeakTracker {
    std::mutex lock; // guards everything below
    std::map<uintptr_t, LeakRecord> blocks;
    bool enabled = false;
    bool report = false;
};

// Never destroyed: allocations may still be recorded or forgotten by other
// static objects while the process ends.
LeakTracker& Tracker()
{
    // Made on first use, so calls from other static constructors work before gLeakTrackerLifetime
    // exists.
    static LeakTracker* tracker = new LeakTracker;
    return *tracker;
}

// The C library's asctime form, which ends in a line feed.
std::string AscTime(const std::tm& t)
{
    static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = (t.tm_wday >= 0 && t.tm_wday < 7) ? kDays[t.tm_wday] : "???";
    const char* month = (t.tm_mon >= 0 && t.tm_mon < 12) ? kMonths[t.tm_mon] : "???";
    char text[64];
    // A day of 5 prints as "  5" and an hour of 9 as "09"; tm_year counts from 1900, so 100 gives
    // 2000.
    std::snprintf(text, sizeof(text), "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", day, month, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec, 1900 + t.tm_year);
    return text;
}

void Emit(FILE* file, const std::string& text)
{
    platform::OutputDebugText(text);
    std::fputs(text.c_str(), file);
}

// The caller holds tracker.lock. The mutex is not recursive, so nothing called from here may enter
// the tracker again. If the file cannot be opened, the debugger output gets nothing either.
void WriteReportLocked(LeakTracker& tracker)
{
    FILE* file = platform::OpenFile("mem_leaks.txt", "wt");
    if (!file)
        return;

    char text[128];
    std::string header = "Memory Leak Report for " + AscTime(platform::LocalTime());
    std::fputs(header.c_str(), file);
    platform::OutputDebugText("\n");
    platform::OutputDebugText(header);

    // Sizes are int, but their sum may not fit one: three blocks of 1 GB come to 3,221,225,472.
    int64_t total = 0;
    for (const auto& [address, block] : tracker.blocks) {
        // "%s(%d) : Leak %d byte%s\n", built without a length limit on the name.
        Emit(file, block.file + "(" + std::to_string(block.line) + ") : Leak " + std::to_string(block.size) +
                       " byte" + (block.size > 1 ? "s" : "") + "\n");
        total += block.size;
    }
    Emit(file, "-----------------------------------------------------------\n");
    std::snprintf(text, sizeof(text), "Total Unfreed: %lld bytes (%lldKB)\n\n", static_cast<long long>(total),
                  static_cast<long long>(total / 1024));
    Emit(file, text);
    std::fclose(file);
}

// Blocks still tracked when this destructor runs count as leaks, even if a static object destroyed
// later would have freed them.
struct LeakTrackerLifetime {
    LeakTrackerLifetime() { LeakTrackerInit(); }
    ~LeakTrackerLifetime() { LeakTrackerShutdown(); }
} gLeakTrackerLifetime;

} // namespace

void LeakTrackerInit()
{
    LeakTracker& tracker = Tracker();
    std::lock_guard<std::mutex> guard(tracker.lock);
    tracker.blocks.clear();
    tracker.enabled = true;
}

void LeakTrackerShutdown()
{
    LeakTracker& tracker = Tracker();
    std::lock_guard<std::mutex> guard(tracker.lock);
    // Has to come before the two lines below, which end tracking and empty the table.
    if (tracker.report && tracker.enabled)
        WriteReportLocked(tracker);
    tracker.enabled = false;
    tracker.blocks.clear();
}

void LeakTrackerAdd(const void* address, int size, const char* file, int line)
{
    LeakTracker& tracker = Tracker();
    std::lock_guard<std::mutex> guard(tracker.lock);
    if (!tracker.enabled)
        return;
    // std::string cannot be built from a null pointer, so a missing name becomes an empty one.
    tracker.blocks[reinterpret_cast<uintptr_t>(address)] = LeakRecord{size, file ? file : "", line};
}

void LeakTrackerRemove(const void* address)
{
    LeakTracker& tracker = Tracker();
    std::lock_guard<std::mutex> guard(tracker.lock);
    if (tracker.enabled)
        tracker.blocks.erase(reinterpret_cast<uintptr_t>(address));
}

void LeakTrackerSetReport(bool on)
{
    LeakTracker& tracker = Tracker();
    std::lock_guard<std::mutex> guard(tracker.lock);
    tracker.report = on;
}

void WriteLeakReport()
{
    LeakTracker& tracker = Tracker();
    std::lock_guard<std::mutex> guard(tracker.lock);
    if (tracker.enabled)
        WriteReportLocked(tracker);
}

} // namespace Korvo
