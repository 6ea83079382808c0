// The allocation-leak tracker and its report "mem_leaks.txt". Blocks are
// tracked by address with their size and the source place that made them;
// at exit, when the report switch is on, what is still tracked is written to
// the report and to the debugger output. Thread-safe.
#pragma once

#include <cstddef>

namespace Korvo {

// Runs before the program's entry point (empty map, tracking enabled) and
// at exit (the report when switched on, then tracking ends).
void LeakTrackerInit();
void LeakTrackerShutdown();

// Records a block, replacing any earlier record at the same address, and
// forgets one. Ignored while tracking is not enabled.
void LeakTrackerAdd(const void* address, int size, const char* file, int line);
void LeakTrackerRemove(const void* address);

// Whether LeakTrackerShutdown writes the report (off unless set).
void LeakTrackerSetReport(bool on);

// Writes the report of every tracked block, in address order.
void WriteLeakReport();

} // namespace Korvo
